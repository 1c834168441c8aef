#!/usr/bin/env python3
"""Four figures of the real programs on a large folder and a large queue, each measured
side by side with a yardstick in the same run and printed as a ratio, so that the figures
read the same on a fast machine and a slow one:

  picker open     givromgr's Files > Add Files on a folder of 100,000 files: from the Enter
                  that opens the picker to the last byte of its first page, against
                  `find DIR -maxdepth 1 -printf '%s %T@ %f\\n' | sort` as a whole process
                  (the same work a listing with sizes and dates needs). Goal: 0.75 at most.
  door start-up   givro from its start to the menu bar, with 100,000 queue entries against
                  10 (the caller's 10 files are offered in both). Goal: 3 at most.
  door clean-up   from the driver's end to the door's end with 100,000 entries, against
                  plain_rewrite, which reads the queue, writes the survivors to a temporary
                  file, forces it to disk and renames it. Goal: 1.5 at most.
  driver's end    from the driver's end to the door's end with 10 entries, against the
                  goal of 5 ms.

Everything runs on tmpfs (/dev/shm unless --dir says otherwise). The door talks to a
caller over pipes; the Manager runs on a pseudo-terminal of 80x25. Contenders take turns,
run by run, and each figure is the median of --runs runs.

    cmake -S . -B build -DGIVRO_BENCH=ON && cmake --build build --target bench_ratios
"""

import argparse
import os
import random
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "support")
sys.path.insert(0, SUPPORT)
sys.dont_write_bytecode = True
from door_harness import config_record, queue_entry  # noqa: E402
from pty_program import PtyProgram  # noqa: E402

FOLDER_FILES = 100_000
LARGE_QUEUE = 100_000
SMALL_QUEUE = 10
CALLER = "BENCH CALLER"

# The keys as xterm sends them once the program has asked for keypad mode.
DOWN, RIGHT = b"\x1bOB", b"\x1bOC"
ENTER, ESC = b"\r", b"\x1b"


def fail(message):
    sys.exit(f"whole_process_ratios: {message}")


# --- the picker ---------------------------------------------------------------------------

def build_picker_folder(folder, files):
    """Names a sysop's file area might hold: words and numbers, mixed case, many extensions,
    a few dot-files, sub-folders and read-only files. Sizes are set by truncating."""
    words = ["readme", "DSZ", "welcome", "logo", "Setup", "file_id", "NEWS", "bbs", "door", "menu",
             "archive", "x"]
    exts = [".txt", ".TXT", ".zip", ".ZIP", ".ans", ".ANS", ".doc", ".exe", ".tar.gz", "", ".c",
            ".json", ".jpeg", ".7z"]
    rng = random.Random(files)
    os.makedirs(folder)
    for i in range(files):
        name = ("." if i % 500 == 7 else "") + f"{rng.choice(words)}{rng.randrange(1_000_000)}_{i}"
        path = os.path.join(folder, name)
        if i % 200 == 3:
            os.mkdir(path)
            continue
        path += rng.choice(exts)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o444 if i % 97 == 5 else 0o644)
        os.ftruncate(fd, rng.randrange(5_000_000))
        os.close(fd)
        when = 500_000_000 + rng.randrange(1_400_000_000)
        os.utime(path, (when, when))
    with open(os.path.join(folder, "GIVRO.CFG"), "wb") as f:
        f.write(config_record())
    open(os.path.join(folder, "GIVRO.DAT"), "wb").close()


class Terminal(PtyProgram):
    """givromgr on the master side of a pty."""

    def until(self, text, timeout=20.0, quiet=0.2):
        """Reads until text has been written and the output has been quiet for a while;
        returns what was read and when its last byte came."""
        data = bytearray()
        last = time.monotonic()
        deadline = last + timeout
        while text not in data:
            if time.monotonic() > deadline:
                fail(f"givromgr never showed {text!r}; it wrote:\n{bytes(data)[-1500:]!r}")
            chunk = self.read_some(0.5)
            if chunk is None:
                fail(f"givromgr ended before it showed {text!r}")
            if chunk:
                data += chunk
                last = time.monotonic()
        while chunk := self.read_some(quiet):
            data += chunk
            last = time.monotonic()
        return bytes(data), last

    def drain(self, quiet=0.3):
        while self.read_some(quiet):
            pass

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.fd)


