"""The console layer on a real terminal: console_check runs in a detached tmux session of
80x25, keys are sent with send-keys and the screen is read with capture-pane."""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tmux_session import TmuxSession, modes_off, raw  # noqa: E402

PROGRAM = None
TOO_SMALL = "GIVRO Manager needs a terminal of at least 80x25."


def start():
    return TmuxSession([PROGRAM], title="Console check")


class ConsoleCheck(unittest.TestCase):
    def setUp(self):
        self.session = start()

    def tearDown(self):
        if self.session is not None:
            self.session.close()

    def test_box_glyphs_and_colours_show(self):
        screen = self.session.screen()
        rows = screen.split("\n")
        for corners in ("┌─", "╔═", "╓─", "╒═"):
            self.assertIn(corners, rows[2], screen)
        for corners in ("┘", "╝", "╜", "╛"):
            self.assertIn(corners, rows[8], screen)
        pictures = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"
        self.assertIn(pictures, rows[10], screen)
        # The PC colours come back as they were drawn: yellow on blue, white on red.
        cells = self.session.coloured()
        self.assertEqual((cells[4][3].char, cells[4][3].colours()), ("S", (14, 1)))
        self.assertEqual((cells[4][23].char, cells[4][23].colours()), ("D", (15, 4)))

    def test_keys_give_their_codes(self):
        cases = [
            (["Up"], "Key 200 extended"),
            (["Down"], "Key 208 extended"),
            (["Left"], "Key 203 extended"),
            (["Right"], "Key 205 extended"),
            (["F1"], "Key 187 extended"),
            (["M-d"], "Key 160 extended"),
            (["C-Home"], "Key 247 extended"),
            (["BTab"], "Key 143 extended"),
            (["Escape"], "Key 27 typed"),
            (["-l", "ü"], "Key 129 typed"),
            # The mouse as the terminal reports it (SGR): a left click, motion four rows
            # down, a right click.
            (raw("\x1b[<0;10;5M\x1b[<0;10;5m"), "Key 133 extended"),
            (raw("\x1b[<35;40;13M\x1b[<35;40;17M"), "Key 129 extended"),
            (raw("\x1b[<2;40;17M\x1b[<2;40;17m"), "Key 132 extended"),
        ]
        for keys, line in cases:
            self.session.keys(*keys)
            self.session.wait_for(lambda s: self._last_log_line(s) == line, f"{line} after {keys}")

    @staticmethod
    def _last_log_line(screen):
        lines = [row.strip() for row in screen.split("\n")[17:24] if row.strip()]
        return lines[-1] if lines else ""

    def test_too_small_window_shows_the_message_and_repaints_when_enlarged(self):
        self.session.resize(70, 20)
        screen = self.session.wait_for(lambda s: TOO_SMALL in s, "the too-small message")
        rows = screen.split("\n")
        self.assertEqual(rows[8].index(TOO_SMALL), (70 - len(TOO_SMALL)) // 2, screen)
        self.assertNotIn("Console check", screen)
        self.session.resize(80, 25)
        screen = self.session.wait_for(lambda s: "Console check" in s and "╔═" in s, "the repainted screen")
        self.assertNotIn(TOO_SMALL, screen)

    def test_terminal_is_restored_on_every_way_out(self):
        def terminate(session):
            session.signal(15)

        ways = [("SIGTERM", terminate, 128 + 15),
                ("exit code 10", lambda session: session.keys("x"), 10),
                ("quit", lambda session: session.keys("q"), 0)]
        for name, end, exit_code in ways:
            with self.subTest(name):
                if self.session is None:
                    self.session = start()
                end(self.session)
                self.assert_restored(exit_code)
                self.session.close()
                self.session = None

    def assert_restored(self, exit_code):
        self.assertEqual(self.session.exit_code(), exit_code)
        modes = self.session.terminal_modes()
        self.assertEqual(modes_off(modes), [], modes)
        self.assertFalse(self.session.alternate_screen_on())
        self.assertNotIn("Console check", self.session.screen())


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
