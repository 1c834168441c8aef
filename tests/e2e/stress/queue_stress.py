#!/usr/bin/env python3
"""Several doors and a sysop on one queue, as a BBS runs them.

Every round starts DOORS doors at once, each on its own pty and node for its own caller,
each taking its download. A stand-in driver records which caller was given which file and
reports each file in the DSZ log as real drivers write it; some files fail on their first
try and some the caller's receiver skips (a decline). Meanwhile entries are
appended and removed through the queue's lock protocol (the exclusive lock on GIVRO.LCK,
an append at the end or a rewrite renamed over GIVRO.DAT), as another tool would.

After the rounds the doors run on until no caller has anything left, then every appended
entry must have exactly one fate: delivered once to its own caller, skipped once by its
receiver, removed by the sysop, or still queued for a user who never called; and a
delete-after-sent file must be gone exactly when its last entry has left. Prints the counts;
exit 1 unless all faults are 0.

    queue_stress.py [--rounds N] [--doors N] [--seed N] [--entries N]   (GIVRO_BIN names the door)
"""
import argparse
import collections
import fcntl
import os
import random
import shutil
import stat
import sys
import tempfile
import time

import pexpect

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from door_harness import QUEUE_RECORD, config_record, givro_binary, queue_entry  # noqa: E402

# Records per file: "SENT\t<caller>\t<path>", or SKIPPED when the caller's receiver refused it.
# A file that is gone when the driver gets to it is reported as MISSING: a delete-after-sent
# file deleted before its last recipient. Each door's driver writes its log in the form of
# one real driver, drawn from the seed: the sent letter's case (STRESS_LETTER), the serial
# number after the path (STRESS_SERIAL) and whether it names the path or the file's name
# only (STRESS_NAMING).
STAND_IN_DRIVER = r"""#!/bin/sh
list=${4#@}
out="$STRESS_OUT/$$.txt"
logged() {
  name=$3
  [ "$STRESS_NAMING" = name ] && name=${3##*/}
  printf '%s %6d 115200 bps 24691 cps %3d errors     0 1024 %s %s\n' \
    "$1" "$2" "$4" "$name" "$STRESS_SERIAL" >> "$DSZLOG"
}
tr -d '\r' < "$list" | while IFS= read -r path; do
  [ -n "$path" ] || continue
  if [ ! -e "$path" ]; then
    printf 'MISSING\t%s\t%s\n' "$STRESS_CALLER" "$path" >> "$out"
    logged E 0 "$path" 1
    continue
  fi
  case "$path" in
    *flaky*)
      if [ ! -e "$path.tried" ]; then
        : > "$path.tried"
        logged E 0 "$path" 9
        continue
      fi ;;
    *skip*)
      printf 'SKIPPED\t%s\t%s\n' "$STRESS_CALLER" "$path" >> "$out"
      logged s 0 "$path" 0
      continue ;;
  esac
  printf 'SENT\t%s\t%s\n' "$STRESS_CALLER" "$path" >> "$out"
  logged "$STRESS_LETTER" "$(wc -c < "$path")" "$path" 0
done
"""

NOBODY = "NOBODY CALLS"


class Queue:
    """The lock protocol, as a tool outside the two programs takes part in it."""

    def __init__(self, folder):
        self.folder = folder
        self.path = os.path.join(folder, "GIVRO.DAT")

    def _locked(self):
        fd = os.open(os.path.join(self.folder, "GIVRO.LCK"), os.O_RDWR | os.O_CREAT, 0o664)
        fcntl.lockf(fd, fcntl.LOCK_EX)
        return fd

    def append(self, records):
        fd = self._locked()
        try:
            with open(self.path, "r+b") as f:
                size = os.fstat(f.fileno()).st_size
                f.seek(size - size % QUEUE_RECORD)
                f.write(b"".join(records))
        finally:
            os.close(fd)

    def remove_one(self, rng, users):
        """Removes one record queued for one of Users; returns it, or None."""
        fd = self._locked()
        try:
            with open(self.path, "rb") as f:
                data = f.read()
            records = [data[i:i + QUEUE_RECORD] for i in range(0, len(data) - len(data) % QUEUE_RECORD, QUEUE_RECORD)]
            choices = [i for i, r in enumerate(records) if user_of(r) in users]
            if not choices:
                return None
            gone = records.pop(rng.choice(choices))
            temp = os.path.join(self.folder, "GIVRODAT-stress%d.TMP" % os.getpid())
            with open(temp, "wb") as f:
                f.write(b"".join(records))
                f.flush()
                os.fsync(f.fileno())
            os.rename(temp, self.path)
            return gone
        finally:
            os.close(fd)

    def records(self):
        with open(self.path, "rb") as f:
            data = f.read()
        return [data[i:i + QUEUE_RECORD] for i in range(0, len(data) - len(data) % QUEUE_RECORD, QUEUE_RECORD)]


