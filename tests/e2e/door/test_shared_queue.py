"""The door on a queue other programs use too: the queue's lock, names that would break the
driver's file list, and the call's own files on every way out."""
import fcntl
import glob
import os
import unittest

from door_harness import MENU_DOWNLOAD, DoorTestCase, find_text, queue_entry


class SharedQueueTest(DoorTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.configure()

    def hold_lock(self, kind=fcntl.LOCK_EX):
        """The queue's lock as another program holds it, until the test ends."""
        fd = os.open(self.door.file("GIVRO.LCK"), os.O_RDWR | os.O_CREAT, 0o664)
        fcntl.lockf(fd, kind)
        self.addCleanup(os.close, fd)

    def call_files(self):
        return glob.glob(self.door.file("FILES*.LST")) + glob.glob(self.door.file("DSZLOG*"))

    def test_a_control_character_in_a_name_keeps_the_entry_out_of_the_list(self):
        good = self.queue_files(["GOOD.ZIP"])
        bad = queue_entry("/srv/files/TWO\r\nLINES.ZIP", "DEMO USER")
        self.door.write_queue([bad] + good)
        door = self.start()
        door.wait_menu()
        door.choose(MENU_DOWNLOAD)
        self.assertEqual(door.wait_end(), 0)
        self.assertEqual(self.door.read("dsz-list.txt").decode().split("\r\n"), [self.door.file("files/GOOD.ZIP"), ""])
        self.assertEqual(self.door.queue_records(), [bad])
        log = self.door.log_lines()
        self.assertEqual(log.count("GV: Not offered, control character in file name: /srv/files/TWO^M^JLINES.ZIP"), 1, log)

    def test_a_queue_held_by_another_program(self):
        entries = self.queue_files(["A.ZIP"], delete_after_sent=True)
        self.door.write_queue(entries)
        wait = {"GIVRO_LOCK_WAIT": "0.5"}

        # At start-up nothing is read from a queue another program is changing.
        with self.subTest("start-up"):
            fd = os.open(self.door.file("GIVRO.LCK"), os.O_RDWR | os.O_CREAT, 0o664)
            fcntl.lockf(fd, fcntl.LOCK_EX)
            door = self.start(extra_env=wait)
            self.assertEqual(door.wait_end(), 0)
            os.close(fd)
            self.assertTrue(find_text(door.received, "Data file in use, try again later!"))
            self.assertIn("GV: Data file in use, gave up waiting", self.door.log_lines())

        # At the clean-up the entries stay, better offered again than lost.
        with self.subTest("clean-up"):
            door = self.start(extra_env=wait)
            door.wait_menu()
            self.hold_lock()
            door.choose(MENU_DOWNLOAD)
            self.assertEqual(door.wait_end(), 0)
            self.assertIn("GV: Data file in use, gave up waiting; the queue stays as it is", self.door.log_lines())
            self.assertEqual(self.door.queue_records(), entries)
            self.assertTrue(os.path.exists(self.door.file("files/A.ZIP")))
            self.assertEqual(self.call_files(), [])

    def test_readers_share_the_lock(self):
        self.door.write_queue(self.queue_files(["A.ZIP"]))
        self.hold_lock(fcntl.LOCK_SH)
        door = self.start(extra_env={"GIVRO_LOCK_WAIT": "0.5"})
        door.wait_menu()
        door.choose(4)  # Exit
        self.assertEqual(door.wait_end(), 0)

    def test_a_hang_up_in_the_two_second_wait_takes_the_list_with_it(self):
        entries = self.queue_files(["A.ZIP"])
        self.door.write_queue(entries)
        door = self.start()
        door.wait_menu()
        door.choose(MENU_DOWNLOAD)
        door.expect("(2 sec wait)")
        self.assertEqual(len(glob.glob(self.door.file("FILES1-*.LST"))), 1)
        door.close_caller()
        self.assertEqual(self.call_files(), [])
        self.assertFalse(self.door.exists("dsz-args.txt"), "the driver never ran")
        self.assertEqual(self.door.queue_records(), entries)


if __name__ == "__main__":
    unittest.main()
