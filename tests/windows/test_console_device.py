"""The Windows console device in a console window: console_check.exe under wine in a
detached tmux session, keys sent with send-keys and the screen read with capture-pane.

Wine's console on a terminal turns the terminal's keys into the console's key events, as a
Windows console does for the keyboard; it reports no mouse and no resize, maps Home and End
only from ESC [ H and ESC [ F, and passes Ctrl+C on as the console's Ctrl+C event."""

import os
import sys
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e", "support"))
from tmux_session import TmuxSession, modes_off, raw  # noqa: E402

PROGRAM = None
TITLE = "Console check"
TOO_SMALL = "GIVRO Manager needs a terminal of at least 80x25."


def wine_env():
    return {"WINEPREFIX": os.environ["WINEPREFIX"], "WINEDEBUG": "-all", "LANG": "C.UTF-8"}


# Wine's console has been seen to hold the first key a program gets for about ten
# seconds, while it waited for a desktop process that cannot start without a display;
# later keys come at once.
FIRST_KEY_SECONDS = 20


def start(columns=80, rows=25, title=TITLE):
    return TmuxSession(["wine", PROGRAM], env=wine_env(), title=title, columns=columns, rows=rows,
                       wait_seconds=20)


def last_log_line(screen):
    lines = [row.strip() for row in screen.split("\n")[17:24] if row.strip()]
    return lines[-1] if lines else ""


class ConsoleDevice(unittest.TestCase):
    def setUp(self):
        self.session = None

    def tearDown(self):
        if self.session is not None:
            self.session.close()

    def test_page_glyphs_colours_and_keys(self):
        self.session = start()
        screen = self.session.screen()
        rows = screen.split("\n")
        for corners in ("┌─", "╔═", "╓─", "╒═"):
            self.assertIn(corners, rows[2], screen)
        self.assertIn("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂", rows[10], screen)
        cells = self.session.coloured()
        self.assertEqual((cells[4][3].char, cells[4][3].colours()), ("S", (14, 1)))
        self.assertEqual((cells[4][23].char, cells[4][23].colours()), ("D", (15, 4)))

        marker = "Key 46 typed"
        # Each key, and the code Read_Key gives for it as on Linux.
        cases = [
            (["Up"], "Key 200 extended"),
            (["Down"], "Key 208 extended"),
            (["Left"], "Key 203 extended"),
            (["Right"], "Key 205 extended"),
            (raw("\x1b[H"), "Key 199 extended"),
            (raw("\x1b[F"), "Key 207 extended"),
            (["PPage"], "Key 201 extended"),
            (["NPage"], "Key 209 extended"),
            (["IC"], "Key 210 extended"),
            (["DC"], "Key 211 extended"),
            (["F1"], "Key 187 extended"),
            (["F10"], "Key 196 extended"),
            (["M-d"], "Key 160 extended"),
            (["C-Home"], "Key 247 extended"),
            (["BTab"], "Key 143 extended"),
            (["C-a"], "Key 1 typed"),
            (["Tab"], "Key 9 typed"),
            (["BSpace"], "Key 8 typed"),
            (["Enter"], "Key 13 typed"),
            (["Escape"], "Key 27 typed"),
            (["-l", "ü"], "Key 129 typed"),
        ]
        wait = FIRST_KEY_SECONDS
        for keys, line in cases:
            # A marker between the keys, so that a key giving the same line twice is seen.
            self.session.keys("-l", ".")
            self.session.wait_for(lambda s: last_log_line(s) == marker, f"the marker before {keys}", wait)
            wait = 10
            self.session.keys(*keys)
            self.session.wait_for(lambda s: last_log_line(s) == line, f"{line} after {keys}")

        # Quitting gives the console back as it was.
        self.session.keys("q")
        self.assert_given_back(self.session, 0)

    def assert_given_back(self, session, exit_code):
        self.assertEqual(session.exit_code(seconds=FIRST_KEY_SECONDS), exit_code)
        modes = session.terminal_modes()
        self.assertEqual(modes_off(modes), [], modes)
        self.assertNotIn(TITLE, session.screen())

    def test_console_is_given_back_on_the_other_ways_out(self):
        # Side by side, since each may wait for its first key.
        ways = [("exit code 10", "x", 10), ("Ctrl+C, as a console event", "C-c", 130)]
        sessions = [start() for _ in ways]
        try:
            for session, (_, key, _) in zip(sessions, ways):
                session.keys(key)
            for session, (name, _, exit_code) in zip(sessions, ways):
                with self.subTest(name):
                    self.assert_given_back(session, exit_code)
        finally:
            for session in sessions:
                session.close()

    def test_too_small_window_shows_the_note_and_esc_ends(self):
        self.session = start(70, 20, title=TOO_SMALL)
        screen = self.session.screen()
        rows = screen.split("\n")
        self.assertEqual(rows[8].index(TOO_SMALL), (70 - len(TOO_SMALL)) // 2, screen)
        self.assertIn("This one is 70x20.", screen)
        self.assertNotIn(TITLE, screen)
        self.session.keys("Escape")
        self.assertEqual(self.session.exit_code(seconds=FIRST_KEY_SECONDS), 130)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
