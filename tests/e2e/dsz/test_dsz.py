#!/usr/bin/env python3
"""dsz run as the door runs it: the caller's line on its standard input and output."""

import os
import pty
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import tty
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import zmodem_caller  # noqa: E402

DSZ = os.environ.get("GIVRO_DSZ", "dsz")
VERSION = os.environ.get("GIVRO_EXPECTED_VERSION", "")
# A DSZLOG line: status, bytes, speed, cps, errors, flows, block, the path, the serial number.
LOG_LINE = re.compile(rb"^([A-Za-z]) +(\d+) +(\d+) bps +(\d+) cps +(\d+) errors +\d+ +\d+ (.*) (-?\d+)\r$")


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
        for name in ("DSZ_SZ", "DSZ_STDERR", "DSZLOG", "DSZ_ESCAPE"):
            self.env.pop(name, None)
        self.log = os.path.join(self.root, "dsz.log")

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

    def log_lines(self):
        """The DSZLOG lines as (status, bytes, speed, path); each must end in CR LF."""
        text = read(self.log) if os.path.exists(self.log) else b""
        if not text:
            return []
        self.assertTrue(text.endswith(b"\r\n"), text)
        lines = []
        for line in text.split(b"\n")[:-1]:
            m = LOG_LINE.match(line)
            self.assertIsNotNone(m, line)
            self.assertEqual(m.group(7), b"-1", line)
            lines.append((m.group(1).decode(), int(m.group(2)), int(m.group(3)), m.group(6).decode()))
        return lines

    def sz_recording_args(self):
        """lrzsz's sz behind a script that writes down the words it was given."""
        path = os.path.join(self.root, "recording-sz")
        write(path, (f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{self.root}/args'\n"
                     f"exec '{shutil.which('sz')}' \"$@\"\n").encode())
        os.chmod(path, 0o755)
        return path

    def batch_with_a_big_second_file(self):
        """Three files listed, the second big enough to be on its way when the line goes:
        their data and their paths by name, and the list."""
        files = {"first.txt": b"one\r\n", "second.bin": os.urandom(8 * 1024 * 1024), "third.txt": b"three"}
        for name, data in files.items():
            write(os.path.join(self.src, name), data)
        return files, self.write_list(files), {name: os.path.join(self.src, name) for name in files}

    def send_until_first_logged(self, listing, over_pty, sig=None):
        """Sends the list to rz through a slow relay until the log has its first line; then
        hangs up the line, or sends dsz the signal sig and reads what dsz still writes.
        Returns dsz's exit code and those last bytes."""
        rz_master, rz_slave = pty.openpty()
        tty.setraw(rz_slave)
        with open(os.path.join(self.root, "rz.err"), "wb") as err:
            rz = subprocess.Popen([zmodem_caller.RZ, "-b", "-q", "-u"], stdin=rz_slave, stdout=rz_slave,
                                  stderr=err, cwd=self.dest, start_new_session=True)
        os.close(rz_slave)
        if over_pty:
            line, slave = pty.openpty()
            tty.setraw(slave)
            dsz = subprocess.Popen([DSZ, "port", "1", "sz", "@" + listing], stdin=slave, stdout=slave,
                                   stderr=subprocess.DEVNULL, env=self.env, start_new_session=True)
            os.close(slave)
            from_dsz = to_dsz = line
        else:
            to_r, to_w = os.pipe()
            from_r, from_w = os.pipe()
            dsz = subprocess.Popen([DSZ, "port", "1", "sz", "@" + listing], stdin=to_r, stdout=from_w,
                                   stderr=subprocess.DEVNULL, env=self.env)
            os.close(to_r)
            os.close(from_w)
            from_dsz, to_dsz = from_r, to_w
        last = b""
        try:
            deadline = time.monotonic() + 30
            while not (os.path.exists(self.log) and read(self.log).endswith(b"\r\n")):
                self.assertLess(time.monotonic(), deadline, "no log line came")
                readable, _, _ = select.select([from_dsz, rz_master], [], [], 0.01)
                try:
                    if from_dsz in readable:
                        os.write(rz_master, os.read(from_dsz, 1024))
                    if rz_master in readable:
                        os.write(to_dsz, os.read(rz_master, 1024))
                except OSError:
                    break
                time.sleep(0.002)  # a slow line, so that the next file is still going
            rz.kill()
            rz.wait()
            if sig is not None:
                dsz.send_signal(sig)
                while select.select([from_dsz], [], [], 5)[0]:
                    try:
                        data = os.read(from_dsz, 65536)
                    except OSError:
                        break
                    if not data:
                        break
                    last = (last + data)[-4096:]
        finally:
            if rz.poll() is None:
                rz.kill()
                rz.wait()
            os.close(rz_master)
            for fd in {from_dsz, to_dsz}:
                os.close(fd)
        try:
            return dsz.wait(timeout=60), last
        finally:
            if dsz.poll() is None:
                dsz.kill()
                dsz.wait()

    def test_sends_listed_files_byte_identical_over_pipes(self):
        files = self.make_files(3 * 1024 * 1024 + 17)
        listing = self.write_list(["random.bin", "two words.txt"])
        err_path = os.path.join(self.root, "dsz.err")
        # dsz sends with its own sender and never looks for sz.
        self.env["PATH"] = self.root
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
        for with_log in (False, True):
            with self.subTest(with_log=with_log):
                if with_log:
                    self.env["DSZLOG"] = self.log
                shutil.rmtree(self.dest)
                os.mkdir(self.dest)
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
                self.assertEqual([(s, p) for s, _, _, p in self.log_lines()],
                                 [("Z", os.path.join(self.src, n)) for n in files] if with_log else [])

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
        # A host ending the driver must not leave sz talking on the caller's line, whether
        # sz took dsz's place or runs under it to report to DSZLOG.
        script = os.path.join(self.root, "slow-sz")
        pid_file = os.path.join(self.root, "pid")
        write(script, f"#!/bin/sh\necho $$ > '{pid_file}'\nexec sleep 30\n".encode())
        os.chmod(script, 0o755)
        self.env["DSZ_SZ"] = script
        for log, sig in ((None, signal.SIGTERM), (self.log, signal.SIGTERM), (self.log, signal.SIGKILL)):
            with self.subTest(log=log, signal=sig):
                if log:
                    self.env["DSZLOG"] = log
                if os.path.exists(pid_file):
                    os.unlink(pid_file)
                proc = subprocess.Popen([DSZ, "sz", "a"], stdin=subprocess.DEVNULL, env=self.env)
                deadline = time.monotonic() + 10
                while not os.path.exists(pid_file) or not read(pid_file).strip():
                    self.assertLess(time.monotonic(), deadline, "sz never started")
                    time.sleep(0.02)
                sz_pid = int(read(pid_file))
                self.addCleanup(lambda pid=sz_pid: subprocess.run(["kill", "-9", str(pid)], capture_output=True))
                proc.send_signal(sig)
                self.assertEqual(proc.wait(timeout=10), -sig)
                deadline = time.monotonic() + 5
                while os.path.exists(f"/proc/{sz_pid}") and read(f"/proc/{sz_pid}/stat").split()[2] != b"Z":
                    self.assertLess(time.monotonic(), deadline, "sz is still running")
                    time.sleep(0.02)
        self.assertEqual(self.log_lines(), [])  # it never came to the file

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
        self.env["DSZ_SZ"] = "sz"
        done = self.run_dsz(["PORT", "1", "sz", "@" + listing])
        self.assertEqual((done.returncode, done.stdout), (127, b""))
        self.assertIn(b"DSZ_SZ names sz, which was not found", done.stderr)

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

        # A log that cannot be written: nothing is sent, since nothing could be reported.
        self.env["DSZLOG"] = os.path.join(self.root, "no-such-folder", "dsz.log")
        for sz in (self.fake_sz(0), None):
            if sz is None:
                del self.env["DSZ_SZ"]
            else:
                self.env["DSZ_SZ"] = sz
            done = self.run_dsz(["sz", "a"])
            self.assertEqual((done.returncode, done.stdout), (2, b""), sz)
            self.assertIn(b"DSZLOG", done.stderr)
        del self.env["DSZLOG"]

        for args, message in ((["PORT", "1", "rz", "x"], b"only sends"),
                              (["sz", "@" + os.path.join(self.root, "NONE.LST")], b"NONE.LST"),
                              ([], b"usage: dsz")):
            done = self.run_dsz(args)
            self.assertEqual(done.returncode, 2, args)
            self.assertIn(message, done.stderr)
            self.assertEqual(done.stdout, b"")
        self.assertFalse(os.path.exists(os.path.join(self.root, "args")))

    def test_log_has_a_sent_line_per_file_as_listed(self):
        files = {"first.bin": os.urandom(300 * 1024), "empty": b"", "two words.txt": b"x\r\n"}
        for name, data in files.items():
            write(os.path.join(self.src, name), data)
        listing = self.write_list(files)
        self.env["DSZLOG"] = self.log
        self.env["DSZ_STDERR"] = os.path.join(self.root, "sz.messages")
        for sz in (None, shutil.which("sz")):
            with self.subTest(sz=sz):
                if sz:
                    self.env["DSZ_SZ"] = sz
                for path in (self.log, self.env["DSZ_STDERR"]):
                    if os.path.exists(path):
                        os.unlink(path)
                shutil.rmtree(self.dest)
                os.mkdir(self.dest)
                got = zmodem_caller.receive_over_pipes([DSZ, "port", "1", "speed", "38400", "sz", "@" + listing],
                                                       self.dest, env=self.env)
                self.assertEqual((got.sender_code, got.rz_code), (0, 0), got)
                self.assert_received(files)
                self.assertEqual(self.log_lines(), [("Z", len(data), 38400, os.path.join(self.src, name))
                                                    for name, data in files.items()])
                # The sender's own words reach the sysop's file, sz's progress reports do not.
                messages = read(self.env["DSZ_STDERR"])
                if sz:
                    self.assertIn(b"Sending: two words.txt", messages)
                    self.assertNotIn(b"ETA", messages)
                else:
                    self.assertIn(f"dsz: sent {self.src}/two words.txt (3 bytes, ".encode(), messages)
                    self.assertEqual(messages.count(b"\n"), len(files), messages)

    def test_log_after_a_refusal_and_after_a_hang_up(self):
        files, listing, path = self.batch_with_a_big_second_file()
        self.env["DSZLOG"] = self.log

        # The caller already has the second file: rz skips it and takes the third.
        write(os.path.join(self.dest, "second.bin"), b"mine")
        got = zmodem_caller.receive_over_pipes([DSZ, "port", "1", "sz", "@" + listing], self.dest, env=self.env)
        self.assertEqual((got.sender_code, got.rz_code), (0, 0), got)
        self.assertEqual([(s, p) for s, _, _, p in self.log_lines()],
                         [("Z", path["first.txt"]), ("s", path["second.bin"]), ("Z", path["third.txt"])])
        self.assertEqual(read(os.path.join(self.dest, "second.bin")), b"mine")

        # The line goes while the second file is on its way: the first stays logged as
        # sent, the second is lost with the line, the third was never tried.
        for over_pty in (False, True):
            with self.subTest(over_pty=over_pty):
                shutil.rmtree(self.dest)
                os.mkdir(self.dest)
                os.unlink(self.log)
                code, _ = self.send_until_first_logged(listing, over_pty)
                self.assertEqual(code, 128 + signal.SIGHUP)
                self.assertEqual([(s, p) for s, _, _, p in self.log_lines()],
                                 [("Z", path["first.txt"]), ("L", path["second.bin"])])
                self.assertEqual(read(os.path.join(self.dest, "first.txt")), files["first.txt"])

    def test_host_signals_end_the_transfer(self):
        _, listing, path = self.batch_with_a_big_second_file()
        self.env["DSZLOG"] = self.log
        # A hang-up (the host's word that the carrier dropped) loses the file on its way;
        # a stop tells the receiver to cancel it. Either way dsz ends by the host's signal.
        for sig, letter in ((signal.SIGHUP, "L"), (signal.SIGTERM, "E"), (signal.SIGINT, "E")):
            with self.subTest(signal=sig):
                shutil.rmtree(self.dest)
                os.mkdir(self.dest)
                if os.path.exists(self.log):
                    os.unlink(self.log)
                code, last = self.send_until_first_logged(listing, False, sig)
                self.assertEqual(code, -sig)
                self.assertEqual([(s, p) for s, _, _, p in self.log_lines()],
                                 [("Z", path["first.txt"]), (letter, path["second.bin"])])
                self.assertEqual(b"\x18" * 8 in last, sig != signal.SIGHUP, last[-64:])

    def test_files_that_cannot_be_sent(self):
        write(os.path.join(self.src, "a.txt"), b"through a link")
        write(os.path.join(self.src, "b.txt"), b"plain")
        os.symlink("a.txt", os.path.join(self.src, "link.txt"))
        os.mkdir(os.path.join(self.src, "folder"))
        os.mkfifo(os.path.join(self.src, "fifo"))
        names = ["missing", "folder", "fifo", "link.txt", "b.txt"]
        listing = self.write_list(names)
        self.env["DSZLOG"] = self.log
        self.env["DSZ_STDERR"] = os.path.join(self.root, "messages")
        got = zmodem_caller.receive_over_pipes([DSZ, "port", "1", "sz", "@" + listing], self.dest, env=self.env)
        # The files that went arrive, a link under its own name; the rest are errors of 0 bytes.
        self.assertEqual((got.sender_code, got.rz_code), (1, 0), got)
        self.assertEqual([(s, b, p) for s, b, _, p in self.log_lines()],
                         [("E", 0, os.path.join(self.src, n)) for n in names[:3]] +
                         [("Z", 14, os.path.join(self.src, "link.txt")), ("Z", 5, os.path.join(self.src, "b.txt"))])
        self.assert_received({"link.txt": b"through a link", "b.txt": b"plain"})
        messages = read(self.env["DSZ_STDERR"]).decode()
        for name, reason in (("missing", "No such file or directory"), ("folder", "it is a folder"),
                             ("fifo", "it is not a regular file")):
            self.assertIn(f"dsz: cannot send {self.src}/{name}: {reason}\n", messages)

    def test_escape_survives_a_host_that_rewrites_line_ends(self):
        # Such a host writes every LF as CR LF: only a line with every control character
        # escaped comes through it whole.
        data = bytes(range(32)) * 4096 + b"\r\n\x18\x11\x13" + os.urandom(64 * 1024)
        write(os.path.join(self.src, "controls.bin"), data)
        self.env["DSZ_ESCAPE"] = "1"
        ours, theirs = socket.socketpair()
        with ours, theirs:
            dsz = subprocess.Popen([DSZ, "sz", os.path.join(self.src, "controls.bin")], stdin=theirs, stdout=theirs,
                                   env=self.env)
            theirs.close()
            try:
                got = zmodem_caller.receive_on_fd(ours.fileno(), self.dest, timeout=60,
                                                  from_line=lambda line: line.replace(b"\n", b"\r\n"))
                self.assertEqual((dsz.wait(timeout=30), got.rz_code), (0, 0), got)
            finally:
                if dsz.poll() is None:
                    dsz.kill()
                    dsz.wait()
        self.assert_received({"controls.bin": data})

    def test_escape_sends_byte_identical_with_sz_escaping(self):
        files = {"controls.bin": bytes(range(32)) * 4096 + b"\r\n\x18\x11\x13" + os.urandom(64 * 1024)}
        write(os.path.join(self.src, "controls.bin"), files["controls.bin"])
        listing = self.write_list(files)
        self.env["DSZ_SZ"] = self.sz_recording_args()
        for with_log in (False, True):
            with self.subTest(with_log=with_log):
                self.env["DSZ_ESCAPE"] = "1"
                if with_log:
                    self.env["DSZLOG"] = self.log
                shutil.rmtree(self.dest)
                os.mkdir(self.dest)
                got = zmodem_caller.receive_over_pipes([DSZ, "port", "1", "sz", "@" + listing], self.dest,
                                                       env=self.env)
                self.assertEqual((got.sender_code, got.rz_code), (0, 0), got)
                self.assert_received(files)
                words = read(os.path.join(self.root, "args")).decode().splitlines()
                self.assertIn("-e", words[:words.index("--")])
        # Without the setting sz is not asked to escape.
        del self.env["DSZ_ESCAPE"]
        got = zmodem_caller.receive_over_pipes([DSZ, "port", "1", "sz", "@" + listing], self.dest, env=self.env)
        words = read(os.path.join(self.root, "args")).decode().splitlines()
        self.assertNotIn("-e", words[:words.index("--")])

    def test_help_version_and_unknown_option(self):
        for option in ("-h", "--help"):
            done = self.run_dsz([option])
            self.assertEqual((done.returncode, done.stderr), (0, b""), option)
            self.assertTrue(done.stdout.startswith(b"usage: dsz"), done.stdout)
            self.assertIn(b"DSZLOG", done.stdout)
        done = self.run_dsz(["--version"])
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, f"dsz {VERSION}\n".encode(), b""))
        done = self.run_dsz(["-x", "sz", "a"])
        self.assertEqual((done.returncode, done.stdout), (2, b""))
        self.assertIn(b"unknown option \"-x\"", done.stderr)
        self.assertIn(b"usage: dsz", done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
