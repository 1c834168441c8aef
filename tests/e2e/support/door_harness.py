"""Runs the real givro in a temporary door folder, as a caller on a pty would meet it.

A door folder holds a link to the built givro (so that folder is the door directory),
GIVRO.CFG, GIVRO.DAT, a DOOR32.SYS for the caller and the system log GIVRO.LOG. The
path of the built givro comes from the GIVRO_BIN environment variable.
"""

import io
import os
import re
import shutil
import stat
import struct
import tempfile
import time

import pexpect

QUEUE_RECORD = 167
CONFIG_RECORD = 266

# The caller's keys, as an ANSI terminal sends them.
UP, DOWN, RIGHT, LEFT = b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D"
ENTER, SPACE, ESC = b"\r", b" ", b"\x1b"

MENU_DOWNLOAD, MENU_TAG, MENU_INFO, MENU_EXIT = 1, 2, 3, 4


def pstring(text, maximum):
    data = text.encode("cp437") if isinstance(text, str) else bytes(text)
    data = data[:maximum]
    return bytes([len(data)]) + data + bytes(maximum - len(data))


def queue_entry(file_name, user, delete_after_sent=False, can_untag=True):
    return (pstring(file_name, 128) + pstring(user, 35) +
            bytes([1 if delete_after_sent else 0, 1 if can_untag else 0]))


def config_record(text=(7, 0), menu_bar=(15, 1), tagged=(14, 0), normal=(3, 0),
                  ansi_path="", dsz_path=""):
    colours = bytes(text) + bytes(menu_bar) + bytes(tagged) + bytes(normal)
    return colours + pstring(ansi_path, 128) + pstring(dsz_path, 128)


def givro_binary():
    path = os.environ.get("GIVRO_BIN")
    if not path or not os.path.exists(path):
        raise RuntimeError("GIVRO_BIN must name the built givro")
    return os.path.abspath(path)


# The stand-in protocol driver: records its words and the file list, can be held until a
# test lets it finish, so that a test can act while the "transfer" runs, and reports the
# test's dsz-report.txt as its transfer log.
STAND_IN_DSZ = """#!/bin/sh
dir=$(dirname "$0")
for word in "$@"; do printf '%s\\n' "$word"; done > "$dir/dsz-args.txt"
list=${4#@}
[ -f "$list" ] && cp "$list" "$dir/dsz-list.txt"
[ -f "$dir/GIVRO.LOG" ] && cp "$dir/GIVRO.LOG" "$dir/dsz-log.txt" 2>/dev/null
if [ -n "$DSZ_HOLD" ]; then
  : > "$dir/dsz-started"
  n=0
  while [ ! -e "$dir/dsz-go" ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n + 1)); done
fi
[ -n "$DSZLOG" ] && [ -f "$dir/dsz-report.txt" ] && cat "$dir/dsz-report.txt" >> "$DSZLOG"
exit "${DSZ_EXIT:-0}"
"""

# The real dsz linked as "dsz" beside it, run as the door runs it; keeps the transfer log,
# which the door removes, and the exit code, which the door does not log.
DSZ_KEEPING_ITS_LOG = """#!/bin/sh
dir=$(dirname "$0")
"$dir/dsz" "$@"
code=$?
cp "$DSZLOG" "$dir/dszlog.txt"
echo $code > "$dir/dsz-exit.txt"
exit $code
"""

DSZ_LOG_LINE = re.compile(rb"(\S) +(\d+) +\d+ bps +\d+ cps +\d+ errors +\d+ +\d+ (.*)")


