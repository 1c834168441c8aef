#!/usr/bin/env python3
"""givromgr's queue commands and the door's logon notice on a queue of 1,000,000 entries,
each timed beside command_floor (bench/manager/command_floor.cpp: the same job as a plain
loop reading the queue a block per read()) in the same run and printed as a ratio, and the
peak memory of each command at 10 and at 1,000,000 entries:

  list, list --json, remove   goal: 2 x the floor at most
  waiting, givro --notice     goal: 1.2 x the floor's waiting at most
  peak memory                 goal: the same at 10 and at 1,000,000 entries (within 1 MB)

Output goes to /dev/null. Everything runs on tmpfs (/dev/shm unless --dir says otherwise);
each figure is the median of --runs runs, the contenders taking turns.

    cmake -S . -B build -DGIVRO_BENCH=ON && cmake --build build --target bench_commands
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(BENCH, "..", "tests", "e2e", "support"))
sys.path.insert(0, BENCH)
sys.dont_write_bytecode = True
from door_harness import config_record, queue_entry  # noqa: E402
from whole_process_ratios import bench_door_folder, default_base  # noqa: E402

LARGE = 1_000_000
SMALL = 10
USERS = 5000
# Every name is as long as the caller's, so the name test has to look at the letters.
CALLER = "USER 0042"
MEMORY_SLACK_KB = 1024


def fail(message):
    sys.exit(f"command_ratios: {message}")


def door_folder(base, name, givro, entries):
    folder = bench_door_folder(base, name, givro, config_record(), CALLER, 38400)
    with open(os.path.join(folder, "GIVRO.DAT.master"), "wb") as f:
        chunk = []
        for n in range(entries):
            chunk.append(queue_entry(f"/srv/bbs/files/area{n % 40}/FILE{n:07}.ZIP", f"USER {n % USERS:04}"))
            if len(chunk) == 10_000:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))
    fresh_queue(folder)
    return folder


def fresh_queue(folder):
    shutil.copyfile(os.path.join(folder, "GIVRO.DAT.master"), os.path.join(folder, "GIVRO.DAT"))


def run(args, folder):
    """Seconds of one run and what it wrote on standard error; its output is dropped."""
    env = dict(os.environ, GIVRO_SYSLOG=os.path.join(folder, "GIVRO.LOG"))
    env.pop("TERM", None)
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(args, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=null,
                                 stderr=subprocess.PIPE, start_new_session=True)
        errors = child.stderr.read()
        child.wait()
    took = time.monotonic() - start
    if child.returncode != 0:
        fail(f"{' '.join(args)} ended with {child.returncode}: {errors.decode(errors='replace')}")
    return took, errors


def peak_kb(floor, args, folder):
    """The peak resident kilobytes of one run, taken by the floor program, which is small:
    a child's peak also counts what its parent held before the exec."""
    _, errors = run([floor, "peak", *args], folder)
    return int(errors.decode().split()[-1])


def contenders(args, folder):
    """The pairs of (name, ours, floor, goal, queue rewritten by both)."""
    mgr, floor = [args.givromgr, "--dir", folder], [args.floor]
    notice = [os.path.join(folder, "givro"), "--notice", "1", os.path.join(folder, "DOOR32.SYS")]
    return [
        ("list", mgr + ["list"], floor + ["list", folder], 2.0, False),
        ("list --json", mgr + ["list", "--json"], floor + ["json", folder], 2.0, False),
        ("remove", mgr + ["remove", "--user", CALLER], floor + ["remove", folder, CALLER], 2.0, True),
        ("waiting", mgr + ["waiting", CALLER], floor + ["waiting", folder, CALLER], 1.2, False),
        ("givro --notice", notice, floor + ["waiting", folder, CALLER], 1.2, False),
    ]


def measure(args, base):
    large = door_folder(base, "large", args.givro, LARGE)
    small = door_folder(base, "small", args.givro, SMALL)
    times = {}
    for name, ours, theirs, goal, rewrites in contenders(args, large):
        mine, floor = [], []
        for turn in range(args.runs + 1):  # the first turn warms both
            for side, figures in ((ours, mine), (theirs, floor)):
                if rewrites:
                    fresh_queue(large)
                took, _ = run(side, large)
                if turn > 0:
                    figures.append(took)
        times[name] = (statistics.median(mine), statistics.median(floor), goal)
    memory = {}
    for folder, entries in ((small, SMALL), (large, LARGE)):
        for name, ours, _, _, rewrites in contenders(args, folder):
            fresh_queue(folder)
            memory.setdefault(name, {})[entries] = peak_kb(args.floor, ours, folder)
    return times, memory


def report(times, memory):
    met_all = True
    print(f"{'command, ' + format(LARGE, ',') + ' entries':<34}{'ms':>9}{'floor ms':>10}{'ratio':>8}{'goal':>7}  met")
    for name, (mine, floor, goal) in times.items():
        ratio = mine / floor
        met = ratio <= goal
        met_all &= met
        print(f"{name:<34}{mine * 1000:9.1f}{floor * 1000:10.1f}{ratio:8.2f}{goal:7.2f}  {'yes' if met else 'NO'}")
    print()
    print(f"{'peak memory (max RSS)':<34}{format(SMALL, ',') + ' entries':>14}{format(LARGE, ',') + ' entries':>20}  flat")
    for name, by_size in memory.items():
        flat = by_size[LARGE] - by_size[SMALL] <= MEMORY_SLACK_KB
        met_all &= flat
        print(f"{name:<34}{by_size[SMALL] / 1024:11.1f} MB{by_size[LARGE] / 1024:17.1f} MB  {'yes' if flat else 'NO'}")
    return met_all


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--givromgr", required=True)
    parser.add_argument("--givro", required=True)
    parser.add_argument("--floor", required=True, help="bench/manager/command_floor.cpp, built")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--dir", default=default_base(), help="a tmpfs folder to work in")
    args = parser.parse_args()
    for name in ("givromgr", "givro", "floor"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    base = tempfile.mkdtemp(prefix="givro-bench-", dir=args.dir)
    try:
        times, memory = measure(args, base)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return 0 if report(times, memory) else 1


if __name__ == "__main__":
    sys.exit(main())
