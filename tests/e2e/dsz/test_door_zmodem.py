#!/usr/bin/env python3
"""A real download: givro on a pty runs dsz, and the caller answers with rz."""

import glob
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import door_harness as dh  # noqa: E402
import zmodem_caller  # noqa: E402

DSZ = os.environ.get("GIVRO_DSZ", "dsz")


class DoorZmodemTest(unittest.TestCase):
    def setUp(self):
        self.folder = dh.DoorFolder()
        self.addCleanup(self.folder.cleanup)
        self.dest = tempfile.mkdtemp(prefix="givro-caller-")
        self.addCleanup(shutil.rmtree, self.dest, True)
        self.folder.use_linked_dsz(DSZ)

    def download(self, tag_keys=None, extra_env=None, **receive):
        """Starts the door, tags with tag_keys, chooses Download and has rz receive into the
        caller's folder; returns the session and how rz ended."""
        session = self.folder.start(extra_env=extra_env)
        self.addCleanup(session.kill)
        session.wait_menu()
        if tag_keys:
            session.tag(tag_keys)
        session.choose(dh.MENU_DOWNLOAD)
        session.expect(zmodem_caller.ZMODEM_START, timeout=15)
        child = session.child
        started = child.buffer
        child.buffer = b""
        got = zmodem_caller.receive_on_fd(child.child_fd, self.dest, timeout=60, already_read=started, **receive)
        child.buffer = got.leftover
        return session, got

    def test_tagged_files_arrive_byte_identical_and_untagged_stay_behind(self):
        files = {"empty.bin": b"", "random.bin": os.urandom(2 * 1024 * 1024 + 5),
                 "two words.txt": b"a name with a space\r\n"}
        kept_back = self.folder.make_file("kept back.bin", data=b"not sent")
        paths = {name: self.folder.make_file(name, data=data) for name, data in files.items()}
        other_user = dh.queue_entry(kept_back, "SOMEONE ELSE")
        # The first slot is untagged below; the rest go as they are offered, all tagged.
        self.folder.write_queue([dh.queue_entry(kept_back, "DEMO USER"), other_user] +
                                [dh.queue_entry(paths[n], "DEMO USER") for n in files])

        session, got = self.download(dh.SPACE, extra_env={"DSZ_STDERR": self.folder.file("sz.log")})
        self.assertEqual(got.rz_code, 0, got)
        self.assertEqual(session.wait_end(), 0)

        received = sorted(n for n in os.listdir(self.dest) if not n.startswith(".rz"))
        self.assertEqual(received, sorted(files))
        for name, data in files.items():
            with open(os.path.join(self.dest, name), "rb") as f:
                self.assertEqual(f.read(), data, name)

        # Every offered entry left the queue, the sent files and the untagged one alike.
        self.assertEqual(self.folder.queue_records(), [other_user])
        self.assertEqual(glob.glob(self.folder.file("FILES*.LST")) + glob.glob(self.folder.file("DSZLOG*")), [])
        log = self.folder.log_lines()
        self.assertRegex(log[1], "^GV: Executing: dsz          PORT 1 sz @" + re.escape(self.folder.file("FILES1-")) +
                         r"\d+\.LST$")
        self.assertTrue(log[2].startswith("GV: Sent 3 of 3 tagged files"), log)

    def test_caller_who_gives_up_after_the_first_file_keeps_the_rest_queued(self):
        files = {"a first.bin": os.urandom(1000), "b second.bin": os.urandom(8 * 1024 * 1024),
                 "c third.bin": os.urandom(1000)}
        paths = {name: self.folder.make_file(name, data=data) for name, data in files.items()}
        entries = [dh.queue_entry(paths[n], "DEMO USER", delete_after_sent=True) for n in sorted(files)]
        self.folder.write_queue(entries)

        # Once the second file has begun, the first was acknowledged whole.
        second = os.path.join(self.dest, "b second.bin")
        session, _ = self.download(stop_when=lambda: os.path.exists(second) and os.path.getsize(second) > 0)
        session.close_caller()

        with open(os.path.join(self.dest, "a first.bin"), "rb") as f:
            self.assertEqual(f.read(), files["a first.bin"])
        self.assertEqual(self.folder.queue_records(), entries[1:])
        self.assertFalse(os.path.exists(paths["a first.bin"]), "delivered and marked: deleted")
        self.assertTrue(os.path.exists(paths["b second.bin"]) and os.path.exists(paths["c third.bin"]))
        self.assertIn("GV: Sent 1 of 3 tagged files", self.folder.log_lines())
        self.assertEqual(glob.glob(self.folder.file("FILES*.LST")) + glob.glob(self.folder.file("DSZLOG*")), [])

    def test_a_file_the_caller_already_has_as_each_receiver_answers_it(self):
        # rz does not overwrite a file it has: it skips it (-p says so outright), and sz goes
        # on with the next. With -r it resumes the file, with -E it takes it under a new name.
        data = os.urandom(300 * 1024)
        own = b"the caller's own"
        cases = [((), own, "s", {"have.bin": own}),
                 (("-p",), own, "s", {"have.bin": own}),
                 (("-r",), data[:100 * 1024], "Z", {"have.bin": data}),
                 (("-r",), data, "Z", {"have.bin": data}),
                 (("-E",), own, "Z", {"have.bin": own, "have.bin.0": data})]
        for index, (options, caller_has, letter, caller_ends_with) in enumerate(cases):
            with self.subTest(options=options, caller_has=len(caller_has)):
                if index > 0:
                    self.setUp()
                self.folder.use_dsz_keeping_its_log()
                have = self.folder.make_file("have.bin", data=data)
                new = self.folder.make_file("new.bin", data=os.urandom(5000))
                with open(os.path.join(self.dest, "have.bin"), "wb") as f:
                    f.write(caller_has)
                self.folder.write_queue([dh.queue_entry(have, "DEMO USER", delete_after_sent=True),
                                         dh.queue_entry(new, "DEMO USER", delete_after_sent=True)])

                session, got = self.download(rz_options=options)
                self.assertEqual(got.rz_code, 0, got)
                self.assertEqual(session.wait_end(), 0)

                received = {}
                for name in os.listdir(self.dest):
                    if not name.startswith(".rz"):
                        with open(os.path.join(self.dest, name), "rb") as f:
                            received[name] = f.read()
                self.assertEqual(received.keys() - {"new.bin"}, caller_ends_with.keys())
                for name, content in caller_ends_with.items():
                    self.assertTrue(received[name] == content, name)
                # A skip is the caller declining the file: both entries leave, both files go.
                self.assertEqual(self.folder.queue_records(), [])
                self.assertFalse(os.path.exists(have) or os.path.exists(new))
                self.assertEqual(self.folder.dsz_log(), ([(letter, 0 if letter == "s" else len(data), have + " -1"),
                                                          ("Z", 5000, new + " -1")], 0))
                self.assertIn("GV: Sent 1 of 2 tagged files, 1 skipped by the caller's receiver" if letter == "s"
                              else "GV: Sent 2 of 2 tagged files", self.folder.log_lines())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
