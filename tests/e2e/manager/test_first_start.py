"""A new sysop's first run of givromgr in an empty folder: the note to configure, the
desktop and its menu bar, About, Remove Files on the empty queue, and Quit."""

import glob
import os

import manager_session as ms


class FirstStart(ms.ManagerTest):
    def test_first_run_walks_the_menus_and_quits_with_a_zeroed_config(self):
        s = self.start(ms.NEW_CONFIG)
        screen = s.screen()
        # The note is a box of its own over the desktop, centred by its text.
        self.assertEqual(s.text_at(13, 13, len(ms.NEW_CONFIG), screen), ms.NEW_CONFIG)
        self.assertEqual(s.text_at(12, 11, 1, screen) + s.text_at(69, 15, 1, screen), "╒╛")
        self.assertEqual(s.cell(13, 13).colours(), ms.BOX_TEXT)
        # Both files are there before anything is configured; the config stays empty
        # until Quit writes it.
        self.assertEqual(s.read("GIVRO.DAT"), b"")
        self.assertEqual(s.read("GIVRO.CFG"), b"")

        s.keys("Space")
        screen = s.wait_desktop()
        self.assertEqual([s.text_at(29, row, 24, screen) for row in (12, 14, 15)],
                         ["╒" + "═" * 22 + "╕", "│" + " " * 22 + "│", "╘" + "═" * 22 + "╛"])
        self.assertEqual(s.text_at(29, 13, 5, screen) + s.text_at(52, 13, 1, screen), "│    │")
        self.assertEqual([s.row(row, screen) for row in (2, 3, 23, 24)],
                         ["═" * 80, "▒" * 80, "▒" * 80, "═" * 80])
        self.assertEqual(s.cell(34, 13).colours(), (14, 0))
        for title, column in ms.TITLES.items():
            self.assertEqual(s.text_at(column, 1, len(title), screen), title)
        self.assertEqual(s.cell(2, 1).colours(), ms.SELECTED_TITLE)
        self.assertEqual(s.cell(8, 1).colours(), ms.PLAIN)

        # Main: a pull-down of its two items, framed from row 2.
        s.keys("Down")
        screen = s.wait_item("Main", "About")
        self.assertEqual([s.text_at(2, row, 7, screen) for row in range(2, 6)],
                         ["╒═════╕", "│About│", "│Quit │", "╘═════╛"])
        self.assertEqual(s.cell(3, 4).colours(), ms.PLAIN)

        s.keys("Enter")
        screen = s.wait_for_text(" About ", "Press a key to continue")
        self.assertEqual(s.text_at(27, 8, 7, screen), " About ")
        about = [s.text_at(26, row, 29, screen) for row in range(9, 17)]
        self.assertEqual(about, [" " * 29, "        GIVRO Manager        ", " " * 29, " " * 29,
                                 " This program is used to add ", " and remove files from the   ",
                                 " GIVRO file/user list.       ", " " * 29])
        self.assertEqual(s.hint(screen), "Press a key to continue")
        # One key closes it and leaves the pull-down as it was.
        s.keys("x")
        screen = s.wait_item("Main", "About")
        self.assertNotIn("This program is used", screen)

        # Right moves to the neighbouring pull-down; its first item is selected.
        s.keys("Right")
        s.wait_item("Files", "Add Files")
        self.assertEqual(s.cell(8, 1).colours(), ms.SELECTED_TITLE)
        s.keys("Down")
        s.wait_item("Files", "Remove Files")
        s.keys("Enter")
        screen = s.wait_for_text(ms.NO_FILES)
        self.assertEqual(s.text_at(23, 13, len(ms.NO_FILES), screen), ms.NO_FILES)
        self.assertEqual(s.text_at(22, 11, 1, screen) + s.text_at(60, 15, 1, screen), "╒╛")
        s.keys("Enter")
        screen = s.wait_item("Files", "Remove Files")
        self.assertNotIn(ms.NO_FILES, screen)
        self.assertEqual(s.read("GIVRO.DAT"), b"")

        # Back to Main, whose pull-down remembered About; Quit with a small y.
        s.keys("Left")
        s.wait_item("Main", "About")
        screen = s.choose_quit()
        self.assertEqual(s.text_at(29, 11, 6, screen), " Quit ")
        self.assertEqual(s.text_at(31, 13, 19, screen), "Are you sure? [Y/n]")
        s.type("y")
        self.assert_ended_restored(0)
        self.assertEqual(s.read("GIVRO.CFG"), bytes(ms.CONFIG_RECORD))
        self.assertEqual(s.read("GIVRO.DAT"), b"")
        self.assertEqual(glob.glob(s.file("GIVRODAT*")), [])


if __name__ == "__main__":
    ms.main()
