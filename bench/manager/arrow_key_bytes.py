#!/usr/bin/env python3
"""Bytes givromgr writes to its terminal for one arrow key, against the bytes of its first
full screen.

Run it with:
    cmake -S . -B build -DGIVRO_BENCH=ON && cmake --build build --target bench_manager
or, with givromgr built already:
    python3 bench/manager/arrow_key_bytes.py --givromgr build/manager/givromgr

It prints a table such as (one line of it):
    pick list, bar moves          9 keys   mean   152.6   min   142   max   154   0.026 of a screen

givromgr runs on a pseudo-terminal of 80x25 with TERM=xterm-256color, in a temporary folder
with a configuration and a queue of --entries entries. Once its desktop has settled, Down
is pressed in the open Configure pull-down (six items, so the bar wraps), and in the Remove
Files list, first while the bar moves inside the window and then while the list scrolls.
After each key the output is read until the terminal has been quiet for --quiet seconds.
"""

import argparse
import os
import signal
import statistics
import sys
import tempfile
import time

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "support")
sys.path.insert(0, SUPPORT)
sys.dont_write_bytecode = True
from door_harness import config_record, queue_entry  # noqa: E402
from pty_program import PtyProgram  # noqa: E402

# The keys as xterm sends them once the program has asked for keypad mode.
DOWN, LEFT, RIGHT = b"\x1bOB", b"\x1bOD", b"\x1bOC"
ENTER, ESC = b"\r", b"\x1b"
LIST_ROWS = 10


class Terminal(PtyProgram):
    """givromgr on the master side of a pty."""

    def __init__(self, program, folder, columns=80, rows=25, quiet=0.25):
        super().__init__(program, folder, columns, rows)
        self.quiet = quiet

    def drain(self, first_wait=5.0):
        """Everything written from now until the terminal has been quiet for a while."""
        data = bytearray()
        chunk = self.read_some(first_wait)
        while chunk:
            data += chunk
            chunk = self.read_some(self.quiet)
        return bytes(data)

    def expect(self, text, timeout=10.0):
        """Reads until text has been written and the output is quiet again."""
        data = bytearray()
        deadline = time.monotonic() + timeout
        while text not in data:
            if time.monotonic() > deadline:
                sys.exit(f"givromgr never showed {text!r}; it wrote:\n{bytes(data)[-2000:]!r}")
            chunk = self.read_some(0.5)
            if chunk is None:
                sys.exit(f"givromgr ended before it showed {text!r}")
            data += chunk
        return bytes(data) + self.drain(first_wait=self.quiet)

    def key_bytes(self, key):
        self.press(key)
        return len(self.drain())

    def end(self):
        try:
            _, status = os.waitpid(self.pid, 0)
        finally:
            os.close(self.fd)
        return os.waitstatus_to_exitcode(status)

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def prepare(folder, entries):
    with open(os.path.join(folder, "GIVRO.CFG"), "wb") as f:
        f.write(config_record(dsz_path="/usr/local/bin/dsz", ansi_path="/srv/bbs/welcome.ans"))
    with open(os.path.join(folder, "GIVRO.DAT"), "wb") as f:
        for n in range(1, entries + 1):
            f.write(queue_entry(f"/srv/bbs/files/FILE{n:04}.ZIP", f"CALLER NUMBER {n}"))


def measure(program, entries, quiet):
    results = {}
    with tempfile.TemporaryDirectory(prefix="givro-bench-") as folder:
        prepare(folder, entries)
        term = Terminal(program, folder, quiet=quiet)
        try:
            screen = term.expect(b"Configure")
            results["first full screen"] = [len(screen)]

            term.press(RIGHT)
            term.drain()
            term.press(RIGHT)
            term.drain()
            term.press(DOWN)
            term.expect(b"Menubar Color")
            results["pull-down, six items"] = [term.key_bytes(DOWN) for _ in range(12)]

            term.press(ESC)
            term.drain()
            term.press(LEFT)
            term.drain()
            term.press(DOWN)
            term.expect(b"Remove Files")
            term.press(DOWN)
            term.drain()
            term.press(ENTER)
            term.expect(b"FILE0001.ZIP")
            inside = min(LIST_ROWS, entries) - 1
            results["pick list, bar moves"] = [term.key_bytes(DOWN) for _ in range(inside)]
            results["pick list, list scrolls"] = [term.key_bytes(DOWN) for _ in range(entries - 1 - inside)]

            # Leave as a sysop would: the list rewrites the queue unchanged, then Quit.
            term.press(ENTER)
            term.drain()
            term.press(LEFT)
            term.drain()
            term.press(DOWN)
            term.drain()
            term.press(ENTER)
            term.expect(b"Are you sure?")
            term.press(b"y")
            term.drain()
            code = term.end()
            if code != 0:
                sys.exit(f"givromgr ended with {code} after Quit")
        except BaseException:
            term.kill()
            raise
    return results


def report(results):
    screen = results.pop("first full screen")[0]
    print(f"{'first full screen':<28}{'':10}{screen:>8} bytes")
    for name, counts in results.items():
        if not counts:
            continue
        mean = statistics.mean(counts)
        print(f"{name:<28}{len(counts):3} keys   mean {mean:7.1f}   min {min(counts):5}   "
              f"max {max(counts):5}   {mean / screen:.3f} of a screen")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--givromgr", required=True, help="the givromgr program to measure")
    parser.add_argument("--entries", type=int, default=30, help="entries in the queue (more than 10 scroll)")
    parser.add_argument("--quiet", type=float, default=0.25,
                        help="seconds without output that end the reading after a key")
    args = parser.parse_args()
    if not 1 <= args.entries <= 255:
        parser.error("--entries must be 1 to 255")
    report(measure(os.path.abspath(args.givromgr), args.entries, args.quiet))


if __name__ == "__main__":
    main()
