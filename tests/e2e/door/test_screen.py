"""What an ANSI caller sees equals the door's own page: the bytes the caller received are
played into a real terminal (a tmux pane of 80x25) and every cell of it is compared with
the local page the door writes at its end (GIVRO_PAGE_DUMP)."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import pexpect

from door_harness import (DOWN, MENU_EXIT, MENU_INFO, RIGHT, SPACE, DoorTestCase)

# ANSI colour number to PC colour number.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def tmux(socket, *args, **kwargs):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null"] + list(args),
                          check=True, capture_output=True, **kwargs)


def pane_cells(capture):
    """Rows of (character, foreground, background) from capture-pane -e output."""
    rows = []
    for line in capture.split("\n")[:25]:
        fg, bg, bold, reverse = 7, 0, False, False
        cells = []
        for token in re.findall(r"\x1b\[[0-9;:]*m|.", line):
            if not token.startswith("\x1b["):
                shown_fg, shown_bg = (bg, fg) if reverse else (fg, bg)
                cells.append((token, shown_fg + (8 if bold and shown_fg < 8 else 0), shown_bg & 7))
                continue
            params = [int(p) if p else 0 for p in token[2:-1].replace(":", ";").split(";")]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg, bg, bold, reverse = 7, 0, False, False
                elif p == 1:
                    bold = True
                elif p == 7:
                    reverse = True
                elif p == 27:
                    reverse = False
                elif p == 22:
                    bold = False
                elif 30 <= p <= 37:
                    fg = ANSI_TO_PC[p - 30]
                elif p == 39:
                    fg = 7
                elif 40 <= p <= 47:
                    bg = ANSI_TO_PC[p - 40]
                elif p == 49:
                    bg = 0
                elif 90 <= p <= 97:
                    fg = ANSI_TO_PC[p - 90] + 8
                elif 100 <= p <= 107:
                    bg = ANSI_TO_PC[p - 100]
                elif p in (38, 48):
                    i += 2 if params[i + 1] == 5 else 4
                i += 1
        cells += [(" ", 7, 0)] * (80 - len(cells))
        rows.append(cells)
    return rows


def expect_within_memory(test, door, pattern, seconds=10, limit_mb=512):
    """Waits for pattern from the door while watching that the door's memory stays small:
    a door that spins and grows is stopped at once rather than left to eat the machine."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            door.expect(pattern, timeout=0.2)
            return
        except pexpect.TIMEOUT:
            pass
        for pid in descendants(door.child.pid):
            if resident_mb(pid) > limit_mb:
                door.kill()
                test.fail(f"the door grew past {limit_mb} MB")
        if time.monotonic() > deadline:
            test.fail(f"the door did not show {pattern!r}")


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def resident_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) // 1024
    except OSError:
        pass
    return 0


