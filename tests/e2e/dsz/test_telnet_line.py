#!/usr/bin/env python3
"""The door and dsz on a raw telnet line: the socket a DOOR32 host hands over, with a
telnet client at the caller's end and rz receiving behind it."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import door_harness as dh  # noqa: E402
import zmodem_caller  # noqa: E402
from telnet_line import (DO, IAC, NOP, TTYPE, BINARY, ECHO, NAWS, SGA, WILL, WONT,  # noqa: E402
                         TelnetCaller, TelnetHost, command, encode, naws)

DSZ = os.environ.get("GIVRO_DSZ", "dsz")
RIGHT_SPLIT_BY_NOP = b"\x1b[" + bytes([IAC, NOP]) + b"C"
WELCOME = b"\x1b[2JWelcome \xff to the BBS\xff\r\n"

# Stands in for sz where the test must see exactly what reaches it: it sends FAKE_SZ_OUT,
# then records what it reads until END (or the end of its input) and exits with 3.
FAKE_SZ = b"""#!/usr/bin/env python3
import os, sys
with open(os.environ["FAKE_SZ_OUT"], "rb") as f:
    os.write(1, f.read())
got = b""
while not got.endswith(b"END"):
    chunk = os.read(0, 4096)
    if not chunk:
        break
    got += chunk
    with open(os.environ["FAKE_SZ_GOT"], "wb") as f:
        f.write(got)
