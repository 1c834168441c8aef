"""The real givromgr in tmux, started in a folder of its own, with the screen places and
texts a sysop meets on the way through its menus."""

import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from door_harness import CONFIG_RECORD, config_record, queue_entry  # noqa: E402,F401
from tmux_session import SHELL_MARKER, TmuxSession, modes_off, raw  # noqa: E402,F401

PROGRAM = None

NEW_CONFIG = "New config file created, configure first - Press any key"
NO_FILES = "No files in data file - Press any key"
TOO_SMALL = "GIVRO Manager needs a terminal of at least 80x24."
TOO_SMALL_WAY_OUT = "Make the window larger, or press Ctrl-C or Esc to end."
QUIT_HINT = "Press 'Y' if you want to quit or 'N' if you don't want to quit."
REMOVE_HINT = "[SPACE/T] - Tag files  [ENTER] - Accept"

# Where the bar's titles stand on row 1, and each pull-down's items (from row 3, column
# one right of the title).
TITLES = {"Main": 2, "Files": 8, "Configure": 15}
ITEMS = {
    "Main": ["About", "Quit"],
    "Files": ["Add Files", "Remove Files"],
    "Configure": ["ANSi Path", "DSZ Path", "Text Color", "Normal Filename Color",
                  "Tagged Filename Color", "Menubar Color"],
}
HINTS = {
    "About": "Some info about this little program",
    "Quit": "Leave GIVRO Manager",
    "Add Files": "Add files to the GIVRO list",
    "Remove Files": "Remove files from the GIVRO list",
}

SELECTED_TITLE = (1, 3)
SELECTED_ITEM = (1, 7)
PLAIN = (7, 0)
BOX_TEXT = (14, 4)

# The file picker's box with the settings the Manager's flows give it: five columns of 14
# from column 5, list rows 10 to 17; the highlighted entry in BarFg on BarBg.
PICKER_COLUMNS = [5 + 14 * i for i in range(5)]
PICKER_ROWS = range(10, 18)
PICKER_BAR = (1, 7)


def listed(session, screen):
    """The names the picker shows, in their order, with (column, row) of each."""
    names = []
    for row in PICKER_ROWS:
        for column in PICKER_COLUMNS:
            name = session.text_at(column + 1, row, 12, screen).strip()
            if name:
                names.append((name, column, row))
    return names


def pick(session, name):
    """Moves the picker's bar onto name with Right and Left and presses Enter, which chooses
    a file or opens a folder."""
    screen = session.wait_for(lambda sc: name in [n for n, _, _ in listed(session, sc)], f"{name!r} listed")
    entries = listed(session, screen)
    cells = session.coloured()
    current = next(i for i, (_, column, row) in enumerate(entries)
                   if cells[row - 1][column].colours() == PICKER_BAR)
    target = next(i for i, (n, _, _) in enumerate(entries) if n == name)
    for _ in range(abs(target - current)):
        session.keys("Right" if target > current else "Left")
    _, column, row = entries[target]
    session.wait_for_cell(column + 1, row, lambda c: c.colours() == PICKER_BAR, f"{name!r} highlighted")
    session.keys("Enter")


def program():
    if PROGRAM is None:
        raise RuntimeError("run the test with the path of givromgr as its first argument")
    return PROGRAM


def main():
    """Runs the test module given the program as the first command-line argument."""
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(module="__main__", verbosity=2)


class Manager(TmuxSession):
    """givromgr running in folder (which the caller owns and may have filled)."""

    def __init__(self, folder, title, columns=80, rows=25, term="xterm-256color"):
        super().__init__([program()], cwd=folder, title=title, columns=columns, rows=rows, term=term)

    def file(self, name):
        return os.path.join(self.cwd, name)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def hint(self, screen=None):
        return self.text_at(2, 25, 79, screen).rstrip()

    def wait_hint(self, text):
        return self.wait_for(lambda s: self.hint(s) == text, f"the hint {text!r}")

    def wait_desktop(self):
        """The desktop with the bar waiting for a title, "Main" selected first."""
        screen = self.wait_for(
            lambda s: self.text_at(34, 13, 5, s) == "GIVRO" and self.text_at(40, 13, 7, s) == "Manager"
            and self.text_at(2, 1, 22, s) == "Main  Files  Configure" and NEW_CONFIG not in s,
            "the desktop with the menu bar")
        return screen

    def wait_item(self, bar, item):
        """Waits until the pull-down of bar is open with item selected; returns the screen."""
        column = TITLES[bar] + 1
        row = ITEMS[bar].index(item) + 3
        screen = self.wait_for(lambda s: self.text_at(column, row, len(item), s) == item
                               and self.hint(s) == HINTS.get(item, self.hint(s)),
                               f"the {bar} pull-down on {item}")
        self.wait_for_cell(column, row, lambda c: c.colours() == SELECTED_ITEM,
                           f"{item} selected")
        return screen

    def choose_quit(self):
        """From the Main pull-down on About, chooses Quit; returns the screen with its question."""
        self.keys("Down")
        self.wait_item("Main", "Quit")
        self.keys("Enter")
        return self.wait_hint(QUIT_HINT)

    def wait_end(self):
        """The exit code once the program ended, with the terminal checked as given back."""
        code = self.exit_code()
        modes = self.terminal_modes()
        return code, modes


class ManagerTest(unittest.TestCase):
    """A test with a folder of its own for the Manager's files."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="givromgr-e2e-")
        self.session = None

    def tearDown(self):
        if self.session is not None:
            self.session.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def start(self, title, columns=80, rows=25, term="xterm-256color"):
        if self.session is not None:  # left by a failed case of a table
            self.session.close()
        self.session = Manager(self.folder, title, columns, rows, term)
        return self.session

    def assert_ended_restored(self, code):
        """The program ended with code and left the terminal as the shell had it."""
        got, modes = self.session.wait_end()
        self.assertEqual(got, code)
        self.assertEqual(modes_off(modes), [], modes)
        # The normal screen, cursor keys and the cursor back; no mouse reports for the shell.
        self.assertEqual(self.session.pane_modes(),
                         {"alternate_on": False, "keypad_cursor_flag": False, "keypad_flag": False,
                          "mouse_any_flag": False, "cursor_flag": True})
        screen = self.session.screen()
        self.assertIn(SHELL_MARKER, screen)
        self.assertNotIn("▒", screen)
        self.assertNotIn("Main  Files  Configure", screen)
