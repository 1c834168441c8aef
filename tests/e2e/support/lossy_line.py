"""A line between a ZMODEM sender and the caller's receiver that can be made worse than a
real one, or slower, and that counts what crossed it.

The sender runs on sender_end (a socket, its standard input and output); the caller's
side (zmodem_caller.receive_on_fd) answers on caller_end. A thread carries the bytes
between them until either side ends or the line is cut:

- drop_rate, corrupt_rate: the share of the sender's bytes dropped or changed on the
  way, at places drawn from seed, so that a run can be repeated; with damage_answers
  the receiver's bytes are damaged alike;
- cut_after: the line drops once that many of the sender's bytes have crossed (both
  ends see it close, as when a caller's modem hangs up);
- cancel_after: once that many of the sender's bytes have crossed, the sender is given
  ZMODEM's cancel sequence in place of the receiver's answers, as a caller's program
  sends it when the caller gives up (the receiver is to be stopped then);
- bytes_per_second: the sender's bytes cross at that rate and no faster;
- eat_controls: control characters from the sender (either parity) are taken out, as by
  a network that acts on them, but for those a ZMODEM frame needs as they are: ZDLE, and
  a hex header's CR, LF and XON. Only a sender that escapes every control character, as
  a receiver asking ESCCTL wants, gets through whole.

caller_gone is set once the line is cut or the caller cancelled.

carried and answered count the bytes that reached the receiver and the sender.
"""

import random
import select
import socket
import threading
import time

CHUNK = 16384
# Bytes read ahead of the far end at most, so that the sender feels a slow line.
HELD = 1 << 16
# What a line that eats control characters leaves alone.
FRAME_CONTROLS = {0x18, 0x0D, 0x0A, 0x8A, 0x11}
EATEN = bytes(b for b in range(256) if (b & 0x7F) < 0x20 and b not in FRAME_CONTROLS)
# On a paced line, how far ahead of the wire bytes may be handed on, in seconds.
PACE_AHEAD = 0.002
# Eight CANs and ten backspaces to wipe them from a terminal, as receivers send it.
CANCEL = b"\x18" * 8 + b"\x08" * 10


class _Damage:
    """Where the next bytes of one direction are dropped or changed."""

    def __init__(self, rng, drop_rate, corrupt_rate):
        self.rng = rng
        self.drop_share = drop_rate / (drop_rate + corrupt_rate) if drop_rate + corrupt_rate else 0
        self.rate = drop_rate + corrupt_rate
        self.next_at = self._gap(0)
        self.dropped = self.corrupted = 0

    def _gap(self, at):
        return at + int(self.rng.expovariate(self.rate)) if self.rate else None

    def apply(self, data, at):
        """data is the stream's bytes from offset at on; returns what reaches the far end."""
        if self.next_at is None or self.next_at >= at + len(data):
            return data
        out = bytearray()
        start = 0
        while self.next_at is not None and self.next_at < at + len(data):
            here = self.next_at - at
            out += data[start:here]
            if self.rng.random() < self.drop_share:
                self.dropped += 1
            else:
                out.append(data[here] ^ self.rng.randrange(1, 256))
                self.corrupted += 1
            start = here + 1
            self.next_at = self._gap(self.next_at + 1)
        return bytes(out + data[start:])


