"""givromgr on terminals of 80x24, 80x25 and 132x43 side by side, driven with the same keys
through every kind of screen it has: at 80x24 each screen is the 80x25 one without its
row 23 of plain pattern, on the larger terminal it is the 80x25 one in the middle. A
terminal smaller than 80x24 says its size and how to leave, and a first start there leaves
the folder as it was."""

import os
import shutil
import signal
import tempfile
import time

import manager_session as ms

SIZES = [(80, 25), (80, 24), (132, 43)]
PATTERN_ROW = 23
# Where the 80x25 page stands on the 132x43 terminal.
LEFT, TOP = (132 - 80) // 2, (43 - 25) // 2
# Paths long enough that Remove Files' list is ten rows high, as high as it gets.
QUEUE = [ms.queue_entry(f"/srv/bbs/files/uploads-of-the-callers/folder-{n:02}/REPORT.ZIP", f"USER {n}")
         for n in range(1, 13)]
PLAIN = (7, 0)


def cells(session):
    return [[(c.char, c.colours()) for c in row] for row in session.coloured()]


class ScreenSizes(ms.ManagerTest):
    def setUp(self):
        super().setUp()
        self.parent = tempfile.mkdtemp(prefix="givromgr-sizes-")
        self.sessions = []

    def tearDown(self):
        for session in self.sessions:
            session.close()
        shutil.rmtree(self.parent, ignore_errors=True)
        super().tearDown()

    def folder_for(self, columns, rows):
        # Names of one length, so that the screens that show the folder match cell for cell.
        folder = os.path.join(self.parent, f"door-{columns:03}x{rows:02}")
        os.mkdir(folder)
        return folder

    def page_of(self, session, columns, rows):
        """The 80x25 page as the terminal of that size shows it, the folder's name evened out;
        row 23 is None at 80x24, where it is left out."""
        shown = cells(session)
        name = os.path.basename(session.cwd)
        for row in shown:
            line = "".join(ch for ch, _ in row)
            at = line.find(name)
            while at >= 0:
                row[at:at + len(name)] = [("#", colours) for _, colours in row[at:at + len(name)]]
                at = line.find(name, at + len(name))
        if (columns, rows) == (80, 24):
            return shown[:22] + [None] + shown[22:24]
        if (columns, rows) == (132, 43):
            for r, row in enumerate(shown[:43]):
                beside = row[:LEFT] + row[LEFT + 80:] if TOP <= r < TOP + 25 else row
                self.assertEqual(beside, [(" ", PLAIN)] * len(beside), f"row {r + 1} beside the page")
            return [row[LEFT:LEFT + 80] for row in shown[TOP:TOP + 25]]
        return shown[:25]

    def step(self, keys, marker, what):
        """Sends keys to every session (a tuple is typed as it is), waits until marker (a text,
        or a test of the screen) holds on each, and compares the pages."""
        for session in self.sessions:
            for key in keys:
                session.keys(*(("-l", key[0]) if isinstance(key, tuple) else (key,)))
                if key == "Escape":
                    time.sleep(0.2)  # so that the next key is not taken for Alt and a key
        test = marker if callable(marker) else (lambda screen: marker in screen)
        for session in self.sessions:
            session.wait_for(test, what)
        pages = [self.page_of(s, c, r) for s, (c, r) in zip(self.sessions, SIZES)]
        full = pages[0]
        self.assertEqual(full[PATTERN_ROW - 1], [("▒", PLAIN)] * 80, f"{what}: row 23 is plain pattern")
        for (columns, rows), page in zip(SIZES[1:], pages[1:]):
            for r in range(25):
                if page[r] is not None:
                    self.assertEqual(page[r], full[r], f"{what} at {columns}x{rows}: row {r + 1}")

    def test_every_screen_at_80x24_and_larger_is_the_80x25_one(self):
        for columns, rows in SIZES:
            folder = self.folder_for(columns, rows)
            with open(os.path.join(folder, "GIVRO.DAT"), "wb") as f:
                f.write(b"".join(QUEUE))
            with open(os.path.join(folder, "REPORT.ZIP"), "wb") as f:
                f.write(b"x" * 1000)
            self.sessions.append(ms.Manager(folder, None, columns, rows))

        # The first start makes the config file and names the folder on the box.
        self.step([], ms.NEW_CONFIG, "the first start's box")
        for session in self.sessions:
            self.assertEqual(session.read("GIVRO.CFG"), b"")
            self.assertIn(" Folder " + session.cwd + "/ ", session.screen())
        self.step(["Space"], lambda s: "Main  Files  Configure" in s and ms.NEW_CONFIG not in s, "the desktop")
        self.step(["Down"], "│About│", "the Main pull-down")
        self.step(["Enter"], "This program is used to add", "About")
        self.step([("x",), "Down", "Enter"], "Are you sure? [Y/n]", "the Quit question")
        self.step([("n",)], lambda s: "│Quit │" in s and "Are you sure?" not in s, "the Main pull-down again")
        self.step(["Right"], "Remove Files", "the Files pull-down")
        self.step(["Enter"], "Matching files", "the file picker")
        self.step(["F1"], "sort alphabetically by file Name", "the picker's help")
        self.step([("x",), "M-c"], "Directory of Files", "the directory box")
        self.step(["Escape", ("R",)], "Enter filename (or Esc)", "the filename prompt")
        self.step([("EPORT.ZIP",), "Enter"], " To which user ", "the user's name")
        self.step([("guest",), "Enter"], "Delete file after sent", "the first question")
        self.step([("y",)], "Can file be untagged", "the second question")
        self.step([("n",), "Down", "Enter"], ms.REMOVE_HINT, "Remove Files")
        self.step(["End"], "GUEST", "Remove Files at its last entry")
        self.step(["Enter", "Right"], "Tagged Filename Color", "the Configure pull-down")
        self.step(["Enter"], "Matching files", "the welcome screen's picker")
        self.step(["Escape", "Down", "Down", "Enter"], "Change color", "the colour chooser")
        # Main's pull-down comes back on Quit, the item chosen there last.
        self.step(["Escape", "Left", "Left", "Enter"], "Are you sure? [Y/n]", "Quit")
        for session in self.sessions:
            session.keys("-l", "y")
        for session in self.sessions:
            self.session = session
            self.assert_ended_restored(0)
            self.assertEqual(len(session.read("GIVRO.DAT")), 167 * 13)
            self.assertEqual(session.read("GIVRO.CFG"), bytes(ms.CONFIG_RECORD))
        self.session = None

    def test_a_smaller_terminal_names_its_size_and_a_first_start_there_writes_nothing(self):
        for columns, rows in [(79, 30), (100, 23)]:
            with self.subTest(f"{columns}x{rows}"):
                s = self.start(ms.TOO_SMALL, columns=columns, rows=rows)
                s.wait_for_text(f"This one is {columns}x{rows}.", ms.TOO_SMALL_WAY_OUT)
                self.assertEqual(os.listdir(self.folder), [])
                s.resize(75, 20)
                s.wait_for_text("This one is 75x20.")
                s.keys("Escape")
                self.assert_ended_restored(128 + signal.SIGINT)
                self.assertEqual(os.listdir(self.folder), [])


if __name__ == "__main__":
    ms.main()
