#!/usr/bin/env python3
"""dsz.exe under wine as a Windows host runs it: on the caller's socket, inherited from
the host stand-in, with real rz receiving on the Linux side of the TCP line.

    test_dsz_windows.py HOST_STANDIN_EXE DSZ_EXE

The wine session is the caller's (WINEPREFIX set, wine_session started)."""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "support"))
import telnet_line  # noqa: E402
import zmodem_caller  # noqa: E402
import wine_lines  # noqa: E402
from wine_lines import windows_path  # noqa: E402

HOST, DSZ = sys.argv[1:3] if len(sys.argv) >= 3 else ("", "")
# status, bytes, speed, cps, errors, flows, block size, the path, the serial number
LOG_LINE = re.compile(r"^([A-Za-z]) +(\d+) +(\d+) bps +(\d+) cps +(\d+) errors +\d+ +\d+ (.*) (-?\d+)$")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def close_quietly(fd):
    try:
        os.close(fd)
    except OSError:
        pass


class DszWindowsTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="givro-dsz-win-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.src = os.path.join(self.root, "src")
        self.dest = os.path.join(self.root, "dest")
        os.mkdir(self.src)
        os.mkdir(self.dest)
        self.log = os.path.join(self.root, "DSZLOG.TXT")
        self.messages = os.path.join(self.root, "dsz.err")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("DSZ")}
        self.env.update({"WINEDEBUG": "-all", "DSZLOG": windows_path(self.log),
                         "DSZ_STDERR": windows_path(self.messages)})
        self.host = None

    def tearDown(self):
        if self.host is not None:
            if self.host.poll() is None:
                self.host.kill()
                self.host.wait()
            self.host.stdout.close()

    def make_files(self, files):
        for name, data in files.items():
            write(os.path.join(self.src, name), data)
        listed = [windows_path(os.path.join(self.src, name)) for name in files]
        lst = os.path.join(self.root, "FILES1.LST")
        write(lst, b"".join(p.encode() + b"\r\n" for p in listed))
        return listed, lst

    def start_host(self, lst, extra_env=None, where="0"):
        """The stand-in running dsz.exe on the caller's line: a socket on a free port, or the
        COM port Where. What the stand-in said when it was ready."""
        env = dict(self.env, **(extra_env or {}))
        self.host = subprocess.Popen(["wine", HOST, where, windows_path(self.root), "1", "--", DSZ, "port", "1",
                                      "speed", "115200", "handle", "%H", "sz", "@" + windows_path(lst)],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, env=env)
        return self.host.stdout.readline().decode()

    def start_socket_host(self, lst, extra_env=None):
        """The port the stand-in listens on."""
        line = self.start_host(lst, extra_env)
        self.assertTrue(line.startswith("listening on "), line)
        return int(line.split()[2])

    def log_lines(self):
        text = read(self.log).decode() if os.path.exists(self.log) else ""
        self.assertTrue(text == "" or text.endswith("\r\n"), repr(text))
        lines = [LOG_LINE.match(line) for line in text.split("\r\n") if line]
        self.assertTrue(all(lines), text)
        return [(m.group(1), int(m.group(2)), int(m.group(3)), m.group(6), m.group(7)) for m in lines]

    def test_files_arrive_whole_through_a_telnet_line(self):
        # 0xFF is telnet's IAC: a byte the line must carry doubled, both ways.
        files = {"EMPTY.TXT": b"", "FF.BIN": b"\xff" * 40000 + bytes(range(256)) * 64 + b"\xff\xff\x00\xff",
                 "BIG.BIN": os.urandom(5 << 20), "TWO WORDS.TXT": b"a name with a blank\r\n"}
        listed, lst = self.make_files(files)
        caller = telnet_line.TelnetCaller(self.start_socket_host(lst, {"DSZ_TELNET": "1"}))
        self.addCleanup(caller.close)
        got = caller.receive_zmodem(self.dest, timeout=60)
        self.assertEqual(self.host.wait(timeout=30), 0, read(self.messages) if os.path.exists(self.messages) else "")
        self.assertEqual(got.rz_code, 0, got.rz_messages)
        for name, data in files.items():
            self.assertEqual(read(os.path.join(self.dest, name)), data, name)
        self.assertEqual(self.log_lines(), [("Z", len(data), 115200, path, "-1")
                                            for (name, data), path in zip(files.items(), listed)])
        # The host asked for its modes before the door ran; the caller agreed to them.
        self.assertIn((telnet_line.WILL, telnet_line.BINARY), caller.commands)

    def test_a_caller_gone_mid_file_is_a_lost_line(self):
        listed, lst = self.make_files({"A.TXT": b"first\r\n", "BIG.BIN": os.urandom(40 << 20)})
        sock, started = self.start_raw_caller(lst)
        self.receive_part(sock, started, "BIG.BIN")
        sock.close()
        self.assertEqual(self.host.wait(timeout=30), 129)
        self.assertEqual([(s, p) for s, _, _, p, _ in self.log_lines()], [("Z", listed[0]), ("L", listed[1])])

    def start_raw_caller(self, lst):
        """A caller without telnet: the host's negotiation is read past, and nothing answers
        it. The socket and the line's first ZMODEM bytes."""
        sock = socket.create_connection(("127.0.0.1", self.start_socket_host(lst)), timeout=10)
        self.addCleanup(sock.close)
        seen = bytearray()
        while zmodem_caller.ZMODEM_START not in seen:
            chunk = sock.recv(4096)
            self.assertTrue(chunk, bytes(seen))
            seen += chunk
        return sock, bytes(seen[seen.index(zmodem_caller.ZMODEM_START):])

    def receive_part(self, sock, started, name, then=None):
        """rz receives until Name has a megabyte; then Then is done and rz goes on, or,
        without Then, rz is killed as by a caller who gives up."""
        partial = os.path.join(self.dest, name)
        arrived = []

        def stop_when():
            if not arrived and os.path.exists(partial) and os.path.getsize(partial) > 1 << 20:
                arrived.append(True)
                if then is not None:
                    then()
            return bool(arrived) and then is None
        return zmodem_caller.receive_on_fd(sock.fileno(), self.dest, timeout=60, already_read=started,
                                           stop_when=stop_when)

    def dsz_pid(self):
        """The Linux process wine runs dsz.exe in: its command line names this test's list."""
        pid = wine_lines.wine_process(os.path.basename(DSZ).encode(), os.path.basename(self.root).encode())
        if pid is None:
            self.fail("dsz.exe is not running")
        return pid

    def test_ctrl_c_cancels_the_transfer(self):
        # wine hands a SIGINT to the console's Ctrl+C handlers, as a Windows console gives it.
        listed, lst = self.make_files({"BIG.BIN": os.urandom(40 << 20)})
        sock, started = self.start_raw_caller(lst)
        got = self.receive_part(sock, started, "BIG.BIN", lambda: os.kill(self.dsz_pid(), signal.SIGINT))
        self.assertEqual(self.host.wait(timeout=30), 130)
        self.assertNotEqual(got.rz_code, 0)
        self.assertEqual([(s, p) for s, _, _, p, _ in self.log_lines()], [("E", listed[0])])
        self.assertIn(b"dsz: stopped by the host; the receiver was told to cancel", read(self.messages))

    def test_without_a_handle_standard_input_and_output_are_the_line(self):
        files = {"ONE.BIN": os.urandom(300000), "EMPTY.TXT": b""}
        listed, lst = self.make_files(files)
        got = zmodem_caller.receive_over_pipes(["wine", DSZ, "port", "1", "sz", "@" + windows_path(lst)], self.dest,
                                               env=self.env, timeout=60)
        self.assertEqual((got.sender_code, got.rz_code), (0, 0), got.rz_messages)
        for name, data in files.items():
            self.assertEqual(read(os.path.join(self.dest, name)), data, name)
        self.assertEqual([(s, p) for s, _, _, p, _ in self.log_lines()], [("Z", p) for p in listed])

    def com_port(self):
        name, caller = wine_lines.com_port(self)
        self.addCleanup(close_quietly, caller)
        return name, caller

    def test_a_com_port_handle_is_the_line(self):
        name, caller = self.com_port()
        files = {"FF.BIN": b"\xff\x00\x18\x11\x13" * 20000 + os.urandom(100000)}
        listed, lst = self.make_files(files)
        self.assertEqual(self.start_host(lst, where=name), f"opened {name}\n")
        self.assertTrue(read(os.path.join(self.root, "DOOR32.SYS")).startswith(b"1\r\n"))
        got = zmodem_caller.receive_on_fd(caller, self.dest, timeout=60)
        self.assertEqual((self.host.wait(timeout=30), got.rz_code), (0, 0), got.rz_messages)
        self.assertEqual(read(os.path.join(self.dest, "FF.BIN")), files["FF.BIN"])
        self.assertEqual([(s, p) for s, _, _, p, _ in self.log_lines()], [("Z", listed[0])])

    def test_a_com_port_that_hangs_up_is_a_lost_line(self):
        name, caller = self.com_port()
        listed, lst = self.make_files({"BIG.BIN": os.urandom(30 << 20)})
        self.assertEqual(self.start_host(lst, where=name), f"opened {name}\n")
        partial = os.path.join(self.dest, "BIG.BIN")
        zmodem_caller.receive_on_fd(caller, self.dest, timeout=60,
                                    stop_when=lambda: os.path.exists(partial) and os.path.getsize(partial) > 1 << 20)
        os.close(caller)
        self.assertEqual(self.host.wait(timeout=30), 129)
        self.assertEqual([(s, p) for s, _, _, p, _ in self.log_lines()], [("L", listed[0])])

    def test_sz_does_not_exist_on_windows(self):
        _, lst = self.make_files({"A.TXT": b"a"})
        done = subprocess.run(["wine", DSZ, "port", "1", "sz", "@" + windows_path(lst)], env=dict(self.env, DSZ_SZ="sz"),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        self.assertEqual(done.returncode, 126)
        self.assertIn(b"does not exist on Windows; unset DSZ_SZ", done.stderr)
        self.assertFalse(os.path.exists(self.log))


if __name__ == "__main__":
    if not os.path.exists(DSZ):
        print("dsz.exe is not built yet")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1])
