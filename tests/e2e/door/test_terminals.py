import re
import unittest

from door_harness import DOWN, ESC, MENU_EXIT, SPACE, DoorTestCase


class CallerTerminalTest(DoorTestCase, unittest.TestCase):
    """AVATAR and plain callers get the same door in their own terminal language; their
    cursor keys arrive as ANSI sequences all the same."""

    def setUp(self):
        super().setUp()
        self.configure()
        self.door.write_queue(self.queue_files(["A.ZIP", "B.ZIP"]))

    def run_session(self, emulation):
        self.door.write_drop(emulation=emulation)
        door = self.start()
        door.wait_menu()
        door.tag(DOWN + SPACE)
        door.choose(MENU_EXIT)
        self.assertEqual(door.wait_end(), 0)
        return door.received

    def test_avatar_caller(self):
        received = self.run_session(2)
        self.assertIn(b"\x16\x01\x03\x0c", received, "clear screen")
        self.assertRegex(received, rb"\x16\x08\x17\x18(\x16\x01.)?Download", "go to column 24 of row 23")
        self.assertNotIn(b"\x1b[", received)
        self.assertIn(b"b.zip       ", received)

    def test_an_avatar_welcome_screen_that_ends_inside_a_command_leaves_the_grid_whole(self):
        self.configure(ansi_path=self.door.write("WELCOME.AVT", b"\x16\x01\x1eWelcome\r\n\x16\x01"))
        self.door.write_drop(emulation=2)
        door = self.start()
        door.wait_menu()
        door.choose(MENU_EXIT)
        self.assertEqual(door.wait_end(), 0)
        self.assertEqual(bytes(cell[0] for cell in door.page_dump()[11][18:23]), b"A.ZIP")
        # The caller's row 12, column 19, then colours only, then the name whole.
        self.assertRegex(door.received, re.compile(rb"\x16\x08\x0c\x13(?:\x16\x01.)*A\.ZIP", re.S))

    def test_plain_caller(self):
        received = self.run_session(0)
        self.assertNotIn(ESC, received)
        # The clear-screen bytes are the only AVATAR command every caller gets.
        self.assertNotIn(b"\x16", received.replace(b"\x16\x01\x03\x0c", b""))
        for text in (b"A.ZIP", b"b.zip", b"Download", b"Tag/Untag", b"Files Info", b"Exit",
                     b"[Arrow Keys] Move  [SPACE] Tag or Untag  [ESC] Accept  TAGGED untagged"):
            self.assertIn(text, received)


if __name__ == "__main__":
    unittest.main()
