"""givromgr.exe in a console window: under wine in a detached tmux session of 80x25, on a
fresh door folder, a sysop opens it, adds a file through the menus and the picker, removes
it again and quits; GIVRO.DAT is read after each step as the door reads it.

Wine's console may hold the first key a program gets for about ten seconds (see
test_console_device.py)."""

import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e", "manager"))
import manager_session as ms  # noqa: E402
from test_add_files import DELETE_QUESTION, UNTAG_QUESTION  # noqa: E402
from tmux_session import TmuxSession, modes_off  # noqa: E402

PROGRAM = None
FIRST_KEY_SECONDS = 25
PICKED = "UPLOAD.ZIP"


def windows_path(path):
    """The path wine's programs see for a Linux path: on drive Z:, with backslashes."""
    return "Z:" + os.path.realpath(path).replace("/", "\\")


class WineManager(ms.Manager):
    """givromgr.exe under wine, in folder. What wine itself writes on standard error (a note
    that the volume of Z: has no label, when the picker reads a folder) would scroll the
    pane: it goes to a file beside the session's records."""

    def __init__(self, folder, title, rows=25):
        env = {"WINEPREFIX": os.environ["WINEPREFIX"], "WINEDEBUG": "-all", "LANG": "C.UTF-8"}
        self.errors = os.path.join(tempfile.mkdtemp(prefix="givromgr-wine-err-"), "stderr")
        argv = ["sh", "-c", 'exec wine "$0" 2>"$1"', PROGRAM, self.errors]
        TmuxSession.__init__(self, argv, cwd=folder, env=env, title=title, rows=rows, wait_seconds=30)

    def close(self):
        super().close()
        shutil.rmtree(os.path.dirname(self.errors), ignore_errors=True)


class ManagerConsole(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="givromgr-wine-")
        self.session = None

    def tearDown(self):
        if self.session is not None:
            self.session.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_add_and_remove_a_file_through_the_menus_then_quit(self):
        with open(os.path.join(self.folder, PICKED), "wb") as f:
            f.write(b"PK\x03\x04")
        s = self.session = WineManager(self.folder, ms.NEW_CONFIG)
        screen = s.screen()
        self.assertEqual(s.text_at(13, 13, len(ms.NEW_CONFIG), screen), ms.NEW_CONFIG)
        self.assertEqual(s.text_at(12, 11, 1, screen) + s.text_at(69, 15, 1, screen), "╒╛")
        self.assertEqual(s.read("GIVRO.DAT"), b"")

        s.keys("Space")
        s.wait_for(lambda sc: ms.NEW_CONFIG not in sc, "the note gone", FIRST_KEY_SECONDS)
        screen = s.wait_desktop()
        self.assertEqual([s.row(row, screen) for row in (2, 3, 23, 24)],
                         ["═" * 80, "▒" * 80, "▒" * 80, "═" * 80])
        self.assertEqual(s.cell(2, 1).colours(), ms.SELECTED_TITLE)

        # Files > Add Files, the file picked in the door folder, then the user and the answers.
        s.keys("Right")
        s.wait_for_cell(8, 1, lambda c: c.colours() == ms.SELECTED_TITLE, "Files selected")
        s.keys("Down")
        before = s.wait_item("Files", "Add Files")
        s.keys("Enter")
        ms.pick(s, PICKED)
        s.wait_for(lambda sc: s.text_at(24, 11, 15, sc) == " To which user ", "the name window")
        s.type("sysop")
        s.wait_for(lambda sc: s.text_at(23, 12, 5, sc) == "SYSOP", "the name as typed")
        s.keys("Enter")
        s.wait_for(lambda sc: s.text_at(25, 13, len(DELETE_QUESTION), sc) == DELETE_QUESTION,
                   "the first question")
        s.type("y")
        s.wait_for(lambda sc: s.text_at(26, 13, len(UNTAG_QUESTION), sc) == UNTAG_QUESTION,
                   "the second question")
        s.type("n")
        self.assertEqual(s.wait_for(lambda sc: UNTAG_QUESTION not in sc, "the question gone"), before)
        added = ms.queue_entry(windows_path(os.path.join(self.folder, PICKED)), "SYSOP",
                               delete_after_sent=True, can_untag=False)
        self.assertEqual(s.read("GIVRO.DAT"), added)

        # Files > Remove Files: the entry tagged and removed.
        s.keys("Down")
        s.wait_item("Files", "Remove Files")
        s.keys("Enter")
        s.wait_hint(ms.REMOVE_HINT)
        s.wait_for(lambda sc: PICKED in sc, "the queued file listed")
        s.keys("Space")
        s.wait_for(lambda sc: s.text_at(14, 8, 1, sc) == "√", "the tag mark")
        s.keys("Enter")
        screen = s.wait_item("Files", "Remove Files")
        self.assertNotIn(ms.REMOVE_HINT, screen)
        self.assertEqual(s.read("GIVRO.DAT"), b"")

        # Main > Quit, and the console as the shell had it.
        s.keys("Left")
        s.wait_item("Main", "About")
        s.choose_quit()
        s.type("y")
        code, modes = s.wait_end()
        self.assertEqual(code, 0)
        self.assertEqual(modes_off(modes), [], modes)
        screen = s.screen()
        self.assertNotIn("▒", screen)
        self.assertNotIn("Main  Files  Configure", screen)
        self.assertEqual(s.read("GIVRO.DAT"), b"")
        self.assertEqual(s.read("GIVRO.CFG"), bytes(ms.CONFIG_RECORD))

    def test_window_one_row_short_leaves_out_the_spare_row(self):
        s = self.session = WineManager(self.folder, ms.NEW_CONFIG, rows=24)
        screen = s.screen()
        # The desktop's last pattern row goes; its frame and the hint line keep their rows.
        self.assertEqual([s.row(row, screen) for row in (2, 22, 23)], ["═" * 80, "▒" * 80, "═" * 80])
        self.assertEqual(s.text_at(13, 13, len(ms.NEW_CONFIG), screen), ms.NEW_CONFIG)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
