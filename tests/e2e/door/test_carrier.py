import os
import threading
import time
import unittest

from door_harness import MENU_DOWNLOAD, MENU_TAG, DoorTestCase, queue_entry


class CarrierTest(DoorTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.configure()
        self.entries = self.queue_files(["A.ZIP", "B.ZIP"], delete_after_sent=True) + [
            queue_entry("/x/OTHER.ZIP", "SOMEONE")]
        self.door.write_queue(self.entries)
        self.before = self.door.read("GIVRO.DAT")

    def test_hang_up_at_the_menu_or_while_tagging_leaves_the_queue_alone(self):
        for where in ("menu", "tagging"):
            with self.subTest(where):
                self.door.write("GIVRO.LOG", b"")
                door = self.start()
                door.wait_menu()
                if where == "tagging":
                    door.choose(MENU_TAG)
                    door.expect("Arrow Keys")
                door.close_caller()
                self.assertEqual(self.door.log_lines(), ["GV: Givro v1.0", "Carrier lost."])
                self.assertEqual(self.door.read("GIVRO.DAT"), self.before)
                self.assertTrue(os.path.exists(self.door.file("files/A.ZIP")))

    def test_hang_up_during_the_transfer_still_cleans_up_and_is_logged(self):
        door = self.start(extra_env={"DSZ_HOLD": "1"})
        door.wait_menu()
        door.choose(MENU_DOWNLOAD)
        deadline = time.time() + 10
        while not self.door.exists("dsz-started") and time.time() < deadline:
            time.sleep(0.05)
        self.assertTrue(self.door.exists("dsz-started"))
        # Should the hang-up not end the driver, it is let go shortly after.
        threading.Timer(1.0, lambda: self.door.write("dsz-go", b"")).start()
        door.close_caller()
        # The driver's end is waited for and the clean-up runs all the same; the hang-up
        # shows in the log after it.
        self.assertEqual(self.door.queue_records(), self.entries[2:])
        self.assertFalse(os.path.exists(self.door.file("files/A.ZIP")))
        self.assertEqual(self.door.log_lines()[-1], "Carrier lost.")
        self.assertFalse(self.door.exists("FILES.LST"))
        self.assertFalse(self.door.exists("GIVRODAT.TMP"))

if __name__ == "__main__":
    unittest.main()
