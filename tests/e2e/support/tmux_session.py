"""A full-screen program run in a detached tmux session, as a user at a terminal meets it.

Every session has its own tmux server, on a socket in its own temporary folder, so tests
run side by side without meeting and leave nothing behind.
The pane's shell prints a marker line, runs the program with TERM=xterm-256color, and
after the program ends records its exit code and `stty -a` of the terminal it left, then
stays, so the screen it left behind can still be read.

Screen positions are 1-based columns and rows, as the programs count them.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

# Printed on the normal screen before the program starts: once the program has left,
# the screen shows it again when the alternate screen was left.
SHELL_MARKER = "givro-shell-before-the-program"

# Terminal modes a program must give back.
COOKED_MODES = ("icanon", "echo", "icrnl", "isig", "opost")

# ANSI colour numbers back to PC colours (PC order has blue before red).
PC_OF_ANSI = (0, 4, 2, 6, 1, 5, 3, 7)


def raw(text):
    """send-keys arguments that type the bytes exactly as a terminal would send them."""
    data = text.encode() if isinstance(text, str) else bytes(text)
    return ["-H", *(f"{byte:02x}" for byte in data)]


def modes_off(stty_text, modes=COOKED_MODES):
    """The modes of `stty -a` output that are off (shown as -mode) or missing."""
    return [mode for mode in modes if not re.search(rf"(?<![-\w]){mode}\b", stty_text)]


class Cell:
    """One cell of a coloured capture: its character and its colours as PC colour numbers
    (foreground 0..15 with bright as +8, background 0..7), None where the terminal's
    default colour shows."""

    def __init__(self, char, fg, bg, bold=False, blink=False):
        self.char, self.fg, self.bg, self.bold, self.blink = char, fg, bg, bold, blink

    def colours(self):
        return (self.fg, self.bg)

    def __repr__(self):
        return f"Cell({self.char!r}, fg={self.fg}, bg={self.bg})"


def _pc(ansi):
    if ansi is None:
        return None
    if ansi < 16:
        return PC_OF_ANSI[ansi & 7] + (ansi & 8)
    return ansi  # a 256-colour index beyond the 16: left as it is


def parse_coloured(text):
    """Rows of Cells from `capture-pane -e -p` output (SGR escapes between characters)."""
    fg = bg = None
    bold = blink = False
    rows = []
    for line in text.split("\n"):
        cells = []
        i = 0
        while i < len(line):
            match = re.match(r"\x1b\[([0-9;:]*)m", line[i:])
            if match is None:
                if line[i] == "\x1b":  # another escape (a link, say): skip its introducer
                    i += 1
                    continue
                cells.append(Cell(line[i], fg, bg, bold, blink))
                i += 1
                continue
            i += match.end()
            params = [int(p) if p else 0 for p in re.split("[;:]", match.group(1))]
            k = 0
            while k < len(params):
                p = params[k]
                if p == 0:
                    fg = bg = None
                    bold = blink = False
                elif p == 1:
                    bold = True
                elif p == 5:
                    blink = True
                elif p == 22:
                    bold = False
                elif p == 25:
                    blink = False
                elif 30 <= p <= 37:
                    fg = p - 30
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif p == 39:
                    fg = None
                elif 40 <= p <= 47:
                    bg = p - 40
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p == 49:
                    bg = None
                elif p in (38, 48) and k + 2 < len(params) and params[k + 1] == 5:
                    if p == 38:
                        fg = params[k + 2]
                    else:
                        bg = params[k + 2]
                    k += 2
                elif p in (38, 48) and k + 4 < len(params) and params[k + 1] == 2:
                    k += 4  # true colour: not a PC colour
                k += 1
        rows.append(cells)
    return [[_as_pc(cell) for cell in row] for row in rows]


def _as_pc(cell):
    fg = cell.fg
    # A terminal of eight colours shows a bright foreground as bold.
    if fg is not None and fg < 8 and cell.bold:
        fg += 8
    return Cell(cell.char, _pc(fg), _pc(cell.bg), cell.bold, cell.blink)


class TmuxSession:
    """One run of a program in its own tmux server.

    argv: the program and its arguments; cwd: the folder it starts in (a new temporary
    folder when None, removed by close()); env: extra environment for the program;
    title: a text to wait for on the screen before the constructor returns.
    """

    def __init__(self, argv, cwd=None, env=None, title=None, columns=80, rows=25,
                 term="xterm-256color", wait_seconds=10):
        self.target = "check"
        self.records = tempfile.mkdtemp(prefix="givro-tmux-")
        self.socket = os.path.join(self.records, "tmux")
        self.own_cwd = cwd is None
        self.cwd = tempfile.mkdtemp(prefix="givro-run-") if cwd is None else os.path.abspath(cwd)
        self.tmux_env = dict(os.environ, LC_ALL="C.UTF-8")
        self.tmux_env.pop("TMUX", None)
        self.files = {name: os.path.join(self.records, name) for name in ("pid", "rc", "stty")}
        assignments = [f"TERM={term}"] + [f"{key}={value}" for key, value in (env or {}).items()]
        command = " ".join(shlex.quote(word) for word in ["env", *assignments, *argv])
        files = {name: shlex.quote(path) for name, path in self.files.items()}
        # The program runs as the pane shell's child after an exec of sh, so its pid is the
        # one written first.
        program = shlex.quote(f"echo $$ > {files['pid']}; exec {command}")
        script = (f"cd {shlex.quote(self.cwd)} && printf '%s\\n' {SHELL_MARKER} && "
                  f"sh -c {program}; echo $? > {files['rc']}; stty -a > {files['stty']}; "
                  "sleep 120")
        self.tmux("new-session", "-d", "-s", self.target, "-x", str(columns), "-y", str(rows),
                  script)
        if title is not None:
            self.wait_for_text(title, seconds=wait_seconds)

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args],
                                env=self.tmux_env, capture_output=True, text=True, timeout=10,
                                stdin=subprocess.DEVNULL)
        if result.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    # --- the screen -------------------------------------------------------------------

    def screen(self):
        return self.tmux("capture-pane", "-p", "-N", "-t", self.target)

    def rows(self):
        return self.screen().split("\n")

    def row(self, number, screen=None):
        rows = (screen if screen is not None else self.screen()).split("\n")
        return rows[number - 1] if number - 1 < len(rows) else ""

    def text_at(self, column, row, length, screen=None):
        return self.row(row, screen)[column - 1:column - 1 + length]

    def coloured(self):
        """The screen as rows of Cells."""
        return parse_coloured(self.tmux("capture-pane", "-p", "-e", "-N", "-t", self.target))

    def cell(self, column, row):
        cells = self.coloured()
        return cells[row - 1][column - 1]

    def wait_for(self, test, what, seconds=10):
        """The screen once test passes on it and a second look shows it unchanged: a large
        redraw reaches the terminal in pieces, and the first piece may already pass."""
        deadline = time.monotonic() + seconds
        while True:
            screen = self.screen()
            if test(screen):
                time.sleep(0.02)
                again = self.screen()
                if again == screen or (time.monotonic() > deadline and test(again)):
                    return again
            if time.monotonic() > deadline:
                raise AssertionError(f"waited for {what}; the screen shows:\n{screen}")
            time.sleep(0.03)

    def wait_for_text(self, *texts, seconds=10):
        return self.wait_for(lambda s: all(text in s for text in texts),
                             " and ".join(repr(t) for t in texts), seconds)

    def wait_for_row(self, number, test, what, seconds=10):
        return self.wait_for(lambda s: test(self.row(number, s)), what, seconds)

    def wait_for_cell(self, column, row, test, what, seconds=10):
        """Waits until the Cell at (column, row) passes test; returns it."""
        deadline = time.monotonic() + seconds
        while True:
            cell = self.cell(column, row)
            if test(cell):
                return cell
            if time.monotonic() > deadline:
                raise AssertionError(f"waited for {what} at column {column}, row {row}: "
                                     f"{cell}; the screen shows:\n{self.screen()}")
            time.sleep(0.03)

    # --- input and the terminal -------------------------------------------------------

    def keys(self, *keys):
        """tmux key names ("Down", "Enter", "Escape", "Space") or raw(...) arguments."""
        self.tmux("send-keys", "-t", self.target, *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", self.target, "-l", text)

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", self.target, "-x", str(columns), "-y", str(rows))

    def alternate_screen_on(self):
        return self.pane_modes()["alternate_on"]

    def pane_modes(self):
        """The terminal modes the program left set in the pane, as tmux keeps them."""
        names = ("alternate_on", "keypad_cursor_flag", "keypad_flag", "mouse_any_flag", "cursor_flag")
        shown = self.tmux("display-message", "-p", "-t", self.target,
                          " ".join(f"#{{{name}}}" for name in names)).split()
        return {name: value == "1" for name, value in zip(names, shown)}

    def pid(self, seconds=10):
        return int(self.wait_for_file("pid", seconds))

    def signal(self, number):
        os.kill(self.pid(), number)

    # --- after the program ------------------------------------------------------------

    def wait_for_file(self, name, seconds=10):
        path = self.files[name]
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if os.path.exists(path) and os.path.getsize(path) > 0:
                # The shell may still be writing it: read it once it ends with a newline.
                with open(path) as f:
                    text = f.read()
                if text.endswith("\n"):
                    return text
            time.sleep(0.03)
        raise AssertionError(f"{name} was never written; the screen shows:\n{self.screen()}")

    def exit_code(self, seconds=10):
        return int(self.wait_for_file("rc", seconds))

    def terminal_modes(self, seconds=10):
        return self.wait_for_file("stty", seconds)

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self.tmux_env,
                       capture_output=True, timeout=10, stdin=subprocess.DEVNULL)
        shutil.rmtree(self.records, ignore_errors=True)
        if self.own_cwd:
            shutil.rmtree(self.cwd, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
