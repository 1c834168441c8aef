#!/usr/bin/env python3
"""dsz's own ZMODEM sender on the lines a BBS really has, with lrzsz's rz as the caller:
a modem's pace with a serial port's small buffer, a host's signal on such a line, a
receiver that echoes or answers twice, and what the log says each time."""

import os
import random
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import zmodem_caller  # noqa: E402

DSZ = os.environ.get("GIVRO_DSZ", "dsz")
# A serial port's transmit buffer, about: what a line holds once dsz has written to it.
PORT_BUFFER = 4096
CANCEL = b"\x18" * 5


class ModemLine:
    """A line of a modem's speed between dsz (sender_end) and the caller's rz (caller_end).

    dsz's bytes wait in a small socket buffer, as in a serial port's, and cross at
    bytes_per_second; rz's answers cross at once. damage_at holds offsets of dsz's stream
    whose byte is changed on the way; echo sends dsz's bytes back to dsz too, as a
    caller's terminal with echo on; deaf_for drops what dsz sends in its first seconds, as
    a caller who starts the receiver late. crossed holds (time, offset) of what reached
    the caller, and cancel_seen when the caller was sent five CANs in a row."""

    def __init__(self, bytes_per_second, damage_at=(), echo=False, deaf_for=0.0):
        self.sender_end, self._near = socket.socketpair()
        self.caller_end, self._far = socket.socketpair()
        self.sender_end.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, PORT_BUFFER)
        self._near.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, PORT_BUFFER)
        self.rate = bytes_per_second
        self.damage_at = set(damage_at)
        self.echo = echo
        self.deaf_until = time.monotonic() + deaf_for
        self.carried = 0
        self.cancel_seen = None
        self.closed_at = None
        self._tail = b""
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def hand_over(self):
        self.sender_end.close()

    def close(self):
        self._stop.set()
        self._thread.join(timeout=10)
        for end in (self._near, self._far, self.caller_end):
            end.close()

    def _forward(self, data):
        if time.monotonic() < self.deaf_until:
            return
        out = bytearray(data)
        for i in range(len(out)):
            if self.carried + i in self.damage_at:
                out[i] ^= 0x55
        seen = self._tail + bytes(out)
        if self.cancel_seen is None and CANCEL in seen:
            self.cancel_seen = time.monotonic()
        self._tail = seen[-len(CANCEL):]
        self.carried += len(out)
        self._far.sendall(bytes(out))
        if self.echo:
            self._near.sendall(data)

    def _run(self):
        credit, last = 0.0, time.monotonic()
        try:
            while not self._stop.is_set():
                readable, _, _ = select.select([self._near, self._far], [], [], 0.01)
                now = time.monotonic()
                credit = min(credit + (now - last) * self.rate, max(1.0, self.rate / 50))
                last = now
                if self._far in readable:
                    data = self._far.recv(65536)
                    if not data:
                        break
                    self._near.sendall(data)
                if self._near in readable and credit >= 1:
                    data = self._near.recv(int(credit))
                    if not data:
                        break
                    credit -= len(data)
                    self._forward(data)
        except OSError:
            pass
        finally:
            self.closed_at = time.monotonic()
            self._far.close()


