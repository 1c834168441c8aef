#!/usr/bin/env python3
"""givro.exe under wine as a Windows BBS starts it: the host stand-in takes a telnet caller,
writes DOOR32.SYS with the socket's handle and runs the door on it; the caller is a telnet
client here on Linux with real rz behind it, and dsz.exe sends on the handle the door hands
it. A serial caller comes through a COM port that wine makes of a pty. The last test runs a
Linux door beside the Windows one on one door folder.

The programs come from the environment: GIVRO_EXE, DSZ_EXE, HOST_STANDIN (Windows) and
GIVRO_LINUX_BUILD (the Linux build, for the Linux door and its dsz).
"""

import fcntl
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "support"))
LINUX_BUILD = os.environ.get("GIVRO_LINUX_BUILD", "")
# The door folder's "givro" link, used by the Linux door, is the Linux build's door.
os.environ.setdefault("GIVRO_BIN", os.path.join(LINUX_BUILD, "door", "givro"))
import door_harness as dh  # noqa: E402
import zmodem_caller  # noqa: E402
from telnet_line import TelnetCaller, TelnetHost  # noqa: E402
from wine_lines import com_port, windows_path, wine_process  # noqa: E402

GIVRO_EXE = os.environ.get("GIVRO_EXE", "")
DSZ_EXE = os.environ.get("DSZ_EXE", "")
HOST_STANDIN = os.environ.get("HOST_STANDIN", "")
ENTER = b"\r\x00"  # as a telnet client sends Enter


