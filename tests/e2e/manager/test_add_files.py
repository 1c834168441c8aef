"""Files > Add Files as a sysop meets it: the file picked from the list with the arrows and
Enter, the user's name typed in small letters under "To which user", the two questions
answered with a small y and n, and the entry appended behind the one already queued."""

import os

import manager_session as ms

PICKED = "upload.zip"
EXISTING = ms.queue_entry("/srv/files/OLD.ZIP", "GUEST", delete_after_sent=True)
DELETE_QUESTION = " Delete file after sent - [Y/N] "
UNTAG_QUESTION = " Can file be untagged - [Y/N] "


class AddFiles(ms.ManagerTest):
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
        ms.pick(s, PICKED)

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