def run_dsz(test, files, line, speed=None, rz_options=(), timeout=120, start_rz_after=0.0, stop_after=None):
    """dsz sends files (name: bytes) on line to rz; (Received, log lines, dsz's messages,
    the caller's folder as name: bytes). stop_after: seconds after which dsz gets SIGTERM."""
    root = tempfile.mkdtemp(prefix="givro-slow-line-")
    test.addCleanup(shutil.rmtree, root, True)
    src, dest = os.path.join(root, "files"), os.path.join(root, "caller")
    os.mkdir(src)
    os.mkdir(dest)
    paths = []
    for name, data in files.items():
        paths.append(os.path.join(src, name))
        with open(paths[-1], "wb") as f:
            f.write(data)
    log, messages = os.path.join(root, "DSZLOG.TXT"), os.path.join(root, "dsz.messages")
    env = {k: v for k, v in os.environ.items() if not k.startswith("DSZ")}
    env.update(DSZLOG=log, DSZ_STDERR=messages)
    argv = [DSZ, "port", "1"] + (["speed", str(speed)] if speed else []) + ["sz"] + paths
    dsz = subprocess.Popen(argv, stdin=line.sender_end, stdout=line.sender_end, env=env, close_fds=True)
    line.hand_over()
    test.addCleanup(line.close)
    test.addCleanup(lambda: dsz.poll() is None and dsz.kill())
    if stop_after is not None:
        timer = threading.Timer(stop_after, lambda: dsz.poll() is None and dsz.send_signal(signal.SIGTERM))
        timer.start()
        test.addCleanup(timer.cancel)
    time.sleep(start_rz_after)

    def caller_gives_up():
        # Once dsz has gone and the line is closed, nothing more can come.
        return line.closed_at is not None and time.monotonic() - line.closed_at > 3

    got = zmodem_caller.receive_on_fd(line.caller_end.fileno(), dest, timeout=timeout, stop_when=caller_gives_up,
                                      rz_options=list(rz_options))
    got.sender_code = dsz.wait(timeout=timeout)
    logged = []
    if os.path.exists(log):
        with open(log, "rb") as f:
            for entry in f.read().split(b"\r\n")[:-1]:
                words = entry.split()
                logged.append((words[0].decode(), int(words[1]), os.fsdecode(b" ".join(words[10:-1]))))
    said = open(messages, "rb").read().decode("utf-8", "replace") if os.path.exists(messages) else ""
    received = {}
    for name in os.listdir(dest):
        if not name.startswith(".rz"):
            with open(os.path.join(dest, name), "rb") as f:
                received[name] = f.read()
    return got, [(letter, size, os.path.basename(path)) for letter, size, path in logged], said, received


class SlowLineTest(unittest.TestCase):
    def test_host_stop_on_a_slow_line_cancels_the_caller_at_once(self):
        # 38,400 bps, the door's command line (no speed): what dsz had queued for the line is
        # given up, so the cancel sequence comes next, behind the port's buffer only.
        data = random.Random(1).randbytes(300 * 1024)
        line = ModemLine(4800)
        stop_after = 3.0
        started = time.monotonic()
        got, logged, said, received = run_dsz(self, {"GAME.ZIP": data}, line, stop_after=stop_after, timeout=60)
        context = f"{got}; dsz said: {said}"
        self.assertEqual(got.sender_code, -signal.SIGTERM, context)
        self.assertIsNotNone(line.cancel_seen, "the caller was never told to cancel")
        self.assertLess(line.cancel_seen - started - stop_after, 2 * PORT_BUFFER / 4800 + 1, context)
        self.assertEqual(got.rz_code, 128, "rz ends as cancelled: " + context)
        [(letter, size, name)] = logged
        self.assertEqual((letter, name), ("E", "GAME.ZIP"))
        self.assertLessEqual(size, line.carried)
        self.assertEqual(received, {}, "rz drops a file cancelled part way")

    def test_going_back_on_a_slow_line_resends_little(self):
        # The door's command line again: dsz learns the line's pace from what it takes, so
        # that when a byte is damaged only the port's buffer and a moment's data are on their
        # way for rz to read through, not a fast line's outbox.
        data = random.Random(2).randbytes(48 * 1024)
        line = ModemLine(4800, damage_at=[16 * 1024])
        got, logged, said, received = run_dsz(self, {"GAME.ZIP": data}, line, timeout=60)
        context = f"{got}; dsz said: {said}"
        self.assertEqual((got.sender_code, got.rz_code), (0, 0), context)
        self.assertEqual(received, {"GAME.ZIP": data})
        [(letter, size, name)] = logged
        self.assertEqual((letter, size), ("Z", len(data)))
        # Headers and escapes cost about 4 %; going back, the buffer and what was in flight.
        self.assertLess(line.carried, len(data) * 1.05 + 4 * PORT_BUFFER, context)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