class WindowsDoor:
    """givro.exe started by the host stand-in for one caller on node Node: a telnet caller on
    a socket, or with Port ("COMn") one on that serial port."""

    def __init__(self, folder, node, name, extra_env=None, port="0"):
        self.drop = folder.file(f"node{node}")
        self.drop_name = (os.path.basename(folder.path) + "\\" + f"node{node}").encode()
        os.makedirs(self.drop, exist_ok=True)
        env = dict(os.environ, WINEDEBUG="-all", GIVRO_LOGSTYLE="short", HOST_STANDIN_NAME=name)
        for variable in ("GIVRO_SYSLOG", "GIVRO_TELNET", "DSZ_TELNET", "DSZ_HANDLE", "DSZLOG", "DSZ_SZ"):
            env.pop(variable, None)
        env.update(extra_env or {})
        self.host = subprocess.Popen(
            ["wine", HOST_STANDIN, port, windows_path(self.drop), str(node), "--",
             windows_path(folder.file("givro.exe")), "1", "%D"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=self.drop, env=env)
        words = self.host.stdout.readline().split()
        if port != "0":
            self.caller = None
            if words != [b"opened", port.encode()]:
                self.host.kill()
                raise AssertionError(f"the host stand-in said {words!r}")
            return
        if words[:2] != [b"listening", b"on"]:
            self.host.kill()
            raise AssertionError(f"the host stand-in said {words!r}")
        self.caller = TelnetCaller(int(words[2]))

    def wait(self, timeout=60):
        return self.host.wait(timeout=timeout)

    def door_pid(self):
        """The Linux process wine runs givro.exe in: its command line names this node's folder."""
        pid = wine_process(b"givro.exe", self.drop_name)
        if pid is None:
            raise AssertionError("givro.exe is not running")
        return pid

    def close(self):
        if self.caller is not None:
            self.caller.close()
        if self.host.poll() is None:
            self.host.kill()
            self.host.wait()


def read_until(fd, wanted, timeout=30):
    """What comes on Fd until Wanted has come; fails after Timeout seconds."""
    got = bytearray()
    deadline = time.monotonic() + timeout
    while wanted not in got:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError(f"no {wanted!r} on the port; last bytes {bytes(got[-200:])!r}")
        ready, _, _ = select.select([fd], [], [], min(left, 0.1))
        if ready:
            got += os.read(fd, 65536)
    return bytes(got)


def download(caller, dest, results, at_the_menu=()):
    """The caller's part: Download on the menu, then rz takes what comes. At_the_menu are
    barriers that hold the caller there, one after the other."""
    caller.expect(b"Exit", timeout=30)
    for barrier in at_the_menu:
        barrier.wait(timeout=30)
    caller.send(ENTER)
    results.append(caller.receive_zmodem(dest, timeout=90))


@unittest.skipUnless(GIVRO_EXE and DSZ_EXE and HOST_STANDIN and os.path.exists(os.environ["GIVRO_BIN"]),
                     "GIVRO_EXE, DSZ_EXE, HOST_STANDIN and GIVRO_LINUX_BUILD name the programs")
class WindowsDoorTest(unittest.TestCase):
    def setUp(self):
        self.folder = dh.DoorFolder()
        self.addCleanup(self.folder.cleanup)
        for program in (GIVRO_EXE, DSZ_EXE):
            shutil.copy(program, self.folder.path)
        self.dest = tempfile.mkdtemp(prefix="givro-caller-")
        self.addCleanup(shutil.rmtree, self.dest, True)

    def door(self, node, name, extra_env=None, port="0"):
        door = WindowsDoor(self.folder, node, name, extra_env, port)
        self.addCleanup(door.close)
        return door

    def received(self, name, dest=None):
        with open(os.path.join(dest or self.dest, name), "rb") as f:
            return f.read()

    def test_download_through_the_windows_host(self):
        files = {"ALL ONES.BIN": b"\xff" * 70000 + b"\xff\x00\r\n\x18\x11\x13" * 3000,
                 "random.bin": os.urandom(600 * 1024 + 7)}
        paths = {name: self.folder.make_file(name, data=data) for name, data in files.items()}
        kept = dh.queue_entry(windows_path(self.folder.make_file("other.zip", 10)), "SOMEONE ELSE")
        self.folder.write_queue([dh.queue_entry(windows_path(paths["ALL ONES.BIN"]), "WIN CALLER", True), kept,
                                 dh.queue_entry(windows_path(paths["random.bin"]), "win caller")])
        self.folder.write_config(dsz_path=windows_path(self.folder.file("dsz.exe")))

        door = self.door(1, "Win Caller")
        results = []
        download(door.caller, self.dest, results)
        self.assertEqual(results[0].rz_code, 0, results[0])
        self.assertEqual(door.wait(), 0)
        door.caller.wait_closed()

        for name, data in files.items():
            self.assertTrue(self.received(name) == data, name + " arrived changed")
        self.assertFalse(os.path.exists(paths["ALL ONES.BIN"]), "delivered and marked: deleted")
        self.assertTrue(os.path.exists(paths["random.bin"]), "delivered, not marked: kept")
        self.assertEqual(self.folder.queue_records(), [kept])
        log = self.folder.log_lines()
        executing = [line for line in log if line.startswith("GV: Executing: ")]
        self.assertEqual(len(executing), 1, log)
        self.assertRegex(executing[0], r"^GV: Executing: dsz\.exe {5} PORT 1 sz @Z:\\.*\\FILES1-\d+\.LST$")
        self.assertIn("GV: Sent 2 of 2 tagged files", log)
        self.assertNotIn("Carrier lost.", log)
        leftovers = [name for name in os.listdir(self.folder.path) if name.endswith((".LST", ".TMP", ".LOG~"))]
        self.assertEqual(leftovers, [])

    def test_hang_up_and_inactivity_end_the_call_and_leave_the_queue(self):
        path = self.folder.make_file("a.bin", 100)
        entries = [dh.queue_entry(windows_path(path), "WIN CALLER", True)]
        self.folder.write_queue(entries)
        self.folder.write_config(dsz_path=windows_path(self.folder.file("dsz.exe")))
        # Wine hands a SIGINT to the console's Ctrl+C handlers, as a Windows console gives it.
        for end, logged in (("socket closed", "Carrier lost."), ("COM port closed", "Carrier lost."),
                            ("Ctrl+C", "Carrier lost."), ("no key", "Keyboard inactivity timeout. User disconnected.")):
            with self.subTest(end):
                self.folder.write("GIVRO.LOG", b"")
                if end == "socket closed":
                    door = self.door(1, "WIN CALLER")
                    door.caller.expect(b"Exit", timeout=30)
                    door.caller.close()
                elif end == "COM port closed":
                    name, caller = com_port(self)
                    door = self.door(1, "WIN CALLER", port=name)
                    read_until(caller, b"Exit")
                    os.close(caller)
                elif end == "Ctrl+C":
                    door = self.door(1, "WIN CALLER")
                    door.caller.expect(b"Exit", timeout=30)
                    os.kill(door.door_pid(), signal.SIGINT)
                else:
                    door = self.door(1, "WIN CALLER", {"GIVRO_IDLE": "2"})
                    door.caller.expect(b"Exit", timeout=30)
                self.assertEqual(door.wait(), 0)
                self.assertEqual(self.folder.log_lines()[-1:], [logged])
                self.assertEqual(self.folder.queue_records(), entries)
                self.assertTrue(os.path.exists(path))

    def test_ctrl_c_during_the_transfer_ends_the_driver_and_the_call(self):
        # Only the door gets the event here, as when the host signals it alone: the driver
        # it runs is ended after a grace, and the entry stays for the next call.
        path = self.folder.make_file("BIG.BIN", data=os.urandom(30 << 20))
        entries = [dh.queue_entry(windows_path(path), "WIN CALLER", True)]
        self.folder.write_queue(entries)
        self.folder.write_config(dsz_path=windows_path(self.folder.file("dsz.exe")))
        door = self.door(1, "WIN CALLER")
        door.caller.expect(b"Exit", timeout=30)
        door.caller.send(ENTER)
        partial = os.path.join(self.dest, "BIG.BIN")
        door.caller.receive_zmodem(self.dest, timeout=60,
                                   stop_when=lambda: os.path.exists(partial) and os.path.getsize(partial) > 1 << 20)
        os.kill(door.door_pid(), signal.SIGINT)
        self.assertEqual(door.wait(timeout=30), 0)
        log = self.folder.log_lines()
        self.assertEqual(log[-1:], ["Carrier lost."], log)
        self.assertEqual(self.folder.queue_records(), entries)
        self.assertTrue(os.path.exists(path))

    def test_download_over_a_com_port(self):
        data = b"\xff\x00\x18\x11\x13\r\n" * 3000 + os.urandom(50000)
        path = self.folder.make_file("SERIAL.BIN", data=data)
        self.folder.write_queue([dh.queue_entry(windows_path(path), "WIN CALLER", True)])
        self.folder.write_config(dsz_path=windows_path(self.folder.file("dsz.exe")))
        name, caller = com_port(self)
        door = self.door(1, "WIN CALLER", port=name)
        self.assertTrue(self.folder.read("node1/DOOR32.SYS").startswith(b"1\r\n"))
        shown = read_until(caller, b"Exit")
        self.assertNotIn(b"\xff\xfb", shown, "no telnet on a serial line")
        os.write(caller, b"\r")
        started = read_until(caller, zmodem_caller.ZMODEM_START)
        got = zmodem_caller.receive_on_fd(caller, self.dest, timeout=60,
                                          already_read=started[started.index(zmodem_caller.ZMODEM_START):])
        self.assertEqual(got.rz_code, 0, got)
        self.assertEqual(door.wait(), 0)
        os.close(caller)
        self.assertTrue(self.received("SERIAL.BIN") == data, "the file arrived changed")
        self.assertEqual(self.folder.queue_records(), [])
        self.assertFalse(os.path.exists(path))
        self.assertIn("GV: Sent 1 of 1 tagged file", self.folder.log_lines())

    def test_a_linux_door_and_a_windows_door_share_one_queue(self):
        # One GIVRO.CFG for both: the driver is found on each system's PATH, as dsz or dsz.exe.
        self.folder.write_config(dsz_path="dsz")
        linux_bin = tempfile.mkdtemp(prefix="givro-bin-")
        self.addCleanup(shutil.rmtree, linux_bin, True)
        os.symlink(os.path.join(LINUX_BUILD, "tools", "dsz", "dsz"), os.path.join(linux_bin, "dsz"))
        os.environ["PATH"] = linux_bin + os.pathsep + os.environ["PATH"]
        self.addCleanup(os.environ.__setitem__, "PATH", os.environ["PATH"].split(os.pathsep, 1)[1])

        # Interleaved entries for the two callers, all to be deleted once sent, and one of a
        # third user that both must leave alone; every rewrite happens while the other door
        # may be writing.
        # The Linux host writes DOOR32.SYS for its own caller, DEMO USER.
        entries, expected = [], {"DEMO USER": {}, "WIN CALLER": {}}
        for i in range(6):
            for user in expected:
                name = f"{user.split()[0].lower()}-{i}.bin"
                data = os.urandom(20000 + 997 * i)
                path = self.folder.make_file(name, data=data)
                expected[user][name] = (path, data)
                entries.append(dh.queue_entry(windows_path(path) if user == "WIN CALLER" else path, user, True))
        kept = dh.queue_entry("/srv/never.zip", "NOBODY")
        entries.insert(5, kept)
        self.folder.write_queue(entries)

        linux_dest = tempfile.mkdtemp(prefix="givro-linux-caller-")
        self.addCleanup(shutil.rmtree, linux_dest, True)
        host = TelnetHost(self.folder)
        self.addCleanup(host.close)
        linux_caller = TelnetCaller(host.port)
        self.addCleanup(linux_caller.close)
        host.accept(linux_caller)
        windows = self.door(2, "WIN CALLER", {"WINEPATH": windows_path(self.folder.path)})
        host.start_door()

        # Both doors have read the queue when their menus show; from then on the test holds
        # the queue's lock as another program would, so that both clean-ups wait for it and
        # then race for it the moment it is free.
        results = {"DEMO USER": [], "WIN CALLER": []}
        at_the_menu = (threading.Barrier(3), threading.Barrier(3))
        callers = [threading.Thread(target=download, args=(linux_caller, linux_dest, results["DEMO USER"], at_the_menu)),
                   threading.Thread(target=download, args=(windows.caller, self.dest, results["WIN CALLER"],
                                                           at_the_menu))]
        for thread in callers:
            thread.start()
        at_the_menu[0].wait(timeout=30)
        lock = os.open(self.folder.file("GIVRO.LCK"), os.O_RDWR | os.O_CREAT, 0o664)
        self.addCleanup(os.close, lock)
        fcntl.lockf(lock, fcntl.LOCK_EX)
        at_the_menu[1].wait(timeout=30)
        for thread in callers:
            thread.join(timeout=120)
        time.sleep(0.5)  # both doors are at the lock by now
        self.assertEqual(self.folder.queue_records(), entries, "nothing changes while the lock is held")
        fcntl.lockf(lock, fcntl.LOCK_UN)
        self.assertEqual(host.wait_door(), 0)
        self.assertEqual(windows.wait(), 0)

        for user, dest in (("DEMO USER", linux_dest), ("WIN CALLER", self.dest)):
            self.assertEqual(len(results[user]), 1, user)
            self.assertEqual(results[user][0].rz_code, 0, (user, results[user][0]))
            self.assertEqual(sorted(os.listdir(dest)), sorted(expected[user]), user)
            for name, (path, data) in expected[user].items():
                self.assertTrue(self.received(name, dest) == data, name + " arrived changed")
                self.assertFalse(os.path.exists(path), name + " was delivered and marked: deleted")
        self.assertEqual(self.folder.queue_records(), [kept])
        log = self.folder.log_lines()
        self.assertEqual(log.count("GV: Sent 6 of 6 tagged files"), 2, log)


if __name__ == "__main__":
    unittest.main()
