import os
import random
import unittest

from door_harness import (ENTER, ESC, MENU_EXIT, MENU_TAG, RIGHT, SPACE, DoorTestCase,
                          find_text, queue_entry)


class BadInputTest(DoorTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.configure()
        self.entries = self.queue_files(["A.ZIP", "B.ZIP"]) + [queue_entry("/x/OTHER.ZIP", "SOMEONE")]
        self.door.write_queue(self.entries)
        self.before = self.door.read("GIVRO.DAT")

    def exit_and_check_queue(self, door):
        door.send(b"zz", pause=0.3)  # completes whatever sequence the garbage left open
        door.send(RIGHT * 3 + ENTER)
        self.assertEqual(door.wait_end(), 0)
        self.assertEqual(self.door.read("GIVRO.DAT"), self.before)

    def test_unreadable_drop_files_end_with_a_reason_and_touch_nothing(self):
        cases = [("garbage", os.urandom(3000)), ("too short", b"2\r\n0\r\n"), ("empty", b""),
                 ("directory", None)]
        for name, drop in cases:
            with self.subTest(name):
                path = self.door.file("DOOR32.SYS")
                if os.path.isdir(path):
                    os.rmdir(path)
                else:
                    os.remove(path)
                if drop is None:
                    os.mkdir(path)
                else:
                    self.door.write("DOOR32.SYS", drop)
                door = self.start()
                status = door.wait_end()
                self.assertIn(status, (0, 1), "the door ends by itself, not by a signal")
                self.assertEqual(self.door.read("GIVRO.DAT"), self.before)
        os.rmdir(self.door.file("DOOR32.SYS"))
        self.door.write_drop()

    def test_malformed_records_are_shown_safely_and_kept_byte_for_byte(self):
        wide = bytearray(queue_entry(self.door.make_file("X" * 128), "DEMO USER"))
        wide[0] = 0xFF  # a length far past the field
        odd = bytearray(queue_entry(self.door.make_file("ODD.ZIP"), "DEMO USER"))
        odd[130 + 9:165] = b"\xFF" * (165 - 139)  # bytes behind the user name
        odd[165], odd[166] = 0x80, 0xFE
        self.door.write_queue([bytes(wide), bytes(odd), b"\x09" * 100])  # and a fragment
        self.before = self.door.read("GIVRO.DAT")
        door = self.start()
        door.wait_menu()
        self.assertTrue(find_text(door.received, "ODD.ZIP"))
        self.exit_and_check_queue(door)

    def test_garbage_and_escape_storms_from_the_caller(self):
        rng = random.Random(1)
        # Everything but Enter, which would choose an item.
        noise = bytes(b for b in (rng.randrange(256) for _ in range(4000)) if b != 13)
        storm = b"".join(rng.choice([b"\x1b", b"\x1b[", b"\x1b[1;", b"\x1b[99999999999999999999",
                                     b"\x1bO", b"\x00", b"\x00\x00", b"\x1b[A"]) for _ in range(500))
        door = self.start()
        door.wait_menu()
        door.send(noise, pause=0.2)
        door.send(storm, pause=0.2)
        door.send(b"zz", pause=0.3)
        door.choose(MENU_TAG)
        door.expect("Arrow Keys")
        # In the grid too, but without ESC, which would leave it.
        door.send(bytes(b for b in noise if b not in (27, 13)) + SPACE * 7, pause=0.3)
        door.send(ESC, pause=0.35)
        door.wait_menu()
        self.exit_and_check_queue(door)
        self.assertEqual(self.door.log_lines(), ["GV: Givro v1.0"])

    def test_huge_or_binary_welcome_screens(self):
        rng = random.Random(2)
        binary = bytes(rng.randrange(256) for _ in range(20000))
        huge = (b"\x1b[1;33mWELCOME " * 20 + b"\r\n") * 4000  # about 1 MB
        for name, data in [("binary", binary), ("huge", huge)]:
            with self.subTest(name):
                ansi = self.door.write("WELCOME.ANS", data)
                self.configure(ansi_path=ansi)
                door = self.start()
                door.expect("Download", timeout=60)
                door.wait_menu()
                self.exit_and_check_queue(door)

    def test_a_welcome_screen_that_is_missing_or_a_folder_shows_nothing_and_is_logged(self):
        for path, why in ((self.door.file("NONE.ANS"), "No such file or directory"),
                          (self.door.file("files"), "Is a directory")):
            with self.subTest(path):
                self.configure(ansi_path=path)
                door = self.start()
                door.wait_menu()
                door.choose(MENU_EXIT)
                self.assertEqual(door.wait_end(), 0)
                self.assertEqual(self.door.log_lines()[-1], f"GV: Cannot show welcome screen {path}: {why}")


if __name__ == "__main__":
    unittest.main()
