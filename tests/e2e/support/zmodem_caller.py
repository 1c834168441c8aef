"""The caller's end of a ZMODEM download: lrzsz's rz receiving into a folder.

Two ways to reach the sender:
- receive_over_pipes starts the sender itself with its standard input and output joined
  to rz by a pipe pair (the fastest line, used for dsz alone and the throughput figure);
- receive_on_fd lets rz answer on a descriptor the test already holds, such as the master
  of the pty a door runs on, relaying bytes both ways until rz ends. rz runs on a pty of
  its own and never touches the door's, so the door's terminal modes stay as it set them.
"""

import os
import pty
import select
import shutil
import subprocess
import time
import tty

# Every ZMODEM sender opens with a ZRQINIT hex header: "**", ZDLE, 'B', then type 00.
ZMODEM_START = b"**\x18B00"
# The receiver's ZFIN, its answer to the sender's at the end of the session.
ZMODEM_FIN = b"**\x18B08"
# How long the sender's "OO" may take after the receiver's ZFIN before it counts as lost.
OVER_AND_OUT_WAIT = 0.5
# How long rz may go on once the line has closed and it has had every byte: nothing more
# can come, so it is a caller hanging up rather than waiting out its timeouts.
LINE_GONE_WAIT = 3.0

RZ = shutil.which("rz") or "rz"


def _rz_command(extra=()):
    # Binary; quiet, so that nothing but protocol bytes leaves rz on its standard output;
    # names kept as sent (rz would lower-case a name in capitals).
    return [RZ, "-b", "-q", "-u", *extra]


class Received:
    """How a transfer ended: exit codes, rz's messages, and bytes left over for the test."""

    def __init__(self, rz_code, rz_messages, sender_code=None, leftover=b"", session_end=None):
        self.rz_code = rz_code
        self.rz_messages = rz_messages
        self.sender_code = sender_code
        self.leftover = leftover
        # time.monotonic() when rz closed the session (its ZFIN), when it was seen
        self.session_end = session_end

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


def receive_on_fd(fd, dest, timeout=120, already_read=b"", stop_when=None, from_line=None, to_line=None,
                  rz_options=()):
    """Answers the sender on fd (a pty master or a socket) with rz receiving into dest.
    already_read holds bytes the test took from fd before (the start of the transfer); rz
    gets them first. Relays until rz ends, then stops reading fd; bytes read from fd that
    rz did not take are returned as leftover, for the test to go on reading the session.

    When fd is a pty master, something on the sender's side should hold the pty open until
    rz ends (the door does), so that the sender's last bytes are not lost to EIO.

    stop_when, if given, is asked all along; when it answers true, rz is killed there, as a
    caller who gives up mid-batch.

    from_line and to_line, if given, turn the line's bytes into rz's and rz's into the
    line's (a telnet caller's coding); already_read is rz's already.

    rz_options are rz's own options besides binary and quiet, such as -r (resume) or -E
    (rename a file it has)."""
    messages = os.path.join(dest, ".rz-messages")
    # rz runs on a terminal of its own, as a caller's terminal program does: lrzsz's sz on
    # a terminal sends one short frame per acknowledgement to an rz on a pipe.
    rz_pty, rz_tty = pty.openpty()
    tty.setraw(rz_tty)
    with open(messages, "wb") as rz_err:
        rz = subprocess.Popen(_rz_command(rz_options), stdin=rz_tty, stdout=rz_tty, stderr=rz_err, cwd=dest,
                              close_fds=True, start_new_session=True)
    os.close(rz_tty)
    os.set_blocking(rz_pty, False)
    to_rz = bytearray(already_read)
    to_fd = bytearray()
    deadline = time.monotonic() + timeout
    fd_open = True
    # lrzsz's sz on a terminal writes its closing "OO" and at once flushes the line, which
    # on a pty can discard it unread; rz then waits 30 s for it with the files complete.
    # When it has not come shortly after rz's ZFIN, rz is given it.
    finished_at = session_end = line_gone_at = None
    rz_tail = b""
    try:
        while rz.poll() is None:
            now = time.monotonic()
            if now > deadline or (stop_when is not None and stop_when()) or \
                    (line_gone_at is not None and now - line_gone_at > LINE_GONE_WAIT):
                rz.kill()
                break
            if finished_at is not None and now - finished_at > OVER_AND_OUT_WAIT:
                to_rz += b"OO"
                finished_at = None
            readers = [rz_pty] + ([fd] if fd_open and len(to_rz) < 1 << 20 else [])
            writers = ([rz_pty] if to_rz else []) + ([fd] if fd_open and to_fd else [])
            readable, writable, _ = select.select(readers, writers, [], 0.05)
            if not fd_open and not to_rz and line_gone_at is None:
                line_gone_at = now
            if fd in readable:
                data = _read(fd)
                if data == b"":
                    fd_open = False
                elif data:
                    to_rz += from_line(data) if from_line else data
            if rz_pty in readable:
                data = _read(rz_pty) or b""
                if ZMODEM_FIN in rz_tail + data:
                    finished_at = session_end = time.monotonic()
                rz_tail = (rz_tail + data)[-len(ZMODEM_FIN):]
                if data and to_line:
                    data = to_line(data)
                to_fd += data
            if rz_pty in writable and to_rz:
                written = _write(rz_pty, to_rz)
                if written < 0:
                    break
                del to_rz[:written]
            if fd in writable and to_fd:
                written = _write(fd, to_fd)
                if written < 0:
                    fd_open = False
                    to_fd.clear()
                else:
                    del to_fd[:written]
        # rz's last words (the end of the session) still belong to the sender.
        while True:
            data = _read(rz_pty)
            if not data:
                break
            to_fd += to_line(data) if to_line else data
        if fd_open and to_fd:
            _write(fd, to_fd)
    finally:
        os.close(rz_pty)
        code = rz.wait()
    text = _read_messages(messages)
    os.unlink(messages)
    return Received(code, text, leftover=bytes(to_rz), session_end=session_end)


def _read(fd):
    """Bytes ready on fd; None when none are; b"" at its end (EIO once a pty's other side
    has closed)."""
    try:
        return os.read(fd, 65536)
    except BlockingIOError:
        return None
    except OSError:
        return b""


def _write(fd, data):
    """How much of data went to fd; 0 when it is full, -1 when it is gone."""
    try:
        return os.write(fd, data)
    except BlockingIOError:
        return 0
    except OSError:
        return -1


def receive_over_line(sender_argv, line, dest, env=None, timeout=60, **options):
    """Runs sender_argv on a lossy_line.Line's sender end with rz answering at its caller
    end (options as receive_on_fd's); rz goes when the line is cut or cancels, as a
    caller's program does. Returns a Received with both exit codes."""
    sender = subprocess.Popen(sender_argv, stdin=line.sender_end, stdout=line.sender_end, env=env,
                              close_fds=True)
    line.hand_over()
    try:
        got = receive_on_fd(line.caller_end.fileno(), dest, timeout=timeout,
                            stop_when=line.caller_gone.is_set, **options)
        got.sender_code = sender.wait(timeout=timeout)
    finally:
        if sender.poll() is None:
            sender.kill()
            sender.wait()
    return got
