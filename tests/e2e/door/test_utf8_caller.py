"""A caller on a UTF-8 terminal: the door runs in a tmux pane of 80x25 (UTF-8), which is
the caller's line, with GIVRO_CHARSET=utf-8. Every cell the pane shows equals the door's
local page (GIVRO_PAGE_DUMP), code page 437 glyphs included."""

import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

from door_harness import DoorTestCase
from test_screen import pane_cells, tmux

RIGHT, DOWN, ENTER, SPACE, ESC = "1b5b43", "1b5b42", "0d", "20", "1b"
U_UMLAUT = "c3bc"  # ü typed on a UTF-8 terminal


@unittest.skipUnless(shutil.which("tmux"), "needs tmux")
class Utf8CallerTest(DoorTestCase, unittest.TestCase):
    def test_the_utf8_terminal_shows_the_doors_page(self):
        welcome = (b"\x1b[2J\x1b[1;1H\x1b[1;33;44m\xc9" + b"\xcd" * 30 + b"\xbb\x1b[0m\r\n"
                   b"\x1b[2;3H\x1b[36mCaf\x82 \x81ber Stra\xe1e \xb0\xb1\xb2\xdb \xfe \xe4\xea\xf7\x1b[0m\r\n"
                   b"\x1b[5;60H\x1b[41m  red block  \x1b[0m\x1b[9;1H\x1b[32m" + b"\xc4" * 80)
        self.configure(ansi_path=self.door.write("WELCOME.ANS", welcome),
                       text=(7, 1), menu_bar=(14, 4), tagged=(15, 0), normal=(3, 0))
        self.door.write_queue(self.queue_files([f"FILE{n:02}.ZIP" for n in range(12)]))
        # An AVATAR caller on a UTF-8 terminal gets ANSI: the same screen.
        for emulation in (1, 2):
            with self.subTest(emulation=emulation):
                self.door.write_drop(emulation=emulation)
                page, shown = self.run_in_pane([
                    U_UMLAUT, RIGHT + ENTER, DOWN + U_UMLAUT + SPACE + RIGHT + SPACE, ESC,
                    RIGHT + RIGHT + RIGHT + ENTER])
                mismatches = []
                for r in range(25):
                    for c in range(80):
                        char, attr = page[r][c]
                        want = (bytes([char]).decode("cp437"), attr & 0x0F, (attr >> 4) & 0x07)
                        got = shown[r][c]
                        same = got[0] == want[0] and got[2] == want[2] and (want[0] == " " or got[1] == want[1])
                        if not same:
                            mismatches.append(f"row {r + 1} column {c + 1}: door {want}, caller {got}")
                self.assertEqual(mismatches[:10], [])
                self.assertIn("Café über Straße ░▒▓█ ■ ΣΩ≈", "".join(cell[0] for cell in shown[1]))
                self.assertIn("file01.zip", "".join(cell[0] for cell in shown[12]))

    def run_in_pane(self, key_groups):
        """Runs the door as the pane's program and types the key groups (hex bytes), a
        moment apart; the door's page and the pane's cells once the door has ended."""
        folder = tempfile.mkdtemp(prefix="givro-utf8-")
        socket = "givro-utf8-%d" % os.getpid()
        dump = self.door.file("page.dump")
        if os.path.exists(dump):
            os.remove(dump)
        try:
            done = os.path.join(folder, "done")
            conf = os.path.join(folder, "tmux.conf")
            with open(conf, "w") as out:
                out.write("set -g status off\nset -g default-terminal screen\n")
            door = " ".join(shlex.quote(w) for w in (
                "env", "GIVRO_CHARSET=utf-8", "GIVRO_PAGE_DUMP=" + dump,
                "GIVRO_SYSLOG=" + self.door.file("GIVRO.LOG"), "GIVRO_LOGSTYLE=short",
                self.door.file("givro"), "1", self.door.file("DOOR32.SYS")))
            command = f"{door}; echo $? > {shlex.quote(done)}; sleep 60"
            subprocess.run(["tmux", "-L", socket, "-f", conf, "new-session", "-d", "-x", "80", "-y", "25",
                            command], check=True, env=dict(os.environ, LANG="C.UTF-8"))
            self.wait_for_pane(socket, "Exit")
            for keys in key_groups:
                tmux(socket, "send-keys", "-t", "0", "-H", *[keys[i:i + 2] for i in range(0, len(keys), 2)])
                time.sleep(0.6)
            deadline = time.time() + 15
            while not os.path.exists(done) and time.time() < deadline:
                time.sleep(0.05)
            time.sleep(0.3)
            with open(done) as f:
                self.assertEqual(f.read().strip(), "0")
            capture = tmux(socket, "capture-pane", "-p", "-e", "-N", "-t", "0").stdout.decode("utf-8")
            with open(dump, "rb") as f:
                data = f.read()
            page = [[(data[(r * 80 + c) * 2], data[(r * 80 + c) * 2 + 1]) for c in range(80)] for r in range(25)]
            return page, pane_cells(capture)
        finally:
            subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
            shutil.rmtree(folder, ignore_errors=True)

    def wait_for_pane(self, socket, text, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in tmux(socket, "capture-pane", "-p", "-t", "0").stdout.decode("utf-8", "replace"):
                return
            time.sleep(0.1)
        self.fail(f"{text!r} never showed in the pane")


if __name__ == "__main__":
    unittest.main()
