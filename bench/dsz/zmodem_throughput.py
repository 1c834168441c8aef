#!/usr/bin/env python3
"""ZMODEM throughput of dsz against lrzsz's sz alone, both sending the same file to rz over
the same kind of line (a pipe pair), printed as a ratio. dsz adds reading the list and one
fork and exec; the ratio shows that the transfer itself runs at sz's own speed."""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "support"))
import zmodem_caller  # noqa: E402


def timed_transfer(argv, dest, size, cwd):
    for name in os.listdir(dest):
        os.unlink(os.path.join(dest, name))
    start = time.perf_counter()
    got = zmodem_caller.receive_over_pipes(argv, dest, cwd=cwd, timeout=600)
    seconds = time.perf_counter() - start
    if (got.sender_code, got.rz_code) != (0, 0):
        sys.exit(f"transfer failed: {argv[0]}: {got}")
    if os.path.getsize(os.path.join(dest, "payload.bin")) != size:
        sys.exit(f"transfer incomplete: {argv[0]}")
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dsz", required=True, help="the dsz program to measure")
    parser.add_argument("--sz", default=shutil.which("sz") or "sz", help="lrzsz's sz")
    parser.add_argument("--megabytes", type=int, default=20)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()

    size = args.megabytes * 1024 * 1024
    with tempfile.TemporaryDirectory(prefix="givro-bench-") as root:
        src, dest = os.path.join(root, "src"), os.path.join(root, "dest")
        os.mkdir(src)
        os.mkdir(dest)
        payload = os.path.join(src, "payload.bin")
        with open(payload, "wb") as f:
            f.write(os.urandom(size))
        listing = os.path.join(root, "FILES.LST")
        with open(listing, "wb") as f:
            f.write(payload.encode() + b"\r\n")

        os.environ["DSZ_SZ"] = args.sz
        runs = {
            "sz alone": [args.sz, "-b", "-q", "--", payload],
            "dsz": [args.dsz, "PORT", "1", "sz", "@" + listing],
        }
        times = {name: [] for name in runs}
        # Alternate the two so that drift in the machine's load hits both alike.
        for _ in range(args.rounds):
            for name, argv in runs.items():
                times[name].append(timed_transfer(argv, dest, size, root))

    rates = {}
    for name, seconds in times.items():
        median = statistics.median(seconds)
        rates[name] = args.megabytes / median
        print(f"{name:>9}: {rates[name]:7.1f} MB/s (median of {args.rounds}, {args.megabytes} MB)")
    print(f"throughput ratio dsz / sz alone: {rates['dsz'] / rates['sz alone']:.3f}")


if __name__ == "__main__":
    main()