class DoorFolder:
    """A temporary door folder; removed by cleanup()."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="givro-door-")
        os.symlink(givro_binary(), self.file("givro"))
        self.write_drop()

    def cleanup(self):
        shutil.rmtree(self.path, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def write(self, name, data):
        with open(self.file(name), "wb") as out:
            out.write(data)
        return self.file(name)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(self.file(name))

    def write_config(self, **fields):
        return self.write("GIVRO.CFG", config_record(**fields))

    def write_queue(self, entries):
        """Entries are queue_entry() records or raw bytes."""
        return self.write("GIVRO.DAT", b"".join(entries))

    def queue_records(self):
        data = self.read("GIVRO.DAT")
        return [data[i:i + QUEUE_RECORD] for i in range(0, len(data) - QUEUE_RECORD + 1, QUEUE_RECORD)]

    def make_file(self, name, size=100, folder="files", data=None):
        """A file to queue, of size zero bytes or holding data; its full path."""
        os.makedirs(self.file(folder), exist_ok=True)
        path = os.path.join(self.file(folder), name)
        with open(path, "wb") as out:
            if data is None:
                out.truncate(size)
            else:
                out.write(data)
        return path

    def queue_files(self, files, user):
        """Makes files (name: data) and queues them for user in that order, each to be
        deleted after sending; their paths by name."""
        paths = {name: self.make_file(name, data=data) for name, data in files.items()}
        self.write_queue([queue_entry(paths[name], user, delete_after_sent=True) for name in files])
        return paths

    def use_linked_dsz(self, dsz, **config):
        """As a sysop sets it up: dsz linked into the door folder, named by the DSZ path."""
        os.symlink(os.path.abspath(dsz), self.file("dsz"))
        self.write_config(dsz_path=self.file("dsz"), **config)

    def write_stand_in_dsz(self, name="dsz.sh"):
        path = self.write(name, STAND_IN_DSZ.encode())
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        return path

    def use_dsz_keeping_its_log(self):
        """Makes DszPath DSZ_KEEPING_ITS_LOG; the folder's "dsz" is the real one."""
        path = self.write("dsz-keeping-its-log.sh", DSZ_KEEPING_ITS_LOG.encode())
        os.chmod(path, 0o755)
        self.write_config(dsz_path=path)

    def dsz_log(self):
        """The kept transfer log: (letter, bytes, rest of the line) a line, and dsz's exit code."""
        lines = [DSZ_LOG_LINE.fullmatch(line).groups() for line in self.read("dszlog.txt").splitlines()]
        return [(letter.decode(), int(size), rest.decode()) for letter, size, rest in lines], \
            int(self.read("dsz-exit.txt"))

    def write_drop(self, name="DEMO USER", handle="Demo", speed=14400, emulation=1, node=1,
                   minutes=60, comm_type=2, descriptor=0):
        """DOOR32.SYS for a caller on standard input and output (emulation 0 plain, 1 ANSI,
        2 AVATAR); speed 0 is a local call."""
        lines = [comm_type, descriptor, speed, "GIVRO TEST", 1, name, handle, 20, minutes,
                 emulation, node]
        text = "".join(f"{line}\r\n" for line in lines)
        return self.write("DOOR32.SYS", text.encode("cp437"))

    def log_lines(self):
        """The texts of the system log, without the time stamp."""
        if not os.path.isfile(self.file("GIVRO.LOG")):
            return []
        lines = self.read("GIVRO.LOG").decode("cp437").split("\r\n")
        texts = []
        for line in lines:
            m = re.match(r"^> \d\d:\d\d:\d\d  (.*)$", line)
            if m:
                texts.append(m.group(1))
        return texts

    def start(self, port="1", extra_env=None, args=None, dimensions=(25, 80), stderr_file=None,
              run_as=None):
        """stderr_file: the door's standard error goes to that file instead of the caller's
        line. run_as: the door runs as that uid (and its gid), as a BBS runs it."""
        return DoorSession(self, port, extra_env or {}, args, dimensions, stderr_file, run_as)


