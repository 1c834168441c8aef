#!/usr/bin/env python3
"""terminal_caller.py RECEIVE_DIR STATUS_FILE [--header-again] -- the caller's terminal
program inside the host kit's `call --exec`: standard input is what the host sends,
standard output goes to the host. In the door it untags the second file and chooses
Download; when the sender's first ZMODEM header comes it starts a plain `rz` in
RECEIVE_DIR, as a terminal program starts its receiver on seeing that header (the header
itself is the terminal's, not rz's; with --header-again rz is given it too, as the kit's
own caller does, and answers it a second time), and afterwards waits for the host's doors
menu. What happened goes into
STATUS_FILE as JSON; the exit code is 0 when every step was reached."""

import json
import os
import re
import select
import subprocess
import sys
import time

RIGHT, DOWN, ENTER, SPACE, ESC = b"\x1b[C", b"\x1b[B", b"\r", b" ", b"\x1b"
ZRQINIT = b"**\x18B00"
XON = 0x11


class Line:
    def __init__(self):
        self.seen = bytearray()
        self.inp = sys.stdin.buffer.fileno()
        self.out = sys.stdout.buffer.fileno()

    def pump(self, timeout):
        ready, _, _ = select.select([self.inp], [], [], timeout)
        if not ready:
            return True
        data = os.read(self.inp, 65536)
        self.seen += data
        return bool(data)

    def wait_for(self, pattern, since, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            at = self.seen.find(pattern, since)
            if at >= 0:
                return at
            if not self.pump(0.2):
                break
        raise RuntimeError("no %r from the host" % pattern)

    def send(self, data, pause=0.3):
        os.write(self.out, data)
        time.sleep(pause)


def receive(line, start, folder, status):
    """rz on the line from offset start, until it ends."""
    errors = open(os.path.join(folder, os.pardir, "rz.stderr"), "wb")
    rz = subprocess.Popen(["rz"], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=errors, bufsize=0)
    rz.stdin.write(bytes(line.seen[start:]))
    rz_out = rz.stdout.fileno()
    deadline = time.time() + 120
    while rz.poll() is None and time.time() < deadline:
        ready, _, _ = select.select([line.inp, rz_out], [], [], 0.5)
        if line.inp in ready:
            data = os.read(line.inp, 65536)
            if not data:
                break
            line.seen += data
            try:
                rz.stdin.write(data)
            except BrokenPipeError:
                pass
        if rz_out in ready:
            data = os.read(rz_out, 65536)
            if data:
                os.write(line.out, data)
    try:
        rz.wait(10)
    except subprocess.TimeoutExpired:
        rz.kill()
        rz.wait()
    status["rz_exit"] = rz.returncode
    status["after_transfer"] = len(line.seen)


def main():
    folder, status_path = sys.argv[1], sys.argv[2]
    header_again = sys.argv[3:] == ["--header-again"]
    os.makedirs(folder, exist_ok=True)
    line = Line()
    status = {"steps": []}
    try:
        line.wait_for(b"Exit", 0)
        status["steps"].append("door menu bar")
        mark = len(line.seen)
        line.send(RIGHT + ENTER)
        line.wait_for(b"Arrow Keys", mark)
        line.send(DOWN)
        line.send(SPACE)
        mark = len(line.seen)
        line.send(ESC, pause=0.6)  # a lone ESC once the line is quiet
        line.wait_for(b"Download", mark)
        status["steps"].append("second file untagged")
        mark = len(line.seen)
        line.send(ENTER, pause=0)
        header = line.wait_for(ZRQINIT, mark, timeout=20)
        # The rest of the header, up to the XON that ends a hex header.
        line.wait_for(bytes([XON]), header)
        start = header if header_again else line.seen.find(bytes([XON]), header) + 1
        status["steps"].append("transfer started")
        receive(line, start, folder, status)
        if status["rz_exit"] != 0:
            raise RuntimeError("rz exited with %s" % status["rz_exit"])
        status["steps"].append("transfer ended")
        line.wait_for(b"Doors Menu", status["after_transfer"])
        status["steps"].append("doors menu again")
        code = 0
    except (RuntimeError, OSError) as problem:
        status["failure"] = str(problem)
        tail = re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]", b"", bytes(line.seen[-1500:]))
        status["last_seen"] = tail.decode("cp437")
        code = 1
    with open(status_path, "w") as out:
        json.dump(status, out, indent=1)
    return code


if __name__ == "__main__":
    sys.exit(main())
