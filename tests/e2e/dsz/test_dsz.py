#!/usr/bin/env python3
"""dsz run as the door runs it: the caller's line on its standard input and output."""

import os
import pty
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tty
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import zmodem_caller  # noqa: E402

DSZ = os.environ.get("GIVRO_DSZ", "dsz")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class DszTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="givro-dsz-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.src = os.path.join(self.root, "src")
        self.dest = os.path.join(self.root, "dest")
        os.mkdir(self.src)
        os.mkdir(self.dest)
        self.env = dict(os.environ)
        self.env.pop("DSZ_SZ", None)
        self.env.pop("DSZ_STDERR", None)

    def make_files(self, big_size):
        # "-y" would be sz's overwrite option if it were not passed as a name.
        files = {"-y": b"", "random.bin": os.urandom(big_size), "two words.txt": b"space in the name\r\n"}
        for name, data in files.items():
            write(os.path.join(self.src, name), data)
        return files

    def write_list(self, names, ending=b"\r\n"):
        path = os.path.join(self.root, "FILES.LST")
        write(path, b"".join(os.path.join(self.src, n).encode() + ending for n in names))
        return path

    def assert_received(self, files):
        got = sorted(n for n in os.listdir(self.dest) if not n.startswith(".rz"))
        self.assertEqual(got, sorted(files))
        for name, data in files.items():
            self.assertEqual(read(os.path.join(self.dest, name)), data, name)

    def run_dsz(self, args, stdin=subprocess.DEVNULL):
        return subprocess.run([DSZ, *args], stdin=stdin, capture_output=True, env=self.env, timeout=60)

    def test_sends_listed_files_byte_identical_over_pipes(self):
        files = self.make_files(3 * 1024 * 1024 + 17)
        listing = self.write_list(["random.bin", "two words.txt"])
        err_path = os.path.join(self.root, "dsz.err")
        # A name given relative to the current folder may start with a dash.
        with open(err_path, "wb") as err:
            got = zmodem_caller.receive_over_pipes([DSZ, "PORT", "1", "sz", "-y", "@" + listing], self.dest,
                                                   env=self.env, cwd=self.src, sender_stderr=err)
        self.assertEqual((got.sender_code, got.rz_code), (0, 0), got)
        self.assertEqual(read(err_path), b"")
        self.assert_received(files)

    def test_sends_over_a_pty(self):
        # A host starts a stdio door on a pty; the door puts it in raw mode before dsz runs.
        files = self.make_files(256 * 1024)
        listing = self.write_list(files, ending=b"\n")
        master, slave = pty.openpty()
        tty.setraw(slave)
        with open(os.path.join(self.root, "dsz.err"), "wb") as err:
            proc = subprocess.Popen([DSZ, "port", "sz", "@" + listing], stdin=slave, stdout=slave,
                                    stderr=err, env=self.env, start_new_session=True)
        # The slave stays open here until rz is done, as the door keeps it after dsz returns.
        try:
            got = zmodem_caller.receive_on_fd(master, self.dest, timeout=60)
            self.assertEqual(proc.wait(timeout=30), 0)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            os.close(slave)
            os.close(master)
        self.assertEqual(got.rz_code, 0, got)
        self.assert_received(files)

    def fake_sz(self, code):
        """A stand-in for sz that records its arguments and talks on standard error."""
        path = os.path.join(self.root, "fake-sz")
        write(path, ("#!/bin/sh\n"
                     f"for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '{self.root}/args'\n"
                     "echo 'sz message' >&2\n"
                     f"exit {code}\n").encode())
        os.chmod(path, 0o755)
        return path

    def test_sz_arguments_messages_and_exit_code(self):
        self.env["DSZ_SZ"] = self.fake_sz(3)
        listing = self.write_list(["a b", "-rf", "x;rm -rf *"])
        args_file = os.path.join(self.root, "args")

        done = self.run_dsz(["PORT", "1", "sz", "@" + listing, "--help"])
        self.assertEqual(done.returncode, 3)
        self.assertEqual((done.stdout, done.stderr), (b"", b""))
        names = [os.path.join(self.src, n) for n in ("a b", "-rf", "x;rm -rf *")]
        self.assertEqual(read(args_file).decode().splitlines(), ["-b", "-q", "--", *names, "--help"])

        self.env["DSZ_STDERR"] = os.path.join(self.root, "sz.log")
        for _ in range(2):
            done = self.run_dsz(["sz", "one"])
            self.assertEqual((done.returncode, done.stdout, done.stderr), (3, b"", b""))
        self.assertEqual(read(self.env["DSZ_STDERR"]), b"sz message\nsz message\n")

    def test_ending_dsz_ends_sz(self):
        # A host ending the driver must not leave sz talking on the caller's line.
        script = os.path.join(self.root, "slow-sz")
        write(script, f"#!/bin/sh\necho $$ > '{self.root}/pid'\nexec sleep 30\n".encode())
        os.chmod(script, 0o755)
        self.env["DSZ_SZ"] = script
        proc = subprocess.Popen([DSZ, "sz", "a"], stdin=subprocess.DEVNULL, env=self.env)
        pid_file = os.path.join(self.root, "pid")
        deadline = time.monotonic() + 10
        while not os.path.exists(pid_file) or not read(pid_file).strip():
            self.assertLess(time.monotonic(), deadline, "sz never started")
            time.sleep(0.02)
        sz_pid = int(read(pid_file))
        self.addCleanup(lambda: subprocess.run(["kill", "-9", str(sz_pid)], capture_output=True))
        proc.terminate()
        self.assertEqual(proc.wait(timeout=10), -signal.SIGTERM)
        with self.assertRaises(ProcessLookupError):
            os.kill(sz_pid, 0)

    def test_empty_list_runs_nothing(self):
        self.env["DSZ_SZ"] = self.fake_sz(0)
        for text in (b"", b"\r\n\r\n"):
            write(os.path.join(self.root, "FILES.LST"), text)
            done = self.run_dsz(["PORT", "1", "sz", "@" + os.path.join(self.root, "FILES.LST")])
            self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        self.assertFalse(os.path.exists(os.path.join(self.root, "args")))

    def test_missing_sz_and_bad_input(self):
        listing = self.write_list(["a"])
        self.env["PATH"] = self.root
        done = self.run_dsz(["PORT", "1", "sz", "@" + listing])
        self.assertEqual((done.returncode, done.stdout), (127, b""))
        self.assertIn(b"install lrzsz", done.stderr)

        # The sysop's messages file hears of it too, since a door may drop dsz's own stderr.
        self.env["DSZ_SZ"] = os.path.join(self.root, "no-such-sz")
        self.env["DSZ_STDERR"] = os.path.join(self.root, "sz.log")
        done = self.run_dsz(["PORT", "1", "sz", "@" + listing])
        self.assertEqual((done.returncode, done.stdout), (127, b""))
        self.assertIn(b"DSZ_SZ", done.stderr)
        self.assertEqual(read(self.env.pop("DSZ_STDERR")), done.stderr)

        self.env["DSZ_SZ"] = listing  # a file, but no program
        done = self.run_dsz(["sz", "a"])
        self.assertEqual((done.returncode, done.stdout), (126, b""))
        self.assertIn(b"Permission denied", done.stderr)

        self.env["DSZ_SZ"] = self.fake_sz(0)
        for args, message in ((["PORT", "1", "rz", "x"], b"only sends"),
                              (["sz", "@" + os.path.join(self.root, "NONE.LST")], b"NONE.LST"),
                              ([], b"usage: dsz")):
            done = self.run_dsz(args)
            self.assertEqual(done.returncode, 2, args)
            self.assertIn(message, done.stderr)
            self.assertEqual(done.stdout, b"")
        self.assertFalse(os.path.exists(os.path.join(self.root, "args")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