@unittest.skipUnless(shutil.which("tmux"), "needs tmux")
class CallerScreenTest(DoorTestCase, unittest.TestCase):
    def test_the_callers_terminal_shows_the_doors_page(self):
        welcome = (b"\x1b[2J\x1b[1;1H\x1b[1;33;44m\xc9" + b"\xcd" * 30 + b"\xbb\x1b[0m\r\n"
                   b"\x1b[2;3H\x1b[36mWelcome, \x1b[1;35mcaller\x1b[0m!\r\n"
                   b"\x1b[5;60H\x1b[41m  red block  \x1b[0m\x1b[9;1H\x1b[32m" + b"\xc4" * 80)
        self.configure(ansi_path=self.door.write("WELCOME.ANS", welcome),
                       text=(7, 1), menu_bar=(14, 4), tagged=(15, 0), normal=(3, 0))
        self.door.write_queue(self.queue_files([f"FILE{n:02}.ZIP" for n in range(14)]))
        door = self.start()
        door.wait_menu()
        door.tag(SPACE + DOWN + DOWN + SPACE + RIGHT + SPACE)
        door.choose(MENU_INFO)
        door.expect("PRESS ANY KEY")
        door.send(b" ")
        door.wait_menu()
        door.choose(MENU_EXIT)
        self.assertEqual(door.wait_end(), 0)

        shown = self.assert_caller_sees_the_page(door)
        self.assertIn("file03.zip      file13.zip", "".join(cell[0] for cell in shown[14]))
        self.assertIn("Welcome, caller!", "".join(cell[0] for cell in shown[1]))

    def test_names_that_end_in_column_80_leave_the_callers_cursor_where_the_page_has_it(self):
        # The last grid column runs to the screen's edge: with 10, 20 or 30 files a name of
        # 62, 46 or 30 characters ends in column 80 in the first, second or third column.
        self.configure(text=(7, 1), menu_bar=(14, 4), tagged=(15, 0), normal=(3, 0))
        for count, length in ((10, 62), (20, 46), (30, 30)):
            with self.subTest(files=count):
                long_name = "L" * (length - 4) + ".ZIP"
                names = [f"F{n:02}.ZIP" for n in range(count - 1)]
                names.insert(count - 6, long_name)  # not the last row: moves follow it
                self.door.write_queue(self.queue_files(names))
                door = self.start()
                door.wait_menu()
                # Onto the long name and past it, untagging it and its neighbour.
                door.tag(RIGHT * 2 + DOWN * 3 + SPACE + SPACE)
                door.choose(MENU_INFO)
                door.expect("PRESS ANY KEY")
                door.send(b" ")
                door.wait_menu()
                door.choose(MENU_EXIT)
                self.assertEqual(door.wait_end(), 0)
                shown = self.assert_caller_sees_the_page(door)
                self.assertIn("Download", "".join(cell[0] for cell in shown[22]))

    def test_a_welcome_screen_that_leaves_reverse_video_on_does_not_reverse_the_grid(self):
        welcome = b"\x1b[2J\x1b[H\x1b[1;32mWelcome\x1b[7m reversed\r\n"
        self.configure(ansi_path=self.door.write("WELCOME.ANS", welcome),
                       text=(7, 0), menu_bar=(14, 4), tagged=(14, 0), normal=(3, 0))
        self.door.write_queue(self.queue_files(["A.ZIP", "B.ZIP"]))
        door = self.start()
        door.wait_menu()
        door.choose(MENU_EXIT)
        self.assertEqual(door.wait_end(), 0)
        shown = self.assert_caller_sees_the_page(door)
        self.assertEqual(shown[11][18], ("A", 14, 0))

    def test_a_plain_callers_welcome_screen_that_ends_inside_an_escape_sequence(self):
        welcome = b"\x1b[2J\x1b[H" + b"".join(b"line %d\r\n" % n for n in range(1, 15)) + b"\x1b["
        self.configure(ansi_path=self.door.write("WELCOME.ANS", welcome))
        self.door.write_queue(self.queue_files(["A.ZIP", "B.ZIP"]))
        self.door.write_drop(emulation=0)
        door = self.start()
        expect_within_memory(self, door, b"Exit")
        door.choose(MENU_EXIT)
        self.assertEqual(door.wait_end(), 0)
        # A plain caller is sent no colours: only the characters are compared.
        shown = self.assert_caller_sees_the_page(door, colours=False)
        self.assertEqual("".join(cell[0] for cell in shown[13]).rstrip(), "line 14")

    def assert_caller_sees_the_page(self, door, colours=True):
        """Plays what the caller received into a terminal; every cell must be the page's."""
        page = door.page_dump()
        shown = self.play_in_terminal(door.received)
        mismatches = []
        for r in range(25):
            for c in range(80):
                char, attr = page[r][c]
                want = (bytes([char]).decode("cp437"), attr & 0x0F, (attr >> 4) & 0x07)
                got = shown[r][c]
                # A blank cell's foreground cannot be seen.
                same = got[0] == want[0] and (not colours or (
                    got[2] == want[2] and (want[0] == " " or got[1] == want[1])))
                if not same:
                    mismatches.append(f"row {r + 1} column {c + 1}: door {want}, caller {got}")
        self.assertEqual(mismatches[:10], [])
        return shown

    def play_in_terminal(self, received):
        folder = tempfile.mkdtemp(prefix="givro-screen-")
        socket = "givro-screen-%d" % os.getpid()
        try:
            stream = os.path.join(folder, "caller.txt")
            with open(stream, "w", encoding="utf-8") as out:
                # Code page 437 as the caller's terminal would show it.
                out.write(received.decode("cp437"))
            done = os.path.join(folder, "done")
            conf = os.path.join(folder, "tmux.conf")
            with open(conf, "w") as out:
                out.write("set -g status off\nset -g default-terminal screen\n")
            command = f"stty -opost; cat '{stream}'; touch '{done}'; sleep 60"
            subprocess.run(["tmux", "-L", socket, "-f", conf, "new-session", "-d", "-x", "80",
                            "-y", "25", command], check=True, env=dict(os.environ, LANG="C.UTF-8"))
            deadline = time.time() + 20
            while not os.path.exists(done) and time.time() < deadline:
                time.sleep(0.05)
            time.sleep(0.3)
            capture = tmux(socket, "capture-pane", "-p", "-e", "-N", "-t", "0").stdout.decode("utf-8")
            return pane_cells(capture)
        finally:
            subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
