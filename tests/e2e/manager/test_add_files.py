"""Files > Add Files as a sysop meets it: the file picked from the list with the arrows and
Enter, the user's name typed in small letters under "To which user", the two questions
answered with a small y and n, and the entry appended behind the one already queued."""

import os

import manager_session as ms

# The picker's box with the Manager's settings: five columns of 14 from column 5, list
# rows 10 to 17; the highlighted entry in BarFg on BarBg.
LIST_COLUMNS = [5 + 14 * i for i in range(5)]
LIST_ROWS = range(10, 18)
BAR = (1, 7)

PICKED = "upload.zip"
EXISTING = ms.queue_entry("/srv/files/OLD.ZIP", "GUEST", delete_after_sent=True)
DELETE_QUESTION = " Delete file after sent - [Y/N] "
UNTAG_QUESTION = " Can file be untagged - [Y/N] "


def listed(session, screen):
    """The names the picker shows, in their order, with (column, row) of each."""
    names = []
    for row in LIST_ROWS:
        for column in LIST_COLUMNS:
            name = session.text_at(column + 1, row, 12, screen).strip()
            if name:
                names.append((name, column, row))
    return names


class AddFiles(ms.ManagerTest):
    def pick(self, s, name):
        """Moves the picker's bar onto name with Right and Left and chooses it with Enter."""
        screen = s.wait_for(lambda sc: name in [n for n, _, _ in listed(s, sc)], f"{name!r} listed")
        entries = listed(s, screen)
        cells = s.coloured()
        current = next(i for i, (_, column, row) in enumerate(entries)
                       if cells[row - 1][column].colours() == BAR)
        target = next(i for i, (n, _, _) in enumerate(entries) if n == name)
        for _ in range(abs(target - current)):
            s.keys("Right" if target > current else "Left")
        _, column, row = entries[target]
        s.wait_for_cell(column + 1, row, lambda c: c.colours() == BAR, f"{name!r} highlighted")
        s.keys("Enter")

    def test_picked_file_typed_name_and_answers_are_appended_to_the_queue(self):
        self.write(PICKED, b"PK\x03\x04")
        self.write("GIVRO.DAT", EXISTING)
        self.write("GIVRO.CFG", ms.config_record())
        s = self.start("Main")
        s.wait_desktop()
        s.keys("Right")
        s.wait_for_cell(8, 1, lambda c: c.colours() == ms.SELECTED_TITLE, "Files selected")
        s.keys("Down")
        before = s.wait_item("Files", "Add Files")
        s.keys("Enter")
        self.pick(s, PICKED)

        # The window over the desktop, its field just inside the frame; a-z become capitals
        # as they are typed, the u-umlaut stays small.
        screen = s.wait_for(lambda sc: s.text_at(24, 11, 15, sc) == " To which user ", "the name window")
        self.assertEqual(s.text_at(22, 11, 1, screen) + s.text_at(59, 13, 1, screen), "╒╛")
        s.type("j\u00fcrgen o")
        s.wait_for(lambda sc: s.text_at(23, 12, 9, sc) == "JüRGEN O·", "the name as typed")
        self.assertEqual(s.cell(23, 12).colours(), (15, 0))
        s.keys("Enter")

        s.wait_for(lambda sc: s.text_at(25, 13, len(DELETE_QUESTION), sc) == DELETE_QUESTION,
                   "the first question")
        s.type("y")
        s.wait_for(lambda sc: s.text_at(26, 13, len(UNTAG_QUESTION), sc) == UNTAG_QUESTION,
                   "the second question")
        s.type("n")
        # Nothing is shown after the append: the pull-down is back as it was.
        after = s.wait_for(lambda sc: UNTAG_QUESTION not in sc, "the question gone")
        self.assertEqual(after, before)
        self.assertFalse(s.pane_modes()["cursor_flag"], "the form's cursor hidden again")

        path = os.path.join(os.path.realpath(self.folder), PICKED)
        added = ms.queue_entry(path, b"J\x81RGEN O", delete_after_sent=True, can_untag=False)
        self.assertEqual(s.read("GIVRO.DAT"), EXISTING + added)

        s.keys("Left")
        s.wait_item("Main", "About")
        s.choose_quit()
        s.type("y")
        self.assert_ended_restored(0)
        self.assertEqual(s.read("GIVRO.DAT"), EXISTING + added)


if __name__ == "__main__":
    ms.main()
