#!/usr/bin/env python3
"""The door on a connection it makes itself (--connect HOST:PORT), as a host that bridges
the caller's line waits for it: the test listens on the loopback and plays the host and
the caller at once, with rz receiving behind it."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import door_harness as dh  # noqa: E402
import zmodem_caller  # noqa: E402

DSZ = os.environ.get("GIVRO_DSZ", "dsz")
WELCOME = b"\x1b[2JWelcome \xff to the BBS\xff\r\n"


def loopback_v6():
    try:
        with socket.socket(socket.AF_INET6) as s:
            s.bind(("::1", 0))
        return True
    except OSError:
        return False


class Bridge:
    """The host's port for the door, and the caller's line once the door has connected."""

    def __init__(self, family=socket.AF_INET):
        self.listener = socket.socket(family, socket.SOCK_STREAM)
        self.listener.bind(("::1" if family == socket.AF_INET6 else "127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.settimeout(10)
        self.port = self.listener.getsockname()[1]
        self.conn = None
        self.raw = bytearray()

    def accept(self):
        self.conn, _ = self.listener.accept()
        return self.conn

    def expect(self, pattern, timeout=10):
        deadline = time.monotonic() + timeout
        self.conn.settimeout(0.1)
        while pattern not in self.raw:
            if time.monotonic() > deadline:
                raise AssertionError(f"no {pattern!r} from the door; last bytes {bytes(self.raw[-200:])!r}")
            try:
                data = self.conn.recv(65536)
            except socket.timeout:
                continue
            if not data:
                raise AssertionError(f"the door closed the line before {pattern!r}")
            self.raw += data
        return self.raw.index(pattern)

    def send(self, data, pause=0.1):
        self.conn.sendall(data)
        time.sleep(pause)

    def closed_by_door(self, timeout=10):
        self.conn.settimeout(timeout)
        try:
            while True:
                data = self.conn.recv(65536)
                if not data:
                    return True
                self.raw += data
        except (socket.timeout, ConnectionError):
            return False

    def close(self):
        if self.conn is not None:
            self.conn.close()
        self.listener.close()


class ConnectLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = dh.DoorFolder()
        self.addCleanup(self.folder.cleanup)
        self.folder.use_linked_dsz(DSZ, ansi_path=self.folder.write("WELCOME.ANS", WELCOME))
        # As ENiGMA½ writes it for a socket door: a telnet line with no handle.
        self.drop = self.folder.write_drop(name="Terry Tester", handle="tester", speed=115200,
                                           comm_type=2, descriptor=-1)
        self.doors = []

    def tearDown(self):
        for door in self.doors:
            if door.poll() is None:
                door.kill()
                door.wait()

    def start(self, args, extra_env=None, pass_fds=()):
        env = dict(os.environ)
        for name in ("GIVRO_TELNET", "DSZ_TELNET", "DSZ_ESCAPE", "DSZLOG"):
            env.pop(name, None)
        env.update({"GIVRO_SYSLOG": self.folder.file("GIVRO.LOG"), "GIVRO_LOGSTYLE": "short"})
        env.update(extra_env or {})
        self.out = self.folder.file("door.out")
        self.err = self.folder.file("door.err")
        with open(self.out, "wb") as out, open(self.err, "wb") as err:
            door = subprocess.Popen([self.folder.file("givro")] + args, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=err, cwd=self.folder.path, env=env, pass_fds=pass_fds)
        self.doors.append(door)
        return door

    def test_screen_exit_and_hang_up_on_the_connection(self):
        self.folder.queue_files({"A.ZIP": b"a"}, "TERRY TESTER")
        queued = self.folder.read("GIVRO.DAT")
        v6 = loopback_v6()
        # way, the address family, the option before or after the others, GIVRO_TELNET, and
        # the drop file's speed (0 would be a local call: a connection makes it remote)
        cases = [("Exit", socket.AF_INET, "after", None, 115200),
                 ("hang-up", socket.AF_INET6 if v6 else socket.AF_INET, "before", "on", 0)]
        for way, family, where, telnet, speed in cases:
            with self.subTest(way):
                self.folder.write("GIVRO.LOG", b"")
                bridge = Bridge(family)
                self.addCleanup(bridge.close)
                host = "[::1]" if family == socket.AF_INET6 else "127.0.0.1"
                connect = ["--connect", f"{host}:{bridge.port}"]
                # A socket the drop file names is not the line when --connect is given.
                decoy, decoy_door_end = socket.socketpair()
                self.addCleanup(decoy.close)
                self.folder.write_drop(name="Terry Tester", handle="tester", speed=speed, comm_type=2,
                                       descriptor=decoy_door_end.fileno())
                words = ["1", self.drop]
                door = self.start(connect + words if where == "before" else words + connect,
                                  {"GIVRO_TELNET": telnet} if telnet else None, pass_fds=[decoy_door_end.fileno()])
                decoy_door_end.close()
                bridge.accept()
                menu = bridge.expect(b"Exit")
                if telnet == "on":
                    self.assertIn(WELCOME[4:].replace(b"\xff", b"\xff\xff"), bridge.raw[:menu])
                else:
                    # Telnet is off there under auto: 0xFF goes raw, no negotiation comes.
                    self.assertIn(WELCOME[4:], bridge.raw[:menu])
                    self.assertNotIn(b"\xff\xff", bridge.raw)
                if way == "Exit":
                    bridge.send(dh.RIGHT * 3 + dh.ENTER)
                    self.assertTrue(bridge.closed_by_door())
                    self.assertEqual(self.folder.log_lines(), ["GV: Givro v1.0"])
                else:
                    bridge.conn.close()
                    bridge.conn = None
                    self.assertEqual(door.wait(timeout=10), 0)
                    self.assertEqual(self.folder.log_lines(), ["GV: Givro v1.0", "Carrier lost."])
                self.assertEqual(door.wait(timeout=10), 0)
                decoy.settimeout(5)
                self.assertEqual(decoy.recv(1), b"", "nothing went to the drop file's socket")
                with open(self.out, "rb") as f:
                    self.assertEqual(f.read(), b"", "standard output is not the caller's line")
                self.assertEqual(self.folder.read("GIVRO.DAT"), queued)

    def test_download_with_plain_rz(self):
        files = {"ones.bin": b"\xff" * 50000 + b"\xff\x00\r\n\x18\x11\x13" * 2000,
                 "random.bin": os.urandom(300 * 1024)}
        paths = self.folder.queue_files(files, "TERRY TESTER")
        bridge = Bridge()
        self.addCleanup(bridge.close)
        # A name, which may stand for ::1 before 127.0.0.1: each of its addresses is tried.
        self.start(["1", self.drop, "--connect", f"localhost:{bridge.port}"])
        bridge.accept()
        bridge.expect(b"Exit")
        bridge.send(dh.ENTER)
        start = bridge.expect(zmodem_caller.ZMODEM_START, timeout=15)
        dest = tempfile.mkdtemp(prefix="givro-caller-")
        self.addCleanup(shutil.rmtree, dest, True)
        got = zmodem_caller.receive_on_fd(bridge.conn.fileno(), dest, timeout=60, already_read=bytes(bridge.raw[start:]))
        self.assertEqual(got.rz_code, 0, got)
        self.assertEqual(self.doors[0].wait(timeout=15), 0)
        for name, data in files.items():
            with open(os.path.join(dest, name), "rb") as f:
                self.assertTrue(f.read() == data, name + " arrived changed")
            self.assertFalse(os.path.exists(paths[name]), name + " was delivered and marked: deleted")
        self.assertEqual(self.folder.queue_records(), [])
        self.assertIn("GV: Sent 2 of 2 tagged files", self.folder.log_lines())

    def test_a_host_that_cannot_be_reached_ends_the_call_with_its_reason(self):
        self.folder.queue_files({"A.ZIP": b"a"}, "TERRY TESTER")
        with socket.socket() as closed:
            closed.bind(("127.0.0.1", 0))
            refused = f"127.0.0.1:{closed.getsockname()[1]}"
        for address, reason in ((refused, "Connection refused"),
                                ("127.0.0.1:-1", "the port is not a number from 1 to 65535"),
                                ("127.0.0.1", "not HOST:PORT")):
            with self.subTest(address):
                self.folder.write("GIVRO.LOG", b"")
                door = self.start(["1", self.drop, "--connect", address])
                self.assertEqual(door.wait(timeout=20), 1)
                with open(self.err, "rb") as f:
                    self.assertEqual(f.read().decode(), f"givro: cannot connect to {address} (--connect): {reason}\n")
                self.assertEqual(self.folder.log_lines(), [f"Cannot connect to {address} (--connect): {reason}"])
        for args in (["1", self.drop, "--connect"], ["--connect", refused, "1", "--connect", refused]):
            with self.subTest(args):
                self.assertEqual(self.start(args).wait(timeout=10), 2)
                with open(self.err, "rb") as f:
                    self.assertTrue(f.read().startswith(b"givro: --connect takes one HOST:PORT\n\nUsage: givro"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
