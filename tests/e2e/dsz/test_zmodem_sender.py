#!/usr/bin/env python3
"""dsz's ZMODEM sending against lrzsz's rz as the caller's receiver, each file checked as
it arrived and as dsz logged it: rz's modes, files of every kind, a line that damages,
drops or is cut, a caller who cancels, a transfer resumed in a second call, and a telnet
line."""

import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import door_harness as dh  # noqa: E402
import zmodem_caller  # noqa: E402
from lossy_line import Line  # noqa: E402
from telnet_line import TelnetCaller, TelnetHost  # noqa: E402

DSZ = os.environ.get("GIVRO_DSZ", "dsz")
# How dsz ends when the line went: killed by the host's SIGHUP (or a broken pipe), or on
# its own with that signal's exit status.
LINE_LOST_ENDS = {-signal.SIGHUP, -signal.SIGPIPE, 128 + signal.SIGHUP, 128 + signal.SIGPIPE}
# Every byte value, then the ones ZMODEM escapes, CR after @ among them.
MIXED = bytes(range(256)) * 64 + b"\r\n@\r@\x8d\x18\x11\x13\x91\x93" * 100


def random_bytes(size, seed):
    return random.Random(seed).randbytes(size)


class SenderTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="givro-sender-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.src = os.path.join(self.root, "files")
        self.dest = os.path.join(self.root, "caller")
        os.mkdir(self.src)
        os.mkdir(self.dest)
        self.log = os.path.join(self.root, "DSZLOG.TXT")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DSZ_SZ", "DSZ_ESCAPE", "DSZ_TELNET", "DSZ_STDERR")}
        self.env.update(DSZLOG=self.log, DSZ_STDERR=os.path.join(self.root, "dsz.messages"))

    def make(self, files):
        """Writes files (name: bytes) to the sending folder; their paths, in order."""
        paths = []
        for name, data in files.items():
            paths.append(os.path.join(self.src, name))
            with open(paths[-1], "wb") as f:
                f.write(data)
        return paths

    def fresh(self, there=None):
        """An empty receiving folder and log, but for the caller's own files there."""
        shutil.rmtree(self.dest)
        os.mkdir(self.dest)
        for path in (self.log, self.env["DSZ_STDERR"]):
            if os.path.exists(path):
                os.unlink(path)
        for name, data in (there or {}).items():
            with open(os.path.join(self.dest, name), "wb") as f:
                f.write(data)

    def dsz_argv(self, paths):
        listing = os.path.join(self.root, "FILES1.LST")
        with open(listing, "wb") as f:
            f.write(b"".join(os.fsencode(p) + b"\r\n" for p in paths))
        return [DSZ, "port", "1", "speed", "115200", "sz", "@" + listing]

    def send(self, paths, line=None, **options):
        """dsz sends paths to rz over line (a clean one if none); the Received."""
        line = line or Line()
        self.addCleanup(line.close)
        return zmodem_caller.receive_over_line(self.dsz_argv(paths), line, self.dest, env=self.env,
                                               **options)

    def logged(self):
        """The log as (letter, bytes, errors, path) a line; every line in the standard form."""
        lines = []
        with open(self.log, "rb") as f:
            text = f.read()
        self.assertTrue(text == b"" or text.endswith(b"\r\n"), text)
        for line in text.split(b"\r\n")[:-1]:
            m = dh.DSZ_LOG_LINE.fullmatch(line)
            self.assertIsNotNone(m, line)
            errors = int(line.split(b" errors")[0].split()[-1])
            self.assertTrue(m.group(3).endswith(b" -1"), line)
            lines.append((m.group(1).decode(), int(m.group(2)), errors, os.fsdecode(m.group(3)[:-3])))
        return lines

    def received(self):
        """The caller's folder: name to bytes."""
        out = {}
        for name in os.listdir(self.dest):
            if not name.startswith(".rz"):
                with open(os.path.join(self.dest, name), "rb") as f:
                    out[name] = f.read()
        return out

    def messages(self):
        if not os.path.exists(self.env["DSZ_STDERR"]):
            return ""
        with open(self.env["DSZ_STDERR"], "rb") as f:
            return f.read().decode("utf-8", "replace")

    def assert_all_sent(self, got, files, paths):
        context = f"{got}; dsz said: {self.messages()}"
        self.assertEqual((got.sender_code, got.rz_code), (0, 0), context)
        self.assertEqual(self.received(), files, context)
        self.assertEqual([(letter, size, path) for letter, size, _, path in self.logged()],
                         [("Z", len(data), path) for data, path in zip(files.values(), paths)], context)

    def test_receiver_modes(self):
        data = MIXED + random_bytes(600 * 1024, 1)
        name = "ARCHIVE.ZIP"
        [path] = self.make({name: data})
        part = data[:len(data) // 3]
        # rz's options; the caller's files before; the log's letter; at most how many of
        # dsz's bytes may cross the line, when that is the point.
        table = [
            ("plain", ["-b"], {}, "Z", None),
            ("control characters escaped, on a line that eats them", ["-e"], {}, "Z", None),
            ("a window", ["-w", "8192"], {}, "Z", None),
            ("a buffer", ["-B", "4096"], {}, "Z", None),
            ("a CRC error every 50000 bytes", ["--errors", "50000"], {}, "Z", None),
            ("protected, and it has the file", ["-p"], {name: b"the caller's own"}, "s", 4096),
            ("renaming, and it has the file", ["-E"], {name: b"the caller's own"}, "Z", None),
            ("resuming a third", ["-r"], {name: part}, "Z", (len(data) - len(part)) * 1.05 + 8192),
            ("resuming all of it", ["-r"], {name: data}, "Z", 8192),
        ]
        for what, options, there, letter, most in table:
            with self.subTest(what):
                self.fresh(there)
                line = Line(eat_controls="-e" in options)
                got = self.send([path], line, rz_options=options)
                context = f"{got}; dsz said: {self.messages()}"
                self.assertEqual((got.sender_code, got.rz_code), (0, 0), context)
                [(logged, size, errors, logged_path)] = self.logged()
                self.assertEqual((logged, logged_path), (letter, path), context)
                if letter == "Z":
                    self.assertEqual(size, len(data))
                received = self.received()
                if there:
                    # The caller's own file is kept; a renamed one arrives beside it.
                    self.assertEqual(received.pop(name), data if letter == "Z" and "-E" not in options
                                     else there[name])
                    if "-E" in options:
                        self.assertEqual(list(received.values()), [data])
                else:
                    self.assertEqual(received, {name: data})
                if "--errors" in options:
                    self.assertGreater(errors, 0, "rz's CRC errors are counted")
                if most is not None:
                    self.assertLess(line.carried, most, "only the rest crossed the line")

    def test_files_of_every_kind_in_one_session(self):
        files = {"empty": b"", "one": b"\x18", "two words.txt": b"a line\r\n", "Grüße aus Köln.txt": "äöü €".encode(),
                 "-y": b"a name like an option", "random.bin": random_bytes(1536 * 1024 + 7, 2)}
        paths = self.make(files)
        self.assert_all_sent(self.send(paths), files, paths)

    def test_a_file_past_2_gib_sparse_on_disk(self):
        size = 2 ** 31 + 3 * 1024 * 1024
        if shutil.disk_usage(self.root).free < 3 * 2 ** 30:
            self.skipTest("less than 3 GiB free for the received copy")
        head, tail = random_bytes(1 << 20, 3), random_bytes(1 << 20, 4)
        path = os.path.join(self.src, "BIG.IMG")
        with open(path, "wb") as f:
            f.write(head)
            f.seek(size - len(tail))
            f.write(tail)
        received = os.path.join(self.dest, "BIG.IMG")
        # The pipe pair: the fastest line, for the largest file.
        got = zmodem_caller.receive_over_pipes(self.dsz_argv([path]), self.dest, env=self.env, timeout=120)
        self.assertEqual((got.sender_code, got.rz_code), (0, 0), f"{got}; dsz said: {self.messages()}")
        self.assertEqual(os.path.getsize(received), size)
        self.assertEqual(file_hash(received), file_hash(path))
        os.unlink(received)
        self.assertEqual([(letter, n, p) for letter, n, _, p in self.logged()], [("Z", size, path)])

    def test_damaged_line_still_delivers_every_file_whole(self):
        files = {"first.bin": random_bytes(700 * 1024, 5), "second.txt": MIXED}
        paths = self.make(files)
        # rates of damage to the sender's bytes (and to rz's answers)
        table = [
            ("bytes changed", dict(corrupt_rate=2e-5)),
            ("bytes dropped", dict(drop_rate=2e-5)),
            ("both, and rz's answers too", dict(corrupt_rate=1e-5, drop_rate=1e-5, damage_answers=True)),
        ]
        for seed, (what, damage) in enumerate(table, start=1):
            with self.subTest(what):
                self.fresh()
                line = Line(seed=seed, **damage)
                got = self.send(paths, line, timeout=90)
                self.assertGreater(line.dropped + line.corrupted, 0)
                self.assert_all_sent(got, files, paths)
                self.assertGreater(sum(errors for _, _, errors, _ in self.logged()), 0,
                                   "the receiver's requests to go back are counted")

    def test_line_cut_mid_file_keeps_what_was_sent(self):
        files = {"first.txt": b"sent whole\r\n" * 100, "second.bin": random_bytes(4 << 20, 6), "third.txt": b"never"}
        paths = self.make(files)
        line = Line(cut_after=len(files["first.txt"]) + (1 << 20))
        got = self.send(paths, line)
        self.assertTrue(line.cut.is_set())
        self.assertIn(got.sender_code, LINE_LOST_ENDS, f"{got}; dsz said: {self.messages()}")
        [first, second] = self.logged()
        self.assertEqual(first, ("Z", len(files["first.txt"]), first[2], paths[0]))
        self.assertIn(second[0], "LE")
        self.assertEqual(second[3], paths[1])
        self.assertLessEqual(second[1], line.carried - len(files["first.txt"]), "no more than crossed the line")
        self.assertEqual(self.received()["first.txt"], files["first.txt"])

    def test_receiver_cancels_mid_file(self):
        files = {"first.txt": b"sent whole\r\n", "second.bin": random_bytes(6 << 20, 7), "third.txt": b"never"}
        paths = self.make(files)
        # The caller's program gives up a megabyte into the second file.
        line = Line(cancel_after=len(files["first.txt"]) + (1 << 20))
        got = self.send(paths, line)
        self.assertNotEqual(got.sender_code, 0, got)
        self.assertNotIn(got.sender_code, LINE_LOST_ENDS, "the line stayed up")
        self.assertEqual([(letter, path) for letter, _, _, path in self.logged()],
                         [("Z", paths[0]), ("E", paths[1])], f"{got}; dsz said: {self.messages()}")

    def test_resume_in_a_second_session_sends_only_the_rest(self):
        data = random_bytes(3 << 20, 8)
        [path] = self.make({"GAME.ZIP": data})
        first = Line(cut_after=1 << 20)
        got = self.send([path], first)
        self.assertIn(got.sender_code, LINE_LOST_ENDS, got)
        kept = os.path.getsize(os.path.join(self.dest, "GAME.ZIP"))
        self.assertGreater(kept, 0, "the broken call left part of the file")
        self.assertEqual(self.received()["GAME.ZIP"], data[:kept])

        os.unlink(self.log)
        second = Line()
        got = self.send([path], second, rz_options=["-r"])
        self.assertEqual((got.sender_code, got.rz_code), (0, 0), f"{got}; dsz said: {self.messages()}")
        self.assertEqual(self.received(), {"GAME.ZIP": data})
        self.assertEqual([(letter, n, p) for letter, n, _, p in self.logged()], [("Z", len(data), path)])
        rest = len(data) - kept
        self.assertGreater(second.carried, rest)
        self.assertLess(second.carried, rest * 1.05 + 8192, "only the rest crossed the line")

    def test_telnet_line(self):
        # dsz on a raw telnet line (DSZ_TELNET=1), a telnet caller's program and rz behind it.
        files = {"all ones.bin": b"\xff" * (200 * 1024), "mixed.bin": MIXED + random_bytes(300 * 1024, 9),
                 "IAC at the end": b"text\xff"}
        paths = self.make(files)
        host = TelnetHost(folder=None)
        self.addCleanup(host.close)
        caller = TelnetCaller(host.port)
        self.addCleanup(caller.close)
        host.accept(caller)
        self.env["DSZ_TELNET"] = "1"
        line = host.conn.fileno()
        dsz = subprocess.Popen(self.dsz_argv(paths), stdin=line, stdout=line, env=self.env, close_fds=True)
        self.addCleanup(lambda: dsz.poll() is None and dsz.kill())
        got = caller.receive_zmodem(self.dest)
        got.sender_code = dsz.wait(timeout=30)
        self.assert_all_sent(got, files, paths)


def file_hash(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        while True:
            block = f.read(1 << 22)
            if not block:
                return digest.hexdigest()
            digest.update(block)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
