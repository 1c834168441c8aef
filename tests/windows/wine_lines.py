"""The caller's lines as the Windows programs under wine meet them, for the tests here."""

import os
import pty
import tty


def windows_path(path):
    """The path as a program under wine names it: the Linux root is drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def com_port(test):
    """A serial line as wine gives one: COMn is a link to a pty whose master is the caller's
    end. The port's name and the caller's descriptor."""
    devices = os.path.join(os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")), "dosdevices")
    caller, port = pty.openpty()
    tty.setraw(port)
    test.addCleanup(os.close, port)
    for number in range(20, 256):
        link = os.path.join(devices, f"com{number}")
        try:
            os.symlink(os.ttyname(port), link)
        except FileExistsError:
            continue
        test.addCleanup(os.unlink, link)
        return f"COM{number}", caller
    test.fail("no COM port name is free")


def wine_process(*names):
    """The Linux process wine runs a program in, found by bytes its command line holds (the
    host stand-in, whose command line names the program too, left out); None when none."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                words = f.read()
        except OSError:
            continue
        if b"host_standin" not in words and all(name in words for name in names):
            return int(pid)
    return None
