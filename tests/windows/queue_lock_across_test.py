#!/usr/bin/env python3
"""The queue's lock across the two systems: a Linux program's fcntl lock on GIVRO.LCK and
a Windows program's LockFileEx range under wine exclude each other, both ways, and shared
locks share.  Usage: queue_lock_across_test.py LOCK_PROBE_EXE"""
import fcntl
import os
import subprocess
import sys
import tempfile
import time
import unittest

PROBE = sys.argv.pop(1) if len(sys.argv) > 1 else None


def wine_path(path):
    # wine's drive Z: is the Linux root.
    return "Z:" + path.replace("/", "\\")


class QueueLockAcross(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="givro-lock-")
        self.lock_path = os.path.join(self.folder, "GIVRO.LCK")
        self.fd = os.open(self.lock_path, os.O_RDWR | os.O_CREAT, 0o664)

    def tearDown(self):
        os.close(self.fd)
        for name in os.listdir(self.folder):
            os.unlink(os.path.join(self.folder, name))
        os.rmdir(self.folder)

    def probe(self, kind, hold_ms=0):
        return subprocess.Popen(["wine", PROBE, wine_path(self.folder), kind, str(hold_ms)],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True)

    def probe_says(self, kind):
        process = self.probe(kind)
        out, _ = process.communicate(timeout=60)
        return out.strip()

    def linux_lock(self, kind):
        """True when this Linux process got the whole-file lock without waiting."""
        try:
            fcntl.lockf(self.fd, kind | fcntl.LOCK_NB)
            return True
        except OSError:
            return False

    def test_a_linux_lock_keeps_the_windows_program_out(self):
        self.assertTrue(self.linux_lock(fcntl.LOCK_EX))
        self.assertEqual(self.probe_says("exclusive"), "busy")
        self.assertEqual(self.probe_says("shared"), "busy")
        fcntl.lockf(self.fd, fcntl.LOCK_UN)
        self.assertEqual(self.probe_says("exclusive"), "held")

    def test_a_windows_lock_keeps_the_linux_program_out(self):
        process = self.probe("exclusive", hold_ms=4000)
        self.assertEqual(process.stdout.readline().strip(), "held")
        self.assertFalse(self.linux_lock(fcntl.LOCK_SH))
        self.assertFalse(self.linux_lock(fcntl.LOCK_EX))
        process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0)
        # Released when the Windows program ends (give wine's server a moment).
        deadline = time.monotonic() + 10
        while not self.linux_lock(fcntl.LOCK_EX) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(self.linux_lock(fcntl.LOCK_EX))

    def test_shared_locks_share_across_the_two(self):
        self.assertTrue(self.linux_lock(fcntl.LOCK_SH))
        self.assertEqual(self.probe_says("shared"), "held")
        self.assertEqual(self.probe_says("exclusive"), "busy")
        process = self.probe("shared", hold_ms=3000)
        self.assertEqual(process.stdout.readline().strip(), "held")
        fcntl.lockf(self.fd, fcntl.LOCK_UN)
        self.assertTrue(self.linux_lock(fcntl.LOCK_SH))
        self.assertFalse(self.linux_lock(fcntl.LOCK_EX))
        process.communicate(timeout=60)


if __name__ == "__main__":
    unittest.main()