class DoorSession:
    """Givro on a pty. Every byte the door sends to the caller is kept in received."""

    def __init__(self, folder, port, extra_env, args, dimensions, stderr_file=None, run_as=None):
        self.folder = folder
        env = dict(os.environ)
        env.update({
            "GIVRO_SYSLOG": folder.file("GIVRO.LOG"),
            "GIVRO_LOGSTYLE": "short",
            "GIVRO_PAGE_DUMP": folder.file("page.dump"),
            "TERM": "xterm",
        })
        env.update(extra_env)
        self.before_tty = folder.file("tty-before")
        self.after_tty = folder.file("tty-after")
        if args is None:
            args = [port, folder.file("DOOR32.SYS")] if port is not None else []
        # A shell around the door records the terminal settings before and after it, so
        # a test can see that the door gave the terminal back as it found it. It outlives
        # a hang-up, so that the door's own end is what a test waits for.
        script = ('trap "" HUP; stty -g > "$B" 2>/dev/null; '
                  'if [ -n "$E" ]; then "$@" 2>>"$E"; else "$@"; fi; rc=$?; '
                  'stty -g > "$A" 2>/dev/null; exit $rc')
        env["B"], env["A"] = self.before_tty, self.after_tty
        env["E"] = stderr_file or ""
        program, words = "/bin/sh", ["-c", script, "sh", folder.file("givro")] + args
        if run_as is not None:
            words = [f"--reuid={run_as}", f"--regid={run_as}", "--clear-groups", program] + words
            program = "setpriv"
        self._log = io.BytesIO()
        self.child = pexpect.spawn(program, words,
                                   cwd=folder.path, env=env, dimensions=dimensions,
                                   timeout=10, echo=False)
        self.child.logfile_read = self._log
        self.exit_status = None

    @property
    def received(self):
        return self._log.getvalue()

    def expect(self, pattern, timeout=10):
        """Waits for literal bytes from the door."""
        if isinstance(pattern, str):
            pattern = pattern.encode("cp437")
        self.child.expect_exact(pattern, timeout=timeout)

    def send(self, data, pause=0.05):
        self.child.send(data)
        if pause:
            time.sleep(pause)

    def send_esc(self):
        # A lone ESC counts as the ESC key only once the line has been quiet for a moment.
        self.send(ESC, pause=0.35)

    def wait_menu(self):
        self.expect(b"Exit")

    def choose(self, item):
        """From the menu bar as it starts (on Download), picks item 1 to 4."""
        self.send(RIGHT * (item - 1))
        self.send(ENTER)

    def tag(self, keys):
        """From the menu bar: Tag/Untag, the keys in the grid, ESC, back on the menu bar."""
        self.choose(MENU_TAG)
        self.expect("Arrow Keys")
        self.send(keys)
        self.send_esc()
        self.wait_menu()

    def wait_end(self, timeout=15):
        self.child.expect(pexpect.EOF, timeout=timeout)
        self.child.wait()
        self.exit_status = self.child.exitstatus
        return self.exit_status

    def close_caller(self):
        """Hangs up: the caller's side of the line goes away."""
        os.close(self.child.child_fd)
        self.child.child_fd = -1
        self.child.closed = True
        deadline = time.time() + 15
        while time.time() < deadline:
            pid, status = os.waitpid(self.child.pid, os.WNOHANG)
            if pid:
                self.exit_status = os.waitstatus_to_exitcode(status)
                # Reaped here; pexpect must not look for the process again.
                self.child.ptyproc.terminated = True
                self.child.terminated = True
                return self.exit_status
            time.sleep(0.05)
        raise AssertionError("the door did not end after the caller hung up")

    def terminal_restored(self):
        try:
            with open(self.before_tty) as b, open(self.after_tty) as a:
                return b.read() == a.read()
        except FileNotFoundError:
            return False

    def page_dump(self):
        """The door's local page: 25 rows of 80 (character, attribute) pairs."""
        data = self.folder.read("page.dump")
        return [[(data[(r * 80 + c) * 2], data[(r * 80 + c) * 2 + 1]) for c in range(80)]
                for r in range(len(data) // 160)]

    def kill(self):
        if not self.child.terminated and self.child.isalive():
            self.child.terminate(force=True)


SGR = rb"(?:\x1b\[[0-9;]*m)*"


def find_text(received, *parts):
    """True when the parts follow each other in the caller's bytes with nothing between
    them but colour changes."""
    pattern = SGR.join(re.escape(p.encode("cp437") if isinstance(p, str) else p) for p in parts)
    return re.search(pattern, received) is not None


class DoorTestCase:
    """Mixin for unittest.TestCase: a fresh door folder per test, with the stand-in driver
    as DSZ, and every door session ended afterwards."""

    def setUp(self):
        self.door = DoorFolder()
        self.dsz = self.door.write_stand_in_dsz()
        self.sessions = []

    def tearDown(self):
        for session in self.sessions:
            session.kill()
        self.door.cleanup()

    def configure(self, **fields):
        fields.setdefault("dsz_path", self.dsz)
        self.door.write_config(**fields)

    def start(self, **kwargs):
        session = self.door.start(**kwargs)
        self.sessions.append(session)
        return session

    def queue_files(self, names, user="DEMO USER", size=100, **flags):
        return [queue_entry(self.door.make_file(name, size), user, **flags) for name in names]
