import unittest

from door_harness import (DOWN, ENTER, LEFT, MENU_DOWNLOAD, RIGHT, SPACE, UP,
                          DoorTestCase, find_text, queue_entry)


class MenuAndTaggingTest(DoorTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.configure()

    def test_menu_stops_at_both_ends_and_ignores_other_keys(self):
        self.door.write_queue(self.queue_files(["A.ZIP"]))
        door = self.start()
        door.wait_menu()
        # Left on Download stays there, so one Right reaches Tag/Untag.
        door.send(LEFT + b"x\x1b[H" + RIGHT)
        door.send_esc()
        door.send(ENTER)
        door.expect("Arrow Keys")
        door.send_esc()
        door.wait_menu()
        # The bar starts on Download again; Right past Exit stays on Exit.
        door.send(RIGHT * 6 + LEFT + ENTER)
        door.expect("FILE INFORMATION")
        door.send(b"q")
        door.wait_menu()
        door.send(RIGHT * 3 + ENTER)
        self.assertEqual(door.wait_end(), 0)
        self.assertEqual(self.door.log_lines(), ["GV: Givro v1.0"])

    def test_tagging_skips_entries_that_cannot_be_untagged_and_keeps_tags(self):
        entries = (self.queue_files(["KEEP.ZIP"], can_untag=False) +
                   self.queue_files(["B.ZIP", "C.ZIP"]))
        self.door.write_queue(entries)
        door = self.start()
        door.wait_menu()
        # Space on KEEP.ZIP does nothing and leaves the cursor there; Down, Space untags
        # B.ZIP and moves on to C.ZIP, where Space untags it; Up twice and Space on
        # KEEP.ZIP again does nothing.
        door.tag(SPACE + DOWN + SPACE + SPACE + UP + UP + SPACE)
        # The tags are still there on the next visit; re-tag C.ZIP from the first cell.
        door.tag(DOWN + DOWN + SPACE)
        self.assertTrue(find_text(door.received, "b.zip       "), "an untagged name shows in small letters")
        door.choose(MENU_DOWNLOAD)
        self.assertEqual(door.wait_end(), 0)
        self.assertEqual(self.door.read("dsz-list.txt").decode().split("\r\n"),
                         [self.door.file("files/KEEP.ZIP"), self.door.file("files/C.ZIP"), ""])

    def test_a_back_quote_in_a_file_name_shows_as_itself(self):
        self.door.write_queue(self.queue_files(["`A15`.ZIP", "X``Y.ZIP"]))
        door = self.start()
        door.wait_menu()
        door.choose(4)
        self.assertEqual(door.wait_end(), 0)
        self.assertTrue(find_text(door.received, "`A15`.ZIP"))
        self.assertTrue(find_text(door.received, "X``Y.ZIP"))

    def test_thirty_one_entries_show_thirty_in_three_columns(self):
        names = [f"F{n:02}.ZIP" for n in range(31)]
        self.door.write_queue(self.queue_files(names))
        door = self.start()
        door.wait_menu()
        door.choose(MENU_DOWNLOAD)
        self.assertEqual(door.wait_end(), 0)
        self.assertTrue(find_text(door.received, "F29.ZIP"))
        self.assertFalse(find_text(door.received, "F30.ZIP"))
        sent = self.door.read("dsz-list.txt").decode().split("\r\n")[:-1]
        self.assertEqual(sent, [self.door.file("files/" + n) for n in names[:30]])
        self.assertEqual(self.door.queue_records(), [queue_entry(self.door.file("files/F30.ZIP"), "DEMO USER")])

    def test_long_names_are_cut_at_the_next_column_and_at_the_screen_edge(self):
        long_name = "a-release-candidate-with-a-long-name-2026.tar.xz"
        names = [f"F{n:02}.ZIP" for n in range(20)] + [long_name]
        names[0] = long_name.upper()
        self.door.write_queue(self.queue_files(names))
        door = self.start()
        door.wait_menu()
        door.choose(4)
        self.assertEqual(door.wait_end(), 0)
        rows = ["".join(chr(c) for c, _ in row) for row in door.page_dump()]
        # Column 1 keeps the blank before column 2; column 3 runs to column 80 only.
        self.assertEqual(rows[11][18:35], long_name.upper()[:15] + " F")
        self.assertEqual(rows[11][50:], long_name.upper()[:30])
        self.assertEqual(rows[12][50:].strip(), "")


if __name__ == "__main__":
    unittest.main()
