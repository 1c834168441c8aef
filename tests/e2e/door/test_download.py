import glob
import os
import re
import unittest

from door_harness import (DOWN, MENU_DOWNLOAD, SPACE, DoorTestCase, find_text,
                          queue_entry)


class DownloadTest(DoorTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.configure()

    def lines(self, name):
        return self.door.read(name).decode("cp437").split("\r\n")

    def file_list(self):
        """The list the driver was given: FILES<node>-<pid>.LST in the door folder."""
        word = [w for w in self.door.read("dsz-args.txt").decode().split("\n") if w.startswith("@")][0]
        self.assertRegex(word, "^@" + re.escape(self.door.file("FILES")) + r"1-\d+\.LST$")
        return word[1:]

    def assert_no_call_files(self):
        for pattern in ("FILES*.LST", "DSZLOG*", "GIVRODAT*"):
            self.assertEqual(glob.glob(self.door.file(pattern)), [], pattern)

    def test_download_runs_the_driver_then_drops_every_offered_entry(self):
        other1 = queue_entry("/srv/other/ONE.ZIP", "SOMEONE", delete_after_sent=True)
        other2 = queue_entry("/srv/other/TWO.ZIP", "SOMEONE ELSE")
        gone, untagged, sent = (self.door.make_file(n) for n in ("GONE.ZIP", "UNTAGGED.ZIP", "SENT.ZIP"))
        self.door.write_queue([other1, queue_entry(gone, "DEMO USER", delete_after_sent=True),
                               queue_entry(untagged, "DEMO USER"), other2,
                               queue_entry(sent, "Demo", delete_after_sent=False)])
        door = self.start(port="7")
        door.wait_menu()
        door.tag(DOWN + SPACE)
        door.choose(MENU_DOWNLOAD)
        door.expect("YOU ARE LEECHING ")
        self.assertEqual(door.wait_end(), 0)

        self.assertTrue(find_text(door.received, "YOU ARE LEECHING ", "2", " FILES! (2 sec wait)"))
        file_list = self.file_list()
        executing = "GV: Executing: dsz.sh       PORT 7 sz @" + file_list
        self.assertEqual([l[12:] for l in self.lines("dsz-log.txt") if l],
                         ["GV: Givro v1.0", executing], "the command is logged before the driver runs")
        self.assertEqual(self.door.read("dsz-args.txt").decode().split("\n"), ["PORT", "7", "sz", "@" + file_list, ""])
        self.assertEqual(self.lines("dsz-list.txt"), [gone, sent, ""])
        self.assertEqual(self.door.log_lines(), ["GV: Givro v1.0", executing,
                                                 "GV: Sent 2 of 2 tagged files, driver exit code 0, no transfer log"])

        self.assertEqual(self.door.queue_records(), [other1, other2])
        self.assertFalse(os.path.exists(gone))
        self.assertTrue(os.path.exists(untagged))
        self.assertTrue(os.path.exists(sent))
        self.assert_no_call_files()
        self.assertTrue(door.terminal_restored())

    def test_a_utf8_file_name_shows_in_code_page_437_and_is_sent_by_its_own_bytes(self):
        path = self.door.make_file("caf\u00e9-\u20ac.zip").encode()
        self.door.write_queue([queue_entry(path, b"JOS\x82")])
        self.door.write_drop(name="Jos\u00e9".encode().decode("cp437"))  # written as UTF-8 bytes
        self.assertIn(b"Jos\xc3\xa9", self.door.read("DOOR32.SYS"))
        door = self.start()
        door.wait_menu()
        # Tagged, so upper-cased in code page 437: e-acute 130 becomes 144; the euro is "?".
        self.assertTrue(find_text(door.received, b"CAF\x90-?.ZIP"), door.received)
        door.choose(MENU_DOWNLOAD)
        self.assertEqual(door.wait_end(), 0)
        self.assertEqual(self.door.read("dsz-list.txt"), path + b"\r\n")
        self.assertEqual(self.door.queue_records(), [])

    def test_everything_untagged_still_empties_the_offer_from_the_queue(self):
        marked = self.door.make_file("MARKED.ZIP")
        self.door.write_queue([queue_entry(marked, "DEMO USER", delete_after_sent=True),
                               queue_entry("/srv/already/GONE.ZIP", "DEMO USER", delete_after_sent=True)])
        door = self.start()
        door.wait_menu()
        door.tag(SPACE + SPACE)
        door.choose(MENU_DOWNLOAD)
        self.assertEqual(door.wait_end(), 0)
        self.assertTrue(find_text(door.received, "YOU ARE LEECHING ", "0", " FILES!"))
        self.assertEqual(self.door.read("dsz-list.txt"), b"")
        self.assertEqual(self.door.read("GIVRO.DAT"), b"")
        self.assertFalse(os.path.exists(marked))
        self.assertEqual(self.door.log_lines()[2:], ["GV: Sent 0 of 0 tagged files, driver exit code 0, no transfer log",
                                                     "GV: Error deleting file: GONE.ZIP    "])

    def test_an_empty_port_parameter_keeps_the_commands_shape(self):
        self.door.write_queue(self.queue_files(["A.ZIP"]))
        door = self.start(args=["", self.door.file("DOOR32.SYS")])
        door.wait_menu()
        door.choose(MENU_DOWNLOAD)
        self.assertEqual(door.wait_end(), 0)
        self.assertEqual(self.door.log_lines()[1],
                         "GV: Executing: dsz.sh       PORT  sz @" + self.file_list())

    def test_a_driver_that_fails_or_cannot_run_leaves_the_tagged_entries(self):
        missing = self.door.file("no/such/DSZ.COM")
        not_executable = self.door.write("DSZ.TXT", b"#!/bin/sh\n")
        unavailable = "Downloads are not available now, please tell the sysop."
        # DszPath, the driver's exit code, the outcome logged, whether the caller was told
        # files were coming first.
        cases = [
            (missing, None, "GV: Driver could not be run (" + missing + ": No such file or directory), "
             "1 file stays queued", False),
            (not_executable, None, "GV: Driver could not be run (" + not_executable + ": Permission denied), "
             "1 file stays queued", False),
            ("", None, "GV: Driver could not be run (DszPath in " + self.door.file("GIVRO.CFG") + " is empty), "
             "1 file stays queued", False),
            # dsz's end when DSZ_SZ names no sz, or one it cannot run.
            (None, "127", "GV: Sent 0 of 1 tagged file, driver exit code 127, no transfer log: the program "
             "it sends with was not found (for dsz: DSZ_SZ names no program; fix or unset it)", True),
            (None, "126", "GV: Sent 0 of 1 tagged file, driver exit code 126, no transfer log: the program "
             "it sends with could not be run (for dsz: check DSZ_SZ)", True),
            (None, "3", "GV: Sent 0 of 1 tagged file, driver exit code 3, no transfer log", True),
        ]
        for dsz_path, exit_code, outcome, promised in cases:
            with self.subTest(dsz_path=dsz_path, exit_code=exit_code):
                if dsz_path is None:
                    self.configure()
                else:
                    self.configure(dsz_path=dsz_path)
                marked = self.door.make_file("A.ZIP")
                declined = self.door.make_file("B.ZIP")
                entries = [queue_entry(marked, "DEMO USER", delete_after_sent=True),
                           queue_entry(declined, "DEMO USER", delete_after_sent=True),
                           queue_entry("/x/OTHER.ZIP", "SOMEONE")]
                self.door.write_queue(entries)
                if self.door.exists("GIVRO.LOG"):
                    os.remove(self.door.file("GIVRO.LOG"))
                door = self.start(extra_env={"DSZ_EXIT": exit_code} if exit_code else {})
                door.wait_menu()
                door.tag(DOWN + SPACE)
                door.choose(MENU_DOWNLOAD)
                self.assertEqual(door.wait_end(), 0)
                log = self.door.log_lines()
                self.assertEqual(log[-1], outcome)
                self.assertEqual(any(line.startswith("GV: Executing: ") for line in log), promised)
                self.assertEqual(b"YOU ARE LEECHING" in door.received, promised)
                self.assertEqual(find_text(door.received, unavailable), exit_code != "3")
                self.assertEqual(self.door.queue_records(), [entries[0], entries[2]], "only the declined entry leaves")
                self.assertTrue(os.path.exists(marked), "a file still queued stays")
                self.assertFalse(os.path.exists(declined), "the declined entry took its marked file along")
                self.assert_no_call_files()

    def test_a_driver_writing_the_standard_log_clears_exactly_what_it_sent(self):
        names = ("SENT.ZIP", "BY NAME.ZIP", "SKIPPED.ZIP", "FAILED.ZIP", "ZERO.ZIP", "UNTAGGED.ZIP", "GONE.ZIP")
        paths = {name: self.door.make_file(name) for name in names}
        os.remove(paths["GONE.ZIP"])  # queued, then taken away: nothing can send it
        other = queue_entry("/x/OTHER.ZIP", "SOMEONE")
        entries = {name: queue_entry(paths[name], "DEMO USER", delete_after_sent=True) for name in names}
        self.door.write_queue([entries[name] for name in names] + [other])
        self.door.write("dsz-report.txt", "".join(line + "\r\n" for line in (
            f"z    100 115200 bps 24691 cps   0 errors     0 1024 {paths['SENT.ZIP']} -1",
            "z    100 115200 bps 24691 cps   0 errors     0 1024 BY NAME.ZIP 12345",
            f"s      0 115200 bps     0 cps   0 errors     0 1024 {paths['SKIPPED.ZIP']} -1",
            f"E     40 115200 bps  2000 cps   3 errors     0 1024 {paths['FAILED.ZIP']} 0",
            f"Z      0 115200 bps     0 cps   0 errors     0 1024 {paths['ZERO.ZIP']} -1",
        )).encode())
        door = self.start()
        door.wait_menu()
        door.tag(DOWN * 5 + SPACE)
        door.choose(MENU_DOWNLOAD)
        self.assertEqual(door.wait_end(), 0)

        self.assertEqual(self.door.log_lines()[2:], [
            "GV: Sent 2 of 6 tagged files, 1 skipped by the caller's receiver",
            f"GV: Not sent, cannot read {paths['GONE.ZIP']}: No such file or directory"])
        self.assertEqual(self.door.queue_records(),
                         [entries["FAILED.ZIP"], entries["ZERO.ZIP"], entries["GONE.ZIP"], other])
        self.assertEqual([name for name in names if os.path.exists(paths[name])], ["FAILED.ZIP", "ZERO.ZIP"])
        self.assert_no_call_files()

    @unittest.skipIf(os.geteuid() == 0, "root may create files in a read-only folder")
    def test_a_file_list_that_cannot_be_written_stops_the_download(self):
        self.door.write_queue(self.queue_files(["A.ZIP"]))
        before = self.door.read("GIVRO.DAT")
        door = self.start()
        door.wait_menu()
        os.chmod(self.door.path, 0o555)
        try:
            door.choose(MENU_DOWNLOAD)
            self.assertEqual(door.wait_end(), 0)
        finally:
            os.chmod(self.door.path, 0o755)
        self.assertTrue(find_text(door.received, "CANNOT WRITE FILELIST, NO DOWNLOAD POSSIBLE!"))
        self.assertEqual(len(self.door.log_lines()), 2)
        self.assertRegex(self.door.log_lines()[1], r"^GV: Cannot write file list for DSZ, no download! \(" +
                         re.escape(self.door.file("FILES")) + r"1-\d+\.LST: access denied\)$")
        self.assertEqual(self.door.read("GIVRO.DAT"), before)
        self.assertFalse(self.door.exists("dsz-args.txt"))


if __name__ == "__main__":
    unittest.main()