sys.exit(3)
"""


class TelnetLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = dh.DoorFolder()
        self.addCleanup(self.folder.cleanup)
        self.dest = tempfile.mkdtemp(prefix="givro-caller-")
        self.addCleanup(shutil.rmtree, self.dest, True)
        self.folder.use_linked_dsz(DSZ, ansi_path=self.folder.write("WELCOME.ANS", WELCOME))

    def call(self, extra_env=None):
        host = TelnetHost(self.folder)
        self.addCleanup(host.close)
        caller = TelnetCaller(host.port)
        self.addCleanup(caller.close)
        host.accept(caller)
        host.start_door(extra_env)
        return host, caller

    def test_download_through_a_telnet_line(self):
        files = {"all ones.bin": b"\xff" * 150000 + b"\xff\x00\r\n\x18" * 2000,
                 "random.bin": os.urandom(1024 * 1024 + 3)}
        paths = self.folder.queue_files(files, "DEMO USER")

        host, caller = self.call({"DSZ_STDERR": self.folder.file("sz.log")})
        self.assertEqual(sorted(host.answers), sorted([(DO, ECHO), (DO, SGA), (WILL, SGA), (DO, BINARY),
                                                       (WILL, BINARY), (WILL, NAWS)]))
        menu = caller.expect(b"Exit")
        # The welcome screen's 0xFF glyphs went out doubled and arrive as themselves.
        self.assertIn(WELCOME[4:], caller.data[:menu])
        self.assertIn(encode(WELCOME[4:]), caller.raw)

        # Negotiations late and mid-session: the host's three options are left alone,
        # another is refused; NOP and a window size (255 wide: IAC IAC inside) are dropped,
        # and a key split by a NOP still arrives whole. Enter comes as CR NUL.
        asked = len(caller.commands)
        caller.send_raw(command(DO, ECHO) + command(WILL, BINARY) + command(DO, SGA) + command(DO, TTYPE))
        caller.send_raw(bytes([IAC, NOP]) + naws(255, 25))
        caller.send_raw(RIGHT_SPLIT_BY_NOP)
        caller.send(b"\r\x00")
        hint = caller.expect(b"Arrow Keys")
        caller.send(b"\x1b", pause=0.4)
        caller.expect(b"Exit", since=hint)
        caller.send(b"\r\x00")

        got = caller.receive_zmodem(self.dest, mid_session=[bytes([IAC, NOP]), naws(100, 40), command(DO, TTYPE)])
        self.assertEqual(got.rz_code, 0, got)
        self.assertEqual(host.wait_door(), 0)
        host.back_at_the_host()
        caller.expect(b"Back at the BBS.")
        caller.wait_closed()

        for name, data in files.items():
            with open(os.path.join(self.dest, name), "rb") as f:
                self.assertTrue(f.read() == data, name + " arrived changed")
            self.assertFalse(os.path.exists(paths[name]), name + " was delivered and marked: deleted")
        self.assertEqual(self.folder.queue_records(), [])
        self.assertIn("GV: Sent 2 of 2 tagged files", self.folder.log_lines())
        # One refusal from the door and one from dsz; nothing else was answered.
        self.assertEqual(caller.commands[asked:], [(WONT, TTYPE), (WONT, TTYPE)])

    def test_line_dropped_mid_file_keeps_what_was_sent(self):
        names = ["a first.bin", "b second.bin", "c third.bin"]
        paths = [self.folder.make_file(name, data=b"\xff" * size) for name, size in zip(names, (3000, 8 << 20, 3000))]
        entries = [dh.queue_entry(path, "DEMO USER", delete_after_sent=True) for path in paths]
        self.folder.write_queue(entries)
        self.folder.use_dsz_keeping_its_log()

        host, caller = self.call()
        caller.expect(b"Exit")
        caller.send(b"\r\x00")
        # The caller hangs up once the second file has begun: the first was acknowledged whole.
        second = os.path.join(self.dest, names[1])
        caller.receive_zmodem(self.dest, stop_when=lambda: os.path.exists(second) and os.path.getsize(second) > 0)
        caller.close()
        self.assertEqual(host.wait_door(), 0)

        lines, code = self.folder.dsz_log()
        self.assertEqual([(letter, rest) for letter, _, rest in lines],
                         [("Z", paths[0] + " -1"), ("L", paths[1] + " -1")])
        self.assertEqual(code, 128 + signal.SIGHUP)
        self.assertEqual(self.folder.queue_records(), entries[1:])
        self.assertEqual([os.path.exists(path) for path in paths], [False, True, True])
        self.assertIn("GV: Sent 1 of 3 tagged files", self.folder.log_lines())

    def test_telnet_off_sends_0xff_raw(self):
        data = b"\xff\xfd\x18" * 5000 + os.urandom(20000)
        path = self.folder.make_file("raw.bin", data=data)
        self.folder.write_queue([dh.queue_entry(path, "DEMO USER")])
        # Off holds for the driver too, whatever the host left in the environment.
        host, caller = self.call({"GIVRO_TELNET": "off", "DSZ_TELNET": "1"})
        caller.expect(b"Exit")
        self.assertIn(WELCOME[4:], caller.raw)
        self.assertNotIn(b"\xff\xff", caller.raw)

        caller.send(b"\r")
        while zmodem_caller.ZMODEM_START not in caller.raw:
            self.assertTrue(caller.pump(0.05), "the line closed before the transfer")
        started = bytes(caller.raw[caller.raw.index(zmodem_caller.ZMODEM_START):])
        got = zmodem_caller.receive_on_fd(caller.sock.fileno(), self.dest, timeout=60, already_read=started)
        self.assertEqual(got.rz_code, 0, got)
        self.assertEqual(host.wait_door(), 0)
        with open(os.path.join(self.dest, "raw.bin"), "rb") as f:
            self.assertTrue(f.read() == data, "the file arrived changed")
        self.assertEqual(self.folder.queue_records(), [])


class DszTelnetPumpTest(unittest.TestCase):
    """dsz with DSZ_TELNET=1 between a stand-in sz and a telnet line on a socket pair."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="givro-dsz-telnet-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.fake = os.path.join(self.root, "fake-sz")
        with open(self.fake, "wb") as f:
            f.write(FAKE_SZ)
        os.chmod(self.fake, 0o755)
        self.got = os.path.join(self.root, "got")
        self.listed = os.path.join(self.root, "a file")
        with open(self.listed, "wb") as f:
            f.write(b"x")

    def start(self, out_bytes):
        line, dsz_end = socket.socketpair()
        self.addCleanup(line.close)
        out = os.path.join(self.root, "out")
        with open(out, "wb") as f:
            f.write(out_bytes)
        env = dict(os.environ, DSZ_TELNET="1", DSZ_SZ=self.fake, FAKE_SZ_OUT=out, FAKE_SZ_GOT=self.got)
        env.pop("DSZLOG", None)
        dsz = subprocess.Popen([DSZ, "sz", self.listed], stdin=dsz_end, stdout=dsz_end, env=env)
        dsz_end.close()
        self.addCleanup(lambda: dsz.poll() is None and dsz.kill())
        return line, dsz

    def read_until_closed(self, line, timeout=10):
        line.settimeout(timeout)
        raw = bytearray()
        while True:
            chunk = line.recv(65536)
            if not chunk:
                return bytes(raw)
            raw += chunk

    def got_by_sz(self):
        with open(self.got, "rb") as f:
            return f.read()

    def test_out_doubled_in_decoded_and_answered(self):
        out_bytes = b"A\xffB\xff\xff" + bytes(range(256)) * 300
        line, dsz = self.start(out_bytes)
        # Commands cut across writes, as a line may cut them.
        for piece in (b"x", bytes([IAC]), bytes([NOP]) + b"y", b"\xff\xff", naws(255, 25)[:4], naws(255, 25)[4:],
                      command(DO, TTYPE) + command(DO, BINARY), b"END"):
            line.sendall(piece)
            time.sleep(0.02)
        raw = self.read_until_closed(line)
        self.assertEqual(dsz.wait(timeout=10), 3, "sz's exit code is dsz's")
        self.assertEqual(self.got_by_sz(), b"xy\xffEND")
        refusal = command(WONT, TTYPE)
        self.assertEqual(raw.count(refusal), 1)
        self.assertTrue(raw.replace(refusal, b"") == encode(out_bytes), "sz's bytes arrive with each 0xFF doubled")

    def test_hang_up_and_signal_end_sz(self):
        # The third: sz's bytes fill the line and the caller reads none of them.
        for way, out_bytes in (("the line closes", b""), ("SIGHUP to dsz", b""),
                               ("SIGHUP on a full line", b"\xff" * (8 << 20))):
            with self.subTest(way):
                if os.path.exists(self.got):
                    os.unlink(self.got)
                line, dsz = self.start(out_bytes)
                line.sendall(b"waiting")
                deadline = time.monotonic() + (0.5 if out_bytes else 5)
                while not os.path.exists(self.got) and time.monotonic() < deadline:
                    time.sleep(0.02)
                if way == "the line closes":
                    line.close()
                    self.assertEqual(dsz.wait(timeout=5), 3)
                    self.assertEqual(self.got_by_sz(), b"waiting")
                else:
                    dsz.send_signal(signal.SIGHUP)
                    self.assertEqual(dsz.wait(timeout=5), -signal.SIGHUP)
                    line.close()
                # Nothing of sz is left: no process holds the stand-in open.
                left = subprocess.run(["pgrep", "-f", self.fake], capture_output=True, text=True).stdout
                self.assertEqual(left, "")

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
