"""givro --notice at logon, over a pty: one line in the caller's terminal language and the
text colour when files wait, nothing at all when none, and the queue left alone."""

import os
import unittest

from door_harness import DoorTestCase, queue_entry

NOTICE = b"You have 2 file(s) waiting for you.\r\n"


class NoticeTest(DoorTestCase, unittest.TestCase):
    def notice(self, stderr_file=None):
        door = self.start(args=["--notice", "1", self.door.file("DOOR32.SYS")], stderr_file=stderr_file)
        self.assertEqual(door.wait_end(), 0)
        self.assertTrue(door.terminal_restored())
        return door.received

    def queue_for_caller(self):
        # One under the name, one under the handle; an empty path is never offered.
        entries = (self.queue_files(["A.ZIP"]) + self.queue_files(["B.ZIP"], user="demo") +
                   [queue_entry("", "DEMO USER"), queue_entry("/x/C.ZIP", "SOMEONE")])
        self.door.write_queue(entries)
        return self.door.read("GIVRO.DAT")

    def test_each_terminal_reads_one_line_from_a_known_colour_back_to_the_default(self):
        # Whatever colour the host's logon screens left: the whole attribute, then a reset.
        self.configure(text=(14, 1))
        before = self.queue_for_caller()
        for emulation, expected in ((1, b"\x1b[0;1;33;44m" + NOTICE + b"\x1b[0m"),
                                    (2, b"\x16\x01\x1e" + NOTICE + b"\x16\x01\x07"),
                                    (0, NOTICE)):
            with self.subTest(emulation=emulation):
                self.door.write_drop(emulation=emulation)
                self.assertEqual(self.notice(), expected)
        self.assertEqual(self.door.read("GIVRO.DAT"), before)
        self.assertEqual(self.door.log_lines(), [])

    def test_nothing_is_written_when_nothing_waits_or_the_files_are_missing(self):
        self.configure(text=(14, 1))
        self.door.write_queue([queue_entry("/x/C.ZIP", "SOMEONE")])
        self.assertEqual(self.notice(), b"")
        self.door.write("GIVRO.CFG", b"short")
        self.queue_for_caller()
        # The sysop, testing by hand, reads why on standard error; the caller sees nothing.
        errors = self.door.file("stderr.txt")
        self.assertEqual(self.notice(stderr_file=errors), b"")
        config = os.path.realpath(self.door.file("GIVRO.CFG"))
        why = f"cannot read {config}: the file ends before a whole record"
        self.assertEqual(self.door.log_lines(), ["GV: Couldn't read config file!", "GV: " + why])
        self.assertEqual(self.door.read("stderr.txt").decode(), "givro: " + why + "\n")


if __name__ == "__main__":
    unittest.main()
