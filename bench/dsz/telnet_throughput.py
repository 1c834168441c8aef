#!/usr/bin/env python3
"""ZMODEM throughput on a raw telnet line, as a ratio to lrzsz's sz alone sending the same
file raw on the same kind of socket (TCP on 127.0.0.1, rz behind the caller's end).

- dsz with DSZ_TELNET=1 on the socket, the caller decoding telnet in front of rz;
- with --givro, the door started by the telnet host stand-in on the socket it accepted,
  running dsz after its Download.

Each is timed from the sender's first ZMODEM header to rz's closing ZFIN, so start-up and
the door's two-second notice are not counted. The payload is random bytes, which hold
0xFF as often as any other byte; --ones sends a file of 0xFF bytes alone instead, which
doubles every byte on the line.
"""

import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "support")
sys.path.insert(0, SUPPORT)
import telnet_line  # noqa: E402
import zmodem_caller  # noqa: E402
from zmodem_throughput import bench_arguments, bench_folders, clear, session_seconds  # noqa: E402


def check(got, dest, size, what):
    if got.rz_code != 0:
        sys.exit(f"transfer failed ({what}): {got}")
    if os.path.getsize(os.path.join(dest, "payload.bin")) != size:
        sys.exit(f"transfer incomplete ({what})")


def connected_pair():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    caller = socket.create_connection(listener.getsockname())
    host, _ = listener.accept()
    listener.close()
    return caller, host


def timed_receive(fd, first, dest, from_line=None):
    """first: the line's bytes read so far, from the sender's first header on; from_line,
    if given, decodes the line's telnet."""
    start = time.monotonic()
    kwargs = {"from_line": from_line, "to_line": telnet_line.encode} if from_line else {}
    got = zmodem_caller.receive_on_fd(fd, dest, timeout=600, already_read=first, **kwargs)
    return got, session_seconds(got, start)


def read_to_start(sock, decode=None):
    seen = b""
    while zmodem_caller.ZMODEM_START not in seen:
        chunk = sock.recv(65536)
        if not chunk:
            sys.exit("the sender ended before its first header")
        seen += decode(chunk) if decode else chunk
    return seen[seen.index(zmodem_caller.ZMODEM_START):]


def on_socket(argv, dest, size, telnet):
    """argv sends on the host's end of a TCP connection; rz receives behind the caller's,
    through telnet decoding when telnet is set."""
    clear(dest)
    caller, host = connected_pair()
    env = dict(os.environ, DSZ_TELNET="1") if telnet else None
    sender = subprocess.Popen(argv, stdin=host, stdout=host, env=env)
    host.close()
    from_line = None
    if telnet:
        decoder = telnet_line.Decoder()
        from_line = lambda raw: decoder.feed(raw)[0]  # noqa: E731
    got, seconds = timed_receive(caller.fileno(), read_to_start(caller, from_line), dest, from_line)
    sender.wait(timeout=60)
    caller.close()
    check(got, dest, size, argv[0])
    return seconds


def door_telnet(dsz, payload, dest, size):
    import door_harness as dh

    clear(dest)
    folder = dh.DoorFolder()
    host = caller = None
    try:
        os.symlink(os.path.abspath(dsz), folder.file("dsz"))
        folder.write_config(dsz_path=folder.file("dsz"))
        folder.write_queue([dh.queue_entry(payload, "DEMO USER")])
        host = telnet_line.TelnetHost(folder)
        caller = telnet_line.TelnetCaller(host.port)
        host.accept(caller)
        host.start_door()
        caller.expect(b"Exit")
        caller.send(b"\r")
        at = caller.expect(zmodem_caller.ZMODEM_START, timeout=30)
        first, caller.data = bytes(caller.data[at:]), caller.data[:at]
        # The caller's own decoder goes on, without keeping every byte as the tests do.
        got, seconds = timed_receive(caller.sock.fileno(), first, dest, lambda raw: caller.decoder.feed(raw)[0])
        check(got, dest, size, "door on telnet")
        host.wait_door(timeout=60)
    finally:
        if caller:
            caller.close()
        if host:
            host.close()
        folder.cleanup()
    return seconds


def main():
    parser = bench_arguments(__doc__, "the door; with it, the door on the telnet line is measured too")
    parser.add_argument("--ones", action="store_true", help="a payload of 0xFF bytes alone")
    args = parser.parse_args()
    args.dsz = os.path.abspath(args.dsz)
    os.environ["DSZ_SZ"] = args.sz
    for name in ("DSZLOG", "DSZ_ESCAPE", "GIVRO_TELNET"):
        os.environ.pop(name, None)
    if args.givro:
        os.environ["GIVRO_BIN"] = os.path.abspath(args.givro)

    size = args.megabytes * 1024 * 1024
    with tempfile.TemporaryDirectory(prefix="givro-bench-") as root:
        src, dest, payload = bench_folders(root, size, b"\xff" * size if args.ones else None)

        senders = {"sz raw": lambda: on_socket([args.sz, "-b", "-q", "--", payload], dest, size, False),
                   "dsz telnet": lambda: on_socket([args.dsz, "sz", payload], dest, size, True)}
        if args.givro:
            senders["door telnet"] = lambda: door_telnet(args.dsz, payload, dest, size)
        # The senders alternate, so that drift in the machine's load hits all alike.
        times = {name: [] for name in senders}
        for _ in range(args.rounds):
            for name, run in senders.items():
                times[name].append(run())

    what = "0xFF bytes" if args.ones else "random bytes"
    print(f"telnet line, TCP on 127.0.0.1, {args.rounds} rounds of {args.megabytes} MB of {what}")
    for name, seconds in times.items():
        print(f"  {name:>12}: {args.megabytes / statistics.median(seconds):7.1f} MB/s median, "
              f"{args.megabytes / min(seconds):7.1f} MB/s best")
    for name in senders:
        if name == "sz raw":
            continue
        ratios = [raw / ours for raw, ours in zip(times["sz raw"], times[name])]
        print(f"  throughput ratio {name} / sz raw: {statistics.median(ratios):.3f} "
              f"(rounds from {min(ratios):.3f} to {max(ratios):.3f})")


if __name__ == "__main__":
    main()
