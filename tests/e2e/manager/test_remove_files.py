"""Files > Remove Files on a queue of five entries: the list as the sysop reads it,
tagging with Space and T, and the queue rewritten without the tagged entries."""

import glob
import os

import manager_session as ms


def record_with_tail(file_name, user, tail):
    """An entry whose bytes behind the file name are not zero, as an older writer may
    leave them: a rewrite must copy the record as it is."""
    entry = bytearray(ms.queue_entry(file_name, user, delete_after_sent=True, can_untag=False))
    name_end = 1 + len(file_name)
    entry[name_end:name_end + len(tail)] = tail
    return bytes(entry)


LONG_USER = "A USER NAME OF THIRTY-FIVE LETTERS."
RECORDS = [
    ms.queue_entry("/srv/bbs/uploads/ARCHIVE.ZIP", "GUEST"),
    ms.queue_entry("/srv/bbs/files/readme.txt", "JOHN SMITH", delete_after_sent=True),
    ms.queue_entry("NOPATH.ARJ", "SYSOP", can_untag=False),
    record_with_tail("/home/files/a-much-longer-name.tar.gz", "ANNA", b"\xde\xad\xbe\xef"),
    ms.queue_entry("/srv/x/B.LZH", LONG_USER),
]
# The longest name widens the name column to 24; longer names end in the cut mark there.
LINES = [
    f"{'ARCHIVE.ZIP':<24}  -  GUEST",
    f"{'readme.txt':<24}  -  JOHN SMITH",
    f"{'NOPATH.ARJ':<24}  -  SYSOP",
    "a-much-longer-name.tar.\u00bb  -  ANNA",
    f"{'B.LZH':<24}  -  {LONG_USER}"[:50],
]
CONFIG = bytearray(ms.config_record(text=(7, 1), menu_bar=(15, 4), tagged=(14, 0), normal=(3, 0),
                                    ansi_path="/srv/bbs/welcome.ans", dsz_path="/usr/local/bin/dsz"))
# Bytes behind the welcome screen's path that an older writer left: they belong to the record.
CONFIG[8 + 1 + 20:8 + 1 + 24] = b"\x01\x02\x03\x04"
CONFIG = bytes(CONFIG)

# The list's window: 56 columns wide, centred, one row per entry from row 8; each line is
# a space or the bar's end, the tag mark, a space, then the text.
LEFT, TOP, RIGHT, BOTTOM = 12, 7, 67, 13
MARK, TEXT = 14, 16


class RemoveFiles(ms.ManagerTest):
    def test_tagged_entries_leave_the_queue_and_the_rest_keep_their_bytes_and_order(self):
        self.write("GIVRO.DAT", b"".join(RECORDS))
        self.write("GIVRO.CFG", CONFIG)
        s = self.start("Main")
        s.wait_desktop()
        s.keys("Right")
        s.wait_for_cell(8, 1, lambda c: c.colours() == ms.SELECTED_TITLE, "Files selected")
        s.keys("Down")
        s.wait_item("Files", "Add Files")
        s.keys("Down")
        s.wait_item("Files", "Remove Files")
        s.keys("Enter")

        screen = s.wait_hint(ms.REMOVE_HINT)
        s.wait_for(lambda sc: s.text_at(TEXT, TOP + 1, len(LINES[0]), sc) == LINES[0], "the list")
        screen = s.screen()
        self.assertEqual([s.text_at(TEXT, TOP + i, 50, screen).rstrip() for i in range(1, 6)], LINES)
        self.assertEqual(s.text_at(LEFT, TOP, 1, screen) + s.text_at(RIGHT, BOTTOM, 1, screen), "╔╝")
        self.assertEqual(s.text_at(LEFT, BOTTOM, 2, screen), "╚═")
        self.assertEqual(s.cell(TEXT, TOP + 1).colours(), (1, 7))
        self.assertEqual(s.cell(TEXT, TOP + 2).colours(), (7, 0))

        def marks(screen):
            return "".join(s.text_at(MARK, TOP + i, 1, screen) for i in range(1, 6))

        s.keys("Space")
        self.assertEqual(marks(s.wait_for(lambda sc: marks(sc) != "     ", "a tag mark")), "√    ")
        s.keys("Down")
        s.keys("Down")
        s.wait_for_cell(TEXT, TOP + 3, lambda c: c.colours() == (1, 7), "the bar on the third line")
        s.type("T")
        self.assertEqual(marks(s.wait_for(lambda sc: marks(sc) != "√    ", "a second mark")), "√ √  ")
        s.keys("Enter")
        screen = s.wait_item("Files", "Remove Files")
        self.assertNotIn(ms.REMOVE_HINT, screen)
        self.assertNotIn("ARCHIVE.ZIP", screen)
        survivors = RECORDS[1] + RECORDS[3] + RECORDS[4]
        self.assertEqual(s.read("GIVRO.DAT"), survivors)

        s.keys("Left")
        s.wait_item("Main", "About")
        s.choose_quit()
        s.type("Y")
        self.assert_ended_restored(0)
        self.assertEqual(s.read("GIVRO.DAT"), survivors)
        # An unchanged configuration is written back with the bytes it was read with.
        self.assertEqual(s.read("GIVRO.CFG"), CONFIG)
        self.assertEqual(glob.glob(s.file("GIVRODAT*")), [])


if __name__ == "__main__":
    ms.main()
