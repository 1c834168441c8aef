"""Both ends of a raw telnet line, as a DOOR32 door meets it on Mystic, Synchronet or a
Windows host.

- TelnetHost stands in for the host: it listens on 127.0.0.1, negotiates ECHO, SGA and
  BINARY with the caller as hosts do, writes DOOR32.SYS with comm type 2 and the accepted
  socket's descriptor number, and starts the door with that socket inherited and no
  terminal anywhere. When the door ends it takes the line back, as a host does.
- TelnetCaller is the caller's telnet program: it answers negotiations, decodes IAC in
  what comes, doubles 0xFF in what it sends, and on the ZMODEM start pipes the transfer
  through real rz with its own IAC coding.
"""

import os
import select
import socket
import subprocess
import time

import zmodem_caller

IAC, DONT, DO, WONT, WILL, SB, SE, NOP = 255, 254, 253, 252, 251, 250, 240, 241
BINARY, ECHO, SGA, TTYPE, NAWS = 0, 1, 3, 24, 31

VERBS = {DO: "DO", DONT: "DONT", WILL: "WILL", WONT: "WONT"}


def command(verb, option):
    return bytes([IAC, verb, option])


def naws(width, height):
    """The window-size subnegotiation; a 255 in it is doubled, as RFC 1073 asks."""
    size = bytes([width >> 8, width & 255, height >> 8, height & 255])
    return bytes([IAC, SB, NAWS]) + size.replace(b"\xff", b"\xff\xff") + bytes([IAC, SE])


def encode(data):
    return bytes(data).replace(b"\xff", b"\xff\xff")


class Decoder:
    """RFC 854 on the receiving side: data out, and the peer's negotiations as
    (verb, option) pairs; subnegotiations and other commands are dropped."""

    def __init__(self):
        self.state = "data"
        self.verb = None

    def feed(self, data):
        data = bytes(data)
        head = b""
        if self.state == "iac" and data[:1] == b"\xff":
            head, data, self.state = b"\xff", data[1:], "data"
        # Most of a transfer is data whose every 0xFF is doubled: every run of them even,
        # but for one at the end whose pair the next read completes.
        if self.state == "data":
            odd_end = (len(data) - len(data.rstrip(b"\xff"))) % 2 == 1
            body = data[:-1] if odd_end else data
            if body.count(b"\xff") == 2 * body.count(b"\xff\xff"):
                if odd_end:
                    self.state = "iac"
                return head + body.replace(b"\xff\xff", b"\xff"), []
        out, commands = bytearray(head), []
        at = 0
        while at < len(data):
            if self.state == "data":
                iac = data.find(b"\xff", at)
                out += data[at:] if iac < 0 else data[at:iac]
                if iac < 0:
                    break
                self.state, at = "iac", iac + 1
                continue
            byte = data[at]
            at += 1
            if self.state == "iac":
                if byte == IAC:
                    out.append(IAC)
                    self.state = "data"
                elif byte in VERBS:
                    self.verb, self.state = byte, "option"
                elif byte == SB:
                    self.state = "sub"
                else:
                    self.state = "data"
            elif self.state == "option":
                commands.append((self.verb, byte))
                self.state = "data"
            elif self.state == "sub":
                if byte == IAC:
                    self.state = "sub-iac"
            elif self.state == "sub-iac":
                self.state = "data" if byte == SE else "sub"
        return bytes(out), commands


