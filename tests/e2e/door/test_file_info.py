import os
import unittest

import pexpect

from door_harness import MENU_EXIT, MENU_INFO, RIGHT, DoorTestCase, find_text, queue_entry


class FileInfoTest(DoorTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.configure()

    def show_info(self, door):
        door.wait_menu()
        door.choose(MENU_INFO)
        door.expect("PRESS ANY KEY")

    def test_count_size_and_minutes_at_the_connect_speed(self):
        sizes = {"A.ZIP": 400_000, "B.ZIP": 300_000, "C.ZIP": 300_000}
        entries = [queue_entry(self.door.make_file(n, s), "DEMO USER") for n, s in sizes.items()]
        self.door.write_queue(entries)
        for speed, minutes in [(14400, "9"), (2400, "55")]:
            with self.subTest(speed=speed):
                self.door.write_drop(speed=speed)
                door = self.start()
                self.show_info(door)
                self.assertTrue(find_text(door.received, "FILE INFORMATION"))
                self.assertTrue(find_text(door.received, "Files for you: ", "3"))
                self.assertTrue(find_text(door.received, "Total size: ", "1000000", " ", "bytes."))
                self.assertTrue(find_text(door.received, "Est. Download time: ", minutes, " minutes."))
                # An extended key ends the panel; its scan code is ignored by the menu bar,
                # which starts again on Download.
                door.send(RIGHT)
                door.wait_menu()
                door.choose(MENU_EXIT)
                self.assertEqual(door.wait_end(), 0)

    def test_enter_as_a_telnet_client_sends_it_opens_the_panel_and_leaves_it_open(self):
        self.door.write_queue([queue_entry(self.door.make_file("A.ZIP"), "DEMO USER")])
        for enter in (b"\r\n", b"\r\x00"):
            with self.subTest(enter=enter):
                door = self.start()
                door.wait_menu()
                door.send(RIGHT * 2 + enter, pause=0.5)
                door.expect("PRESS ANY KEY")
                with self.assertRaises(pexpect.TIMEOUT, msg="the LF or NUL closed the panel"):
                    door.expect("Exit", timeout=0.6)
                door.send(b"x")
                door.wait_menu()
                door.choose(MENU_EXIT)
                self.assertEqual(door.wait_end(), 0)

    def test_files_that_cannot_be_measured_are_counted_and_logged_and_nothing_hangs(self):
        big = self.door.make_file("BIG.ISO", 5 * 1024 ** 3)  # sparse, past 32 bits
        fifo = self.door.file("files/PIPE")
        os.mkfifo(fifo)
        entries = [queue_entry(big, "DEMO USER"), queue_entry(fifo, "DEMO USER"),
                   queue_entry(self.door.file("files"), "DEMO USER"),
                   queue_entry("/srv/missing/GONE.ZIP", "DEMO USER")]
        self.door.write_queue(entries)
        door = self.start()
        door.wait_menu()
        for _ in range(2):
            door.choose(MENU_INFO)
            door.expect("PRESS ANY KEY")
            door.send(b" ")
            door.wait_menu()
        door.choose(MENU_EXIT)
        self.assertEqual(door.wait_end(), 0)
        self.assertTrue(find_text(door.received, "Files for you: ", "4"))
        self.assertTrue(find_text(door.received, "Total size: ", str(5 * 1024 ** 3), " ", "bytes."))
        self.assertTrue(find_text(door.received, "Est. Download time: ", str(5 * 1024 ** 3 * 8 // 14400 // 60)))
        self.assertEqual(self.door.log_lines(), ["GV: Givro v1.0"] + ["GV: Error getting filesize"] * 6)


if __name__ == "__main__":
    unittest.main()
