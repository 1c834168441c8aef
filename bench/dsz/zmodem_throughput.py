#!/usr/bin/env python3
"""ZMODEM throughput through dsz, and through the door and dsz, each as a ratio to lrzsz's
sz alone sending the same file to rz on the same kind of line.

- pipe pair: dsz against sz alone;
- pty (with --givro): the door on a pty running dsz after its Download, against sz alone on
  a raw pty; both are timed from the sender's first ZMODEM header to rz's end, so the
  door's own two-second notice before the transfer is not counted.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "support")
sys.path.insert(0, SUPPORT)
import zmodem_caller  # noqa: E402


def clear(folder):
    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))


def check(got, sender_code, dest, size, what):
    if (sender_code, got.rz_code) != (0, 0):
        sys.exit(f"transfer failed ({what}): sender {sender_code}, {got}")
    if os.path.getsize(os.path.join(dest, "payload.bin")) != size:
        sys.exit(f"transfer incomplete ({what})")


def over_pipes(argv, dest, size, cwd):
    clear(dest)
    start = time.perf_counter()
    got = zmodem_caller.receive_over_pipes(argv, dest, cwd=cwd, timeout=600)
    seconds = time.perf_counter() - start
    check(got, got.sender_code, dest, size, argv[0])
    return seconds


def session_seconds(got, start):
    # To rz's closing ZFIN: on a pty, lrzsz's sz may flush its final "OO" away, and the
    # wait for it is no part of the transfer.
    return (got.session_end or time.monotonic()) - start


def on_pty(argv, dest, size, what):
    """argv sends on a pty made as the door's harness makes one, put in raw mode as the
    door does."""
    import pexpect

    clear(dest)
    # The shell keeps the pty open a moment after the sender, as the door does after dsz
    # returns.
    script = 'stty raw -echo && "$@"; rc=$?; sleep 1; exit $rc'
    child = pexpect.spawn("/bin/sh", ["-c", script, "sh", *argv], dimensions=(25, 80), echo=False)
    try:
        child.expect_exact(zmodem_caller.ZMODEM_START, timeout=30)
        started, child.buffer = zmodem_caller.ZMODEM_START + child.buffer, b""
        start = time.monotonic()
        got = zmodem_caller.receive_on_fd(child.child_fd, dest, timeout=600, already_read=started)
        seconds = session_seconds(got, start)
        child.expect(pexpect.EOF, timeout=30)
        child.wait()
        check(got, child.exitstatus, dest, size, what)
    finally:
        if child.isalive():
            child.terminate(force=True)
    return seconds


def sz_on_pty(sz, payload, dest, size):
    return on_pty([sz, "-b", "-q", "--", payload], dest, size, "sz on a pty")


def door_on_pty(dsz, payload, dest, size):
    import door_harness as dh

    clear(dest)
    folder = dh.DoorFolder()
    try:
        os.symlink(os.path.abspath(dsz), folder.file("dsz"))
        folder.write_config(dsz_path=folder.file("dsz"))
        folder.write_queue([dh.queue_entry(payload, "DEMO USER")])
        session = folder.start()
        try:
            session.wait_menu()
            session.choose(dh.MENU_DOWNLOAD)
            session.expect(zmodem_caller.ZMODEM_START, timeout=30)
            child = session.child
            started, child.buffer = zmodem_caller.ZMODEM_START + child.buffer, b""
            start = time.monotonic()
            got = zmodem_caller.receive_on_fd(child.child_fd, dest, timeout=600, already_read=started)
            seconds = session_seconds(got, start)
            check(got, 0, dest, size, "door and dsz")
            session.wait_end(timeout=60)
        finally:
            session.kill()
    finally:
        folder.cleanup()
    return seconds


def bench_folders(root, size, content=None):
    """A sending and a receiving folder in root, and the payload of size bytes (random unless
    content is given) in the sending one; returns (src, dest, payload)."""
    src, dest = os.path.join(root, "src"), os.path.join(root, "dest")
    os.mkdir(src)
    os.mkdir(dest)
    payload = os.path.join(src, "payload.bin")
    with open(payload, "wb") as f:
        f.write(content if content is not None else os.urandom(size))
    return src, dest, payload


def report(title, megabytes, rounds, times, ours, theirs):
    # Each round runs the two back to back, so they meet the same load on the machine; the
    # ratio is the median of the rounds' own ratios.
    print(title)
    for name, seconds in times.items():
        print(f"  {name:>14}: {megabytes / statistics.median(seconds):7.1f} MB/s median, "
              f"{megabytes / min(seconds):7.1f} MB/s best ({rounds} rounds of {megabytes} MB)")
    ratios = [t / o for t, o in zip(times[theirs], times[ours])]
    print(f"  throughput ratio {ours} / {theirs}: {statistics.median(ratios):.3f} "
          f"(rounds from {min(ratios):.3f} to {max(ratios):.3f})")


def bench_arguments(description, givro_help):
    """The options every dsz benchmark takes; a benchmark adds its own before parsing."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dsz", required=True, help="the dsz program to measure")
    parser.add_argument("--givro", help=givro_help)
    parser.add_argument("--sz", default=shutil.which("sz") or "sz", help="lrzsz's sz")
    parser.add_argument("--megabytes", type=int, default=20)
    parser.add_argument("--rounds", type=int, default=7)
    return parser


def main():
    args = bench_arguments(__doc__, "the door; with it, the door and dsz are measured on a pty").parse_args()
    args.dsz = os.path.abspath(args.dsz)
    if args.givro:
        args.givro = os.path.abspath(args.givro)

    size = args.megabytes * 1024 * 1024
    os.environ["DSZ_SZ"] = args.sz
    with tempfile.TemporaryDirectory(prefix="givro-bench-") as root:
        src, dest, payload = bench_folders(root, size)
        listing = os.path.join(root, "FILES.LST")
        with open(listing, "wb") as f:
            f.write(payload.encode() + b"\r\n")

        # The two senders alternate, so that drift in the machine's load hits both alike.
        pipes = {"sz alone": [], "dsz": []}
        for _ in range(args.rounds):
            pipes["sz alone"].append(over_pipes([args.sz, "-b", "-q", "--", payload], dest, size, root))
            pipes["dsz"].append(over_pipes([args.dsz, "PORT", "1", "sz", "@" + listing], dest, size, root))
        report("pipe pair", args.megabytes, args.rounds, pipes, "dsz", "sz alone")

        if args.givro:
            os.environ["GIVRO_BIN"] = args.givro
            ptys = {"sz alone": [], "door and dsz": []}
            for _ in range(args.rounds):
                ptys["sz alone"].append(sz_on_pty(args.sz, payload, dest, size))
                ptys["door and dsz"].append(door_on_pty(args.dsz, payload, dest, size))
            report("pty", args.megabytes, args.rounds, ptys, "door and dsz", "sz alone")


if __name__ == "__main__":
    main()
