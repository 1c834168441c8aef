"""The caller's end of a ZMODEM download: lrzsz's rz receiving into a folder.

Two ways to reach the sender:
- receive_over_pipes starts the sender itself with its standard input and output joined
  to rz by a pipe pair (the fastest line, used for dsz alone and the throughput figure);
- receive_on_fd lets rz answer on a descriptor the test already holds, such as the master
  of the pty a door runs on, relaying bytes both ways until rz ends. rz never touches the
  pty itself, so the door's terminal modes stay as the door set them.
"""

import os
import select
import shutil
import subprocess
import time

# Every ZMODEM sender opens with a ZRQINIT hex header: "**", ZDLE, 'B', then type 00.
ZMODEM_START = b"**\x18B00"

RZ = shutil.which("rz") or "rz"


def _rz_command(extra=()):
    # Binary, and quiet so that nothing but protocol bytes leaves rz on its standard output.
    return [RZ, "-b", "-q", *extra]


class Received:
    """How a transfer ended: exit codes, rz's messages, and bytes left over for the test."""

    def __init__(self, rz_code, rz_messages, sender_code=None, leftover=b""):
        self.rz_code = rz_code
        self.rz_messages = rz_messages
        self.sender_code = sender_code
        self.leftover = leftover

    def __repr__(self):
        return (f"Received(rz_code={self.rz_code}, sender_code={self.sender_code}, "
                f"rz_messages={self.rz_messages!r})")


def _read_messages(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def receive_over_pipes(sender_argv, dest, env=None, cwd=None, timeout=120, sender_stderr=None):
    """Runs sender_argv with its standard input and output joined to rz, which receives into
    dest. Returns a Received with both exit codes; either program still running at the
    timeout is killed and its code is None."""
    to_sender_r, to_sender_w = os.pipe()
    to_rz_r, to_rz_w = os.pipe()
    messages = os.path.join(dest, ".rz-messages")
    with open(messages, "wb") as rz_err:
        rz = subprocess.Popen(_rz_command(), stdin=to_rz_r, stdout=to_sender_w, stderr=rz_err,
                              cwd=dest, close_fds=True)
    try:
        sender = subprocess.Popen(sender_argv, stdin=to_sender_r, stdout=to_rz_w,
                                  stderr=sender_stderr, env=env, cwd=cwd, close_fds=True)
    except BaseException:
        rz.kill()
        rz.wait()
        raise
    finally:
        for fd in (to_sender_r, to_sender_w, to_rz_r, to_rz_w):
            os.close(fd)
    deadline = time.monotonic() + timeout
    codes = []
    for proc in (sender, rz):
        try:
            codes.append(proc.wait(timeout=max(0.1, deadline - time.monotonic())))
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            codes.append(None)
    text = _read_messages(messages)
    os.unlink(messages)
    return Received(codes[1], text, sender_code=codes[0])


def receive_on_fd(fd, dest, timeout=120, already_read=b""):
    """Answers the sender on fd (a pty master or a socket) with rz receiving into dest.
    already_read holds bytes the test took from fd before (the start of the transfer); rz
    gets them first. Relays until rz ends, then stops reading fd; bytes read from fd that
    rz did not take are returned as leftover, for the test to go on reading the session."""
    messages = os.path.join(dest, ".rz-messages")
    with open(messages, "wb") as rz_err:
        rz = subprocess.Popen(_rz_command(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=rz_err, cwd=dest, close_fds=True, bufsize=0)
    rz_in, rz_out = rz.stdin.fileno(), rz.stdout.fileno()
    os.set_blocking(rz_in, False)
    to_rz = bytearray(already_read)
    to_fd = bytearray()
    leftover = bytearray()
    deadline = time.monotonic() + timeout
    fd_open = True
    try:
        while rz.poll() is None:
            if time.monotonic() > deadline:
                rz.kill()
                break
            readers = [rz_out] + ([fd] if fd_open and len(to_rz) < 1 << 20 else [])
            writers = ([rz_in] if to_rz else []) + ([fd] if to_fd else [])
            readable, writable, _ = select.select(readers, writers, [], 0.05)
            if fd in readable:
                try:
                    data = os.read(fd, 65536)
                except OSError:  # EIO: the pty's other side has closed
                    data = b""
                if data:
                    to_rz += data
                else:
                    fd_open = False
            if rz_out in readable:
                data = os.read(rz_out, 65536)
                if data:
                    to_fd += data
            if rz_in in writable and to_rz:
                try:
                    del to_rz[:os.write(rz_in, to_rz)]
                except BlockingIOError:
                    pass
                except BrokenPipeError:
                    break
            if fd in writable and to_fd:
                try:
                    del to_fd[:os.write(fd, to_fd)]
                except BlockingIOError:
                    pass
                except OSError:
                    fd_open = False
                    to_fd.clear()
        # rz's last words (the end of the session) still belong to the sender.
        while True:
            data = os.read(rz_out, 65536)
            if not data:
                break
            to_fd += data
        if to_fd and fd_open:
            try:
                os.write(fd, to_fd)
            except OSError:
                pass
        leftover = bytes(to_rz)
    finally:
        rz.stdin.close()
        rz.stdout.close()
        code = rz.wait()
    text = _read_messages(messages)
    os.unlink(messages)
    return Received(code, text, leftover=bytes(leftover))