class Line:
    def __init__(self, seed=1, drop_rate=0.0, corrupt_rate=0.0, damage_answers=False, cut_after=None,
                 cancel_after=None, bytes_per_second=None, eat_controls=False):
        self.sender_end, self._near = socket.socketpair()
        self.caller_end, self._far = socket.socketpair()
        rng = random.Random(seed)
        self._forward_damage = _Damage(rng, drop_rate, corrupt_rate)
        self._back_damage = _Damage(rng, drop_rate, corrupt_rate) if damage_answers else None
        self.cut_after = cut_after
        self.cancel_after = cancel_after
        self.bytes_per_second = bytes_per_second
        self.eat_controls = eat_controls
        self.carried = 0
        self.answered = 0
        self.sent = 0  # the sender's bytes taken off the line, whether or not they arrived
        self.first_byte_at = self.last_byte_at = None
        self._wire_free_at = 0.0
        self.cut = threading.Event()
        self.caller_gone = threading.Event()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    @property
    def dropped(self):
        return self._forward_damage.dropped

    @property
    def corrupted(self):
        return self._forward_damage.corrupted

    def close(self):
        """Ends the line; the ends handed out are closed too."""
        self._stop.set()
        self._thread.join(timeout=10)
        for end in (self.sender_end, self.caller_end):
            end.close()

    def hand_over(self):
        """After the sender has been started on sender_end: this process's copy goes, so
        that the sender alone holds that end."""
        self.sender_end.close()

    def _allowed(self, now):
        """How many of the sender's bytes may cross now; None when as many as there are.
        A paced line is a wire of that rate: time it stood idle is not made up later."""
        if self.bytes_per_second is None:
            return None
        self._wire_free_at = max(self._wire_free_at, now)
        allowed = int((now + PACE_AHEAD - self._wire_free_at) * self.bytes_per_second)
        # A rate below a byte per PACE_AHEAD still moves a byte whenever the wire is free.
        return max(allowed, 1 if self._wire_free_at <= now else 0)

    def _cut(self):
        self.cut.set()
        self.caller_gone.set()

    def _run(self):
        for end in (self._near, self._far):
            end.setblocking(False)
        forward, back = bytearray(), bytearray()
        near_open = True
        try:
            # Until the line is cut or ended, the receiver hangs up, or the sender has ended
            # and all it sent has crossed.
            while not self._stop.is_set() and not self.cut.is_set() and (near_open or forward):
                allowed = self._allowed(time.monotonic())
                readers = ([self._near] if near_open and len(forward) < HELD else []) + \
                          ([self._far] if len(back) < HELD else [])
                writers = ([self._far] if forward and allowed != 0 else []) + ([self._near] if back else [])
                wait = 0.05 if allowed != 0 else 0.0005
                readable, writable, _ = select.select(readers, writers, [], wait)
                if self._near in readable:
                    data = _recv(self._near)
                    if data == b"":
                        near_open = False
                    elif data:
                        if self.first_byte_at is None:
                            self.first_byte_at = time.monotonic()
                        damaged = self._forward_damage.apply(data, self.sent)
                        forward += damaged.translate(None, EATEN) if self.eat_controls else damaged
                        self.sent += len(data)
                if self._far in readable:
                    data = _recv(self._far)
                    if data == b"":
                        break
                    if data and self._back_damage:
                        data = self._back_damage.apply(data, self.answered + len(back))
                    if not self.caller_gone.is_set():
                        back += data or b""
                if self._far in writable and self._carry(forward, allowed) < 0:
                    break
                if self.cancel_after is not None and self.carried >= self.cancel_after and not self.caller_gone.is_set():
                    self.caller_gone.set()
                    back[:] = CANCEL
                if self._near in writable and back:
                    written = _send(self._near, back)
                    if written < 0:
                        break
                    self.answered += written
                    del back[:written]
        finally:
            # Either end going is the line going, for the other end too.
            self._near.close()
            self._far.close()

    def _carry(self, forward, allowed):
        size = min(len(forward), CHUNK if allowed is None else min(CHUNK, allowed))
        if self.cut_after is not None:
            size = min(size, self.cut_after - self.carried)
        written = _send(self._far, forward[:size]) if size > 0 else 0
        if written > 0:
            self.carried += written
            self.last_byte_at = time.monotonic()
            if self.bytes_per_second is not None:
                self._wire_free_at += written / self.bytes_per_second
            del forward[:written]
        if self.cut_after is not None and self.carried >= self.cut_after:
            self._cut()
        return written


def _recv(sock):
    """Bytes ready; None when none are; b"" at the end."""
    try:
        return sock.recv(CHUNK)
    except BlockingIOError:
        return None
    except OSError:
        return b""


def _send(sock, data):
    try:
        return sock.send(data)
    except BlockingIOError:
        return 0
    except OSError:
        return -1