def user_of(record):
    return record[130:130 + record[129]].decode("cp437")


def path_of(record):
    return record[1:1 + record[0]].decode("cp437")


class Stress:
    def __init__(self, doors, seed):
        self.rng = random.Random(seed)
        self.folder = tempfile.mkdtemp(prefix="givro-stress-")
        self.files = os.path.join(self.folder, "files")
        self.out = os.path.join(self.folder, "out")
        os.mkdir(self.files)
        os.mkdir(self.out)
        os.symlink(givro_binary(), os.path.join(self.folder, "givro"))
        driver = os.path.join(self.folder, "driver.sh")
        with open(driver, "w") as f:
            f.write(STAND_IN_DRIVER)
        os.chmod(driver, 0o755)
        with open(os.path.join(self.folder, "GIVRO.CFG"), "wb") as f:
            f.write(config_record(dsz_path=driver))
        open(os.path.join(self.folder, "GIVRO.DAT"), "wb").close()
        self.queue = Queue(self.folder)
        self.callers = ["CALLER %d" % n for n in range(1, doors + 1)]
        self.queued = {}      # path -> the users it was queued for
        self.delete_after_sent = {}  # path -> whether its entries say so
        self.per_append = (1, 4)  # entries in one of the sysop's appends
        self.removed = []     # (user, path) the sysop took out
        self.serial = 0
        self.door_failures = 0
        self.verbose = False

    def new_entries(self, count):
        """Files for at least Count entries, as records in a random order."""
        records = []
        while len(records) < count:
            self.serial += 1
            roll = self.rng.random()
            users = [self.rng.choice(self.callers + [NOBODY])]
            if roll < 0.1:  # one file for two callers, deleted after the last one's download
                users = self.rng.sample(self.callers, 2)
            roll = self.rng.random()
            kind = "flaky" if roll < 0.1 else "skip" if roll < 0.15 else "plain"
            path = os.path.join(self.files, "f%06d-%s.bin" % (self.serial, kind))
            with open(path, "wb") as f:
                f.write(b"x" * self.rng.randint(1, 4000))
            delete = self.rng.random() < 0.5 or len(users) > 1
            self.delete_after_sent[path] = delete
            self.queued[path] = users
            records += [queue_entry(path, user, delete_after_sent=delete) for user in users]
        self.rng.shuffle(records)
        return records

    def drop_file(self, node):
        folder = os.path.join(self.folder, "node%d" % node)
        os.makedirs(folder, exist_ok=True)
        lines = [2, 0, 38400, "STRESS", 1, self.callers[node - 1], "", 20, 60, 1, node]
        path = os.path.join(folder, "DOOR32.SYS")
        with open(path, "wb") as f:
            f.write("".join("%s\r\n" % line for line in lines).encode("cp437"))
        return path

    def start_door(self, node):
        env = dict(os.environ)
        env.update({"GIVRO_SYSLOG": os.path.join(self.folder, "node%d" % node, "GIVRO.LOG"),
                    "GIVRO_LOGSTYLE": "short", "TERM": "xterm", "STRESS_OUT": self.out,
                    "STRESS_CALLER": self.callers[node - 1]})
        # The driver this node runs, as real ones differ.
        env["STRESS_LETTER"] = self.rng.choice("Zz")
        env["STRESS_SERIAL"] = str(self.rng.choice([-1, 0, self.rng.randint(1, 99999)]))
        env["STRESS_NAMING"] = self.rng.choice(["path", "name"])
        return pexpect.spawn(os.path.join(self.folder, "givro"), [str(node), self.drop_file(node)],
                             cwd=self.folder, env=env, dimensions=(25, 80), timeout=30, echo=False)

    def run_round(self, changes):
        doors = [self.start_door(node) for node in range(1, len(self.callers) + 1)]
        pending = list(doors)
        # The sysop's changes land at random moments of the round: while doors load their
        # tables, wait, send or clean up.
        plan = []
        if changes:
            plan = sorted([(self.rng.uniform(0, 3), "append") for _ in range(self.rng.randint(1, 3))] +
                          [(self.rng.uniform(0, 3), "remove") for _ in range(self.rng.randint(0, 2))])
        begun = time.time()
        deadline = begun + 60
        started = set()
        while (pending or plan) and time.time() < deadline:
            while plan and time.time() - begun >= plan[0][0]:
                _, change = plan.pop(0)
                if change == "append":
                    self.queue.append(self.new_entries(self.rng.randint(*self.per_append)))
                else:
                    gone = self.queue.remove_one(self.rng, self.callers)
                    if gone is not None:
                        self.removed.append((user_of(gone), path_of(gone)))
            for door in list(pending):
                if door in started:
                    if not door.isalive():
                        pending.remove(door)
                    continue
                # A door with nothing for its caller ends before its menu.
                index = door.expect_exact([b"Exit", pexpect.EOF, pexpect.TIMEOUT], timeout=0.01)
                if index == 0:
                    door.send(b"\r")  # Download, the bar's first item
                    started.add(door)
                elif index == 1:
                    pending.remove(door)
            time.sleep(0.01)
        for door in doors:
            door.expect(pexpect.EOF, timeout=30)
            door.close()
            if door.exitstatus != 0:
                self.door_failures += 1

    def waiting(self):
        return [r for r in self.queue.records() if user_of(r) in self.callers]

    def report(self):
        removed = set(self.removed)
        deliveries, skips, missing = [], [], 0
        for name in os.listdir(self.out):
            with open(os.path.join(self.out, name)) as f:
                for line in f:
                    kind, caller, path = line.rstrip("\n").split("\t")
                    if kind == "SENT":
                        deliveries.append((caller, path))
                    elif kind == "SKIPPED":
                        skips.append((caller, path))
                    elif (caller, path) not in removed:
                        # Gone before its last recipient had it. After the sysop removed the
                        # caller's entry mid-call, the file may rightly have gone with the
                        # other recipient's download.
                        missing += 1
                        self.note("file missing when sent", caller, path)
        delivered = collections.Counter(deliveries)
        skipped = collections.Counter(skips)
        remaining = {(user_of(r), path_of(r)) for r in self.queue.records()}
        entries = [(user, path) for path, users in self.queued.items() for user in users]
        lost = again = 0
        for entry in entries:
            times, declined = delivered[entry], skipped[entry]
            # A receiver's skip is a decline: the entry leaves as a delivered one does.
            if times + declined > 1 or (times + declined == 1 and entry in remaining):
                again += 1
                self.note("offered again after it left", entry, times, declined)
            if times + declined == 0 and entry not in removed and entry not in remaining:
                lost += 1
                self.note("lost", entry)
            if entry[0] != NOBODY and times + declined == 0 and entry in remaining:
                lost += 1  # a caller's entry that is never offered
                self.note("never offered", entry)
        misdelivered = sum(1 for caller, path in deliveries + skips if caller not in self.queued.get(path, []))
        # A delete-after-sent file goes with its last entry, and no other file goes at all.
        # When the sysop took one of its entries out, the file may stay: that is no download.
        left_behind = 0
        for path, users in self.queued.items():
            still = any((u, path) in remaining for u in users)
            if os.path.exists(path):
                if not still and self.delete_after_sent[path] and not any((u, path) in removed for u in users):
                    left_behind += 1
                    self.note("delete-after-sent file left behind", path)
            elif still or not self.delete_after_sent[path]:
                lost += 1
                self.note("file deleted while still queued" if still else "file deleted unasked", path)
        return {"entries": len(entries), "delivered": len(deliveries), "declined (receiver skipped)": len(skips),
                "removed": len(removed),
                "left for a user who never called": sum(1 for u, _ in remaining if u == NOBODY),
                "lost": lost + missing, "delivered again": again, "misdelivered": misdelivered,
                "files left behind": left_behind, "doors that failed": self.door_failures}

    def note(self, *what):
        if self.verbose:
            print(*what, file=sys.stderr)

    def cleanup(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def run(rounds, doors, seed=1, entries=None, progress=False, verbose=False, keep=False):
    stress = Stress(doors, seed)
    stress.verbose = verbose
    first = 20
    if entries:
        # A part before the first round, the rest in the sysop's appends (two a round on average).
        first = entries // (rounds + 1)
        per_append = max(1, (entries - first) // (2 * rounds))
        stress.per_append = (max(1, per_append // 2), per_append * 3 // 2)
    try:
        stress.queue.append(stress.new_entries(first))
        for n in range(rounds):
            stress.run_round(changes=True)
            if progress and (n + 1) % 50 == 0:
                print("round %d of %d" % (n + 1, rounds), file=sys.stderr, flush=True)
        drain = 0
        while stress.waiting() and drain < 20:
            stress.run_round(changes=False)
            drain += 1
        return stress.report()
    finally:
        if keep:
            print("kept " + stress.folder, file=sys.stderr)
        else:
            stress.cleanup()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--doors", type=int, default=4)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--entries", type=int, help="about this many entries in all (default: a few a round)")
    parser.add_argument("--verbose", action="store_true", help="name every fault found")
    parser.add_argument("--keep", action="store_true", help="keep the door folder")
    args = parser.parse_args()
    started = time.time()
    counts = run(args.rounds, args.doors, args.seed, args.entries, progress=args.rounds >= 50, verbose=args.verbose,
                 keep=args.keep)
    print("%d rounds of %d doors in %.0f s" % (args.rounds, args.doors, time.time() - started))
    for name, value in counts.items():
        print("%-34s %d" % (name, value))
    faults = sum(counts[name] for name in ("lost", "delivered again", "misdelivered", "files left behind",
                                           "doors that failed"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
