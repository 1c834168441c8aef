#!/usr/bin/env python3
"""Throughput of dsz's own ZMODEM sender, a file of random bytes to rz each time:

- against lrzsz's sz alone: on a pty, rz on a pty of its own behind it as a caller's
  program runs, timed from the sender's first header to rz's closing ZFIN; and on a
  socket (TCP on 127.0.0.1, and a Unix socket pair) with rz on its other end, timed from
  the start to rz's end;
- on a line of a fixed byte rate (a pump pacing the sender's bytes), as a share of that
  line's raw rate: the same pump carrying the file's bytes as they are, from the first
  byte to the last.
"""

import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "support")
sys.path.insert(0, SUPPORT)
import zmodem_caller  # noqa: E402
from lossy_line import Line  # noqa: E402
from telnet_throughput import connected_pair  # noqa: E402
from zmodem_throughput import bench_arguments, bench_folders, check, clear, on_pty, report  # noqa: E402

# How long each paced transfer takes, about: long enough that start-up is a small part.
PACED_SECONDS = 4


def rz_on_socket(argv, dest, size, tcp):
    clear(dest)
    caller, host = connected_pair() if tcp else socket.socketpair()
    start = time.perf_counter()
    sender = subprocess.Popen(argv, stdin=host, stdout=host)
    rz = subprocess.Popen([zmodem_caller.RZ, "-b", "-q", "-u"], stdin=caller, stdout=caller, cwd=dest,
                          stderr=subprocess.DEVNULL)
    host.close()
    caller.close()
    rz.wait(timeout=600)
    seconds = time.perf_counter() - start
    check(zmodem_caller.Received(rz.returncode, ""), sender.wait(timeout=60), dest, size, argv[0])
    return seconds


def paced_zmodem(dsz, payload, dest, size, rate):
    clear(dest)
    line = Line(bytes_per_second=rate)
    try:
        got = zmodem_caller.receive_over_line([dsz, "sz", payload], line, dest, timeout=600)
    finally:
        line.close()
    check(got, got.sender_code, dest, size, f"dsz at {rate} bytes/s")
    return got.session_end - line.first_byte_at


def paced_raw(payload, size, rate):
    """The same line carrying the file's bytes with nothing around them."""
    line = Line(bytes_per_second=rate)
    try:
        def write():
            with open(payload, "rb") as f:
                line.sender_end.sendall(f.read())
            line.sender_end.shutdown(socket.SHUT_WR)

        writer = threading.Thread(target=write)
        writer.start()
        got = 0
        while True:
            chunk = line.caller_end.recv(1 << 16)
            if not chunk:
                break
            got += len(chunk)
        writer.join()
    finally:
        line.close()
    if got != size:
        sys.exit(f"the paced line lost bytes: {got} of {size}")
    return line.last_byte_at - line.first_byte_at


def main():
    parser = bench_arguments(__doc__, "not used")
    parser.add_argument("--rates", default="2,8", help="the paced lines' rates in MB/s, comma-separated")
    # Sockets run several times as fast as a pty behind a relay: a larger file there keeps
    # start-up and the session's end a small part of the time.
    parser.add_argument("--socket-megabytes", type=int, default=256)
    parser.set_defaults(megabytes=64, rounds=5)
    args = parser.parse_args()
    args.dsz = os.path.abspath(args.dsz)
    for name in ("DSZ_SZ", "DSZLOG", "DSZ_ESCAPE", "DSZ_TELNET", "DSZ_STDERR"):
        os.environ.pop(name, None)

    size = args.megabytes * 1024 * 1024
    with tempfile.TemporaryDirectory(prefix="givro-bench-") as root:
        src, dest, payload = bench_folders(root, size)
        big = os.path.join(root, "big", "payload.bin")
        os.mkdir(os.path.dirname(big))
        with open(big, "wb") as f:
            for _ in range(args.socket_megabytes):
                f.write(os.urandom(1024 * 1024))
        big_size = args.socket_megabytes * 1024 * 1024

        # Each round runs both senders back to back, so that drift in the machine's load
        # hits both alike.
        for title, megabytes, run in (
                ("pty", args.megabytes, lambda sender: on_pty([*sender, payload], dest, size, sender[0])),
                ("TCP on 127.0.0.1", args.socket_megabytes,
                 lambda sender: rz_on_socket([*sender, big], dest, big_size, True)),
                ("Unix socket pair", args.socket_megabytes,
                 lambda sender: rz_on_socket([*sender, big], dest, big_size, False))):
            times = {"sz alone": [], "dsz": []}
            for _ in range(args.rounds):
                times["sz alone"].append(run([args.sz, "-b", "-q", "--"]))
                times["dsz"].append(run([args.dsz, "sz"]))
            report(title, megabytes, args.rounds, times, "dsz", "sz alone")

        for rate in (float(r) * 1024 * 1024 for r in args.rates.split(",")):
            paced_size = int(rate * PACED_SECONDS)
            # Named as the checks expect the received file to be.
            os.makedirs(os.path.join(root, "paced"), exist_ok=True)
            paced = os.path.join(root, "paced", "payload.bin")
            with open(paced, "wb") as f:
                f.write(os.urandom(paced_size))
            zmodem, raw = [], []
            for _ in range(args.rounds):
                raw.append(paced_raw(paced, paced_size, rate))
                zmodem.append(paced_zmodem(args.dsz, paced, dest, paced_size, rate))
            ratios = [r / z for r, z in zip(raw, zmodem)]
            megabytes = paced_size / (1024 * 1024)
            print(f"paced line of {rate / (1024 * 1024):g} MB/s, {args.rounds} rounds of {megabytes:.1f} MB")
            print(f"  raw bytes: {megabytes / statistics.median(raw):7.3f} MB/s median")
            print(f"  dsz      : {megabytes / statistics.median(zmodem):7.3f} MB/s median")
            print(f"  dsz / the line's raw rate: {statistics.median(ratios):.3f} "
                  f"(rounds from {min(ratios):.3f} to {max(ratios):.3f})")


if __name__ == "__main__":
    main()