def picker_open(term):
    """Enter on Add Files until the picker's first page is out; then back to the pull-down."""
    start = time.monotonic()
    term.press(ENTER)
    _, last = term.until(b"Total bytes")
    term.press(ESC)
    term.until(b"Aborted by user")
    term.press(b" ")
    term.drain()
    return last - start


def find_sort(folder):
    start = time.monotonic()
    subprocess.run(["sh", "-c", "find \"$0\" -maxdepth 1 -printf '%s %T@ %f\\n' | sort", folder],
                   check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C"))
    return time.monotonic() - start


def measure_picker(givromgr, folder, runs):
    term = Terminal(givromgr, folder)
    try:
        term.until(b"Configure")
        term.press(RIGHT)
        term.until(b"Files")
        term.press(DOWN)
        term.until(b"Add files to the GIVRO list")
        picker_open(term)  # warm: the folder's inodes are in memory for both contenders
        find_sort(folder)
        ours, theirs = [], []
        for _ in range(runs):
            ours.append(picker_open(term))
            theirs.append(find_sort(folder))
    finally:
        term.kill()
    return ours, theirs


# --- the door -----------------------------------------------------------------------------

def bench_door_folder(base, name, givro, config, caller, speed):
    """A door folder with a link to givro, the GIVRO.CFG Config and a DOOR32.SYS for Caller;
    the queue is the caller's to write."""
    folder = os.path.join(base, name)
    os.makedirs(folder)
    os.symlink(givro, os.path.join(folder, "givro"))
    with open(os.path.join(folder, "GIVRO.CFG"), "wb") as f:
        f.write(config)
    lines = [2, 0, speed, "BENCH BBS", 1, caller, "Bench", 20, 60, 1, 1]
    with open(os.path.join(folder, "DOOR32.SYS"), "wb") as f:
        f.write("".join(f"{line}\r\n" for line in lines).encode("cp437"))
    return folder


def door_folder(base, name, givro, driver, entries, caller_files):
    """A door folder whose queue holds the caller's files spread among Entries records."""
    folder = bench_door_folder(base, name, givro, config_record(dsz_path=driver), CALLER, 14400)
    step = entries // len(caller_files)
    records = []
    for n in range(entries):
        if n % step == step // 2 and n // step < len(caller_files):
            records.append(queue_entry(caller_files[n // step], CALLER))
        else:
            records.append(queue_entry(f"/srv/bbs/files/area{n % 40}/FILE{n:06}.ZIP", f"CALLER NUMBER {n % 5000}"))
    with open(os.path.join(folder, "GIVRO.DAT.master"), "wb") as f:
        f.write(b"".join(records))
    return folder


def fresh_queue(folder):
    shutil.copyfile(os.path.join(folder, "GIVRO.DAT.master"), os.path.join(folder, "GIVRO.DAT"))
    for leftover in ("GIVRO.LOG", "driver-exit"):
        try:
            os.unlink(os.path.join(folder, leftover))
        except FileNotFoundError:
            pass


def door_call(folder, entries_left):
    """One call: start-up to the menu bar, Download, and the door's end after the driver's.
    Returns (start-up, driver's end to door's end) in seconds."""
    fresh_queue(folder)
    env = dict(os.environ, GIVRO_SYSLOG=os.path.join(folder, "GIVRO.LOG"), GIVRO_LOGSTYLE="short",
               GIVRO_BENCH_DRIVER_EXIT=os.path.join(folder, "driver-exit"), TERM="xterm")
    start = time.monotonic()
    door = subprocess.Popen([os.path.join(folder, "givro"), "1", os.path.join(folder, "DOOR32.SYS")],
                            cwd=folder, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        out = door.stdout.fileno()
        seen = bytearray()
        menu = None
        while True:
            ready, _, _ = select.select([out], [], [], 20)
            if not ready:
                fail(f"the door in {folder} went quiet; it wrote:\n{bytes(seen)[-1500:]!r}")
            chunk = os.read(out, 65536)
            if not chunk:
                break
            seen += chunk
            if menu is None and b"Exit" in seen:
                menu = time.monotonic()
                door.stdin.write(ENTER)
                door.stdin.flush()
        door.wait()
        ended = time.monotonic()
    finally:
        if door.poll() is None:
            door.kill()
            door.wait()
    if menu is None:
        fail(f"the door in {folder} never showed its menu bar; it wrote:\n{bytes(seen)[-1500:]!r}")
    try:
        with open(os.path.join(folder, "driver-exit")) as f:
            driver_end = float(f.read())
    except FileNotFoundError:
        fail(f"the driver never ran in {folder}; the log says:\n{open(os.path.join(folder, 'GIVRO.LOG'), 'rb').read()!r}")
    left = os.path.getsize(os.path.join(folder, "GIVRO.DAT")) // 167
    if left != entries_left:
        fail(f"the door in {folder} left {left} entries in the queue, not {entries_left}")
    return menu - start, ended - driver_end


def plain_rewrite(program, folder, entries_left):
    fresh_queue(folder)
    start = time.monotonic()
    subprocess.run([program, folder, CALLER], check=True)
    took = time.monotonic() - start
    left = os.path.getsize(os.path.join(folder, "GIVRO.DAT")) // 167
    if left != entries_left:
        fail(f"plain_rewrite left {left} entries in the queue, not {entries_left}")
    return took


def measure_door(args, base, runs):
    files = os.path.join(base, "caller-files")
    os.makedirs(files)
    caller_files = []
    for n in range(SMALL_QUEUE):
        caller_files.append(os.path.join(files, f"OFFER{n}.ZIP"))
        with open(caller_files[-1], "wb") as f:
            f.write(b"PK" * 50)
    small = door_folder(base, "door-small", args.givro, args.driver, SMALL_QUEUE, caller_files)
    large = door_folder(base, "door-large", args.givro, args.driver, LARGE_QUEUE, caller_files)
    large_left = LARGE_QUEUE - SMALL_QUEUE

    door_call(small, 0)  # warm
    door_call(large, large_left)
    plain_rewrite(args.plain_rewrite, large, large_left)
    figures = {"start small": [], "start large": [], "end small": [], "end large": [], "plain": []}
    for _ in range(runs):
        start, end = door_call(small, 0)
        figures["start small"].append(start)
        figures["end small"].append(end)
        start, end = door_call(large, large_left)
        figures["start large"].append(start)
        figures["end large"].append(end)
        figures["plain"].append(plain_rewrite(args.plain_rewrite, large, large_left))
    return figures


# --- the report ---------------------------------------------------------------------------

def ms(values):
    return statistics.median(values) * 1000


def report(picker, door):
    rows = []
    ours, theirs = picker
    rows.append((f"picker open, {FOLDER_FILES:,} files", ms(ours), "find | sort", ms(theirs), 0.75))
    rows.append((f"door start-up, {LARGE_QUEUE:,} entries", ms(door["start large"]),
                 f"with {SMALL_QUEUE} entries", ms(door["start small"]), 3.0))
    rows.append((f"door clean-up, {LARGE_QUEUE:,} entries", ms(door["end large"]),
                 "plain_rewrite", ms(door["plain"]), 1.5))
    rows.append((f"driver's end to door's end, {SMALL_QUEUE}", ms(door["end small"]), "goal of 5 ms", 5.0, 1.0))
    print(f"{'figure':<36}{'ms':>9}  {'against':<18}{'ms':>9}{'ratio':>8}{'goal':>7}  met")
    met_all = True
    for name, value, against, base, goal in rows:
        ratio = value / base
        met = ratio <= goal
        met_all &= met
        print(f"{name:<36}{value:9.2f}  {against:<18}{base:9.2f}{ratio:8.2f}{goal:7.2f}  {'yes' if met else 'NO'}")
    return met_all


def default_base():
    if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
        return "/dev/shm"
    return tempfile.gettempdir()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--givromgr", required=True)
    parser.add_argument("--givro", required=True)
    parser.add_argument("--plain-rewrite", required=True, help="bench/door/plain_rewrite.cpp, built")
    parser.add_argument("--driver", required=True, help="bench/door/timed_driver.cpp, built")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--dir", default=default_base(), help="a tmpfs folder to work in")
    args = parser.parse_args()
    for name in ("givromgr", "givro", "plain_rewrite", "driver"):
        setattr(args, name, os.path.abspath(getattr(args, name)))

    base = tempfile.mkdtemp(prefix="givro-bench-", dir=args.dir)
    try:
        if len(os.path.join(base, "door-large", "GIVRO.DAT")) > 128 or len(args.driver) > 128:
            fail("the paths are longer than a queue or configuration field holds; pick a shorter --dir")
        folder = os.path.join(base, "files")
        build_picker_folder(folder, FOLDER_FILES)
        picker = measure_picker(args.givromgr, folder, args.runs)
        door = measure_door(args, base, args.runs)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return 0 if report(picker, door) else 1


if __name__ == "__main__":
    sys.exit(main())