class TelnetCaller:
    """A telnet client on a connected socket. Every byte as it came is in raw, the decoded
    data in data, and every negotiation the peer sent in commands, in order."""

    # What a BBS terminal program agrees to: the host echoes and suppresses go-ahead, both
    # sides go binary, and the window size is told.
    ACCEPTS_WILL = (ECHO, SGA, BINARY)
    ACCEPTS_DO = (SGA, BINARY, NAWS)

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.raw = bytearray()
        self.data = bytearray()
        self.commands = []
        self.decoder = Decoder()
        self.agreed = set()

    def close(self):
        self.sock.close()

    def _answer(self, commands):
        for verb, option in commands:
            self.commands.append((verb, option))
            if verb in (WILL, DO):
                accepts = self.ACCEPTS_WILL if verb == WILL else self.ACCEPTS_DO
                if (verb, option) in self.agreed:
                    continue  # a mode in effect is never acknowledged again
                if option in accepts:
                    self.agreed.add((verb, option))
                    self.sock.sendall(command(DO if verb == WILL else WILL, option))
                    if verb == DO and option == NAWS:
                        self.sock.sendall(naws(80, 25))
                else:
                    self.sock.sendall(command(DONT if verb == WILL else WONT, option))

    def from_line(self, raw):
        """The line's bytes as the caller's program takes them: data back, negotiations
        answered."""
        self.raw += raw
        data, commands = self.decoder.feed(raw)
        self._answer(commands)
        return data

    def pump(self, timeout):
        """Reads what comes within timeout; False once the line has closed."""
        ready, _, _ = select.select([self.sock], [], [], timeout)
        if not ready:
            return True
        try:
            raw = self.sock.recv(65536)
        except ConnectionError:
            raw = b""
        if not raw:
            return False
        self.data += self.from_line(raw)
        return True

    def expect(self, pattern, since=0, timeout=10):
        """Waits until pattern is in the decoded data after offset since; its offset."""
        deadline = time.monotonic() + timeout
        while True:
            at = self.data.find(pattern, since)
            if at >= 0:
                return at
            if time.monotonic() > deadline or not self.pump(0.05):
                raise AssertionError(f"no {pattern!r} from the door; last bytes {bytes(self.data[-200:])!r}")

    def settle(self, seconds=0.3):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.pump(0.05):
            pass

    def send(self, data, pause=0.1):
        """Keys, coded as a telnet client codes them."""
        self.sock.sendall(encode(data))
        if pause:
            time.sleep(pause)

    def send_raw(self, data, pause=0.05):
        self.sock.sendall(data)
        if pause:
            time.sleep(pause)

    def wait_closed(self, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.pump(0.05):
                return
        raise AssertionError("the line did not close")

    def receive_zmodem(self, dest, timeout=60, mid_session=(), stop_when=None):
        """Once the sender's first header has come, runs rz on the line with this client's
        coding; mid_session are raw telnet commands slipped in among rz's answers, one
        before each of its first writes; stop_when is zmodem_caller's. Returns
        zmodem_caller's Received."""
        at = self.expect(zmodem_caller.ZMODEM_START, timeout=15)
        started, self.data = bytes(self.data[at:]), self.data[:at]
        slipped = list(mid_session)

        def to_line(data):
            return (slipped.pop(0) if slipped else b"") + encode(data)

        got = zmodem_caller.receive_on_fd(self.sock.fileno(), dest, timeout=timeout, already_read=started,
                                          from_line=self.from_line, to_line=to_line, stop_when=stop_when)
        self.data += got.leftover
        return got


class TelnetHost:
    """The host's side: accepts the caller, negotiates, and runs the door on the socket."""

    def __init__(self, folder):
        self.folder = folder
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.conn = None
        self.door = None
        self.answers = []

    def accept(self, caller, wait=1.0):
        """Takes the caller's call and negotiates as telnet BBS hosts do, reading the
        caller's answers for a moment (caller is pumped here, both being one process)."""
        self.conn, _ = self.listener.accept()
        self.conn.sendall(command(WILL, ECHO) + command(WILL, SGA) + command(DO, SGA) +
                          command(WILL, BINARY) + command(DO, BINARY) + command(DO, NAWS))
        decoder = Decoder()
        self.conn.setblocking(False)
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline and len(self.answers) < 6:
            caller.pump(0.02)
            try:
                _, commands = decoder.feed(self.conn.recv(4096))
                self.answers += commands
            except BlockingIOError:
                pass
        self.conn.setblocking(True)

    def start_door(self, extra_env=None, port="1"):
        fd = self.conn.fileno()
        drop = self.folder.write_drop(comm_type=2, descriptor=fd)
        env = dict(os.environ)
        for name in ("GIVRO_TELNET", "DSZ_TELNET", "GIVRO_CHARSET", "DSZLOG"):
            env.pop(name, None)
        env.update({"GIVRO_SYSLOG": self.folder.file("GIVRO.LOG"), "GIVRO_LOGSTYLE": "short",
                    "GIVRO_PAGE_DUMP": self.folder.file("page.dump")})
        env.update(extra_env or {})
        with open(self.folder.file("door.out"), "wb") as out:
            self.door = subprocess.Popen([self.folder.file("givro"), port, drop], pass_fds=[fd],
                                         stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                         cwd=self.folder.path, env=env, start_new_session=True)

    def wait_door(self, timeout=30):
        return self.door.wait(timeout=timeout)

    def back_at_the_host(self, text=b"\r\nBack at the BBS.\r\n"):
        """After the door: the host's own words on the line it kept, then hang-up."""
        self.conn.sendall(text)
        self.conn.close()
        self.conn = None

    def close(self):
        if self.door is not None and self.door.poll() is None:
            self.door.kill()
            self.door.wait()
        if self.conn is not None:
            self.conn.close()
        self.listener.close()
