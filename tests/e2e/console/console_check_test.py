"""The console layer on a real terminal: console_check runs in a detached tmux session of
80x25, keys are sent with send-keys and the screen is read with capture-pane."""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
TOO_SMALL = "GIVRO Manager needs a terminal of at least 80x25"


def raw(text):
    """send-keys arguments that type the bytes exactly as a terminal would send them."""
    return ["-H", *(f"{byte:02x}" for byte in text.encode())]


class Session:
    """One run of the program in its own tmux server; after the program ends, its shell
    records the exit code and the terminal's modes and stays, so they can be read."""

    counter = 0

    def __init__(self):
        Session.counter += 1
        self.socket = f"givro-console-{os.getpid()}-{Session.counter}"
        self.folder = tempfile.mkdtemp(prefix="givro-console-")
        self.env = dict(os.environ, LC_ALL="C.UTF-8")
        self.env.pop("TMUX", None)
        files = {name: os.path.join(self.folder, name) for name in ("pid", "rc", "stty")}
        self.files = files
        program = (f"sh -c 'echo $$ > {files['pid']}; exec env TERM=xterm-256color "
                   f"{shlex.quote(PROGRAM)}'")
        script = (f"{program}; echo $? > {files['rc']}; stty -a > {files['stty']}; "
                  "sleep 60")
        self.tmux("new-session", "-d", "-s", "check", "-x", "80", "-y", "25", script)
        self.wait_for(lambda screen: "Console check" in screen, "the program's screen")

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                                env=self.env, capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "check")

    def rows(self):
        return self.screen().split("\n")

    def wait_for(self, test, what, seconds=10):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            screen = self.screen()
            if test(screen):
                return screen
            time.sleep(0.05)
        raise AssertionError(f"waited for {what}; the screen shows:\n{self.screen()}")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "check", *keys)

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", "check", "-x", str(columns), "-y", str(rows))

    def wait_for_file(self, name, seconds=10):
        path = self.files[name]
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if os.path.exists(path) and os.path.getsize(path) > 0:
                time.sleep(0.05)
                with open(path) as f:
                    return f.read()
            time.sleep(0.05)
        raise AssertionError(f"{name} was never written; the screen shows:\n{self.screen()}")

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.env,
                       capture_output=True, timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)


class ConsoleCheck(unittest.TestCase):
    def setUp(self):
        self.session = Session()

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
        coloured = self.session.tmux("capture-pane", "-p", "-e", "-t", "check")
        # Yellow on blue, white on red: the PC colours in the terminal's numbering.
        self.assertRegex(coloured, r"\x1b\[[0-9;]*93[;m]")
        self.assertRegex(coloured, r"\x1b\[[0-9;]*41[;m]")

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
        self.assertEqual(rows[9].index(TOO_SMALL), (70 - len(TOO_SMALL)) // 2, screen)
        self.assertNotIn("Console check", screen)
        self.session.resize(80, 25)
        screen = self.session.wait_for(lambda s: "Console check" in s and "╔═" in s, "the repainted screen")
        self.assertNotIn(TOO_SMALL, screen)

    def test_terminal_is_restored_on_every_way_out(self):
        def terminate(session):
            os.kill(int(session.wait_for_file("pid")), 15)

        ways = [("SIGTERM", terminate, 128 + 15),
                ("exit code 10", lambda session: session.keys("x"), 10),
                ("quit", lambda session: session.keys("q"), 0)]
        for name, end, exit_code in ways:
            with self.subTest(name):
                if self.session is None:
                    self.session = Session()
                end(self.session)
                self.assert_restored(exit_code)
                self.session.close()
                self.session = None

    def assert_restored(self, exit_code):
        self.assertEqual(int(self.session.wait_for_file("rc")), exit_code)
        modes = self.session.wait_for_file("stty")
        for mode in ("icanon", "echo", "icrnl", "isig", "opost"):
            self.assertRegex(modes, rf"(?<![-\w]){mode}\b", f"{mode} is off:\n{modes}")
        alternate = self.session.tmux("display-message", "-p", "-t", "check", "#{alternate_on}")
        self.assertEqual(alternate.strip(), "0")
        self.assertNotIn("Console check", self.session.screen())


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
