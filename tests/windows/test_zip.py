#!/usr/bin/env python3
"""./setup windows's zip holds what the README's Windows section installs from it: the three
programs, the manual pages as text, the README, the copyright file and a sample door folder
whose GIVRO.CFG names C:\\GIVRO\\dsz.exe; each program answers --version under wine.

    test_zip.py CMAKE BUILD_DIR
"""

import os
import subprocess
import sys
import tempfile
import zipfile


def fail(message):
    print(f"FAIL: {message}")
    return 1


def main(cmake, build):
    done = subprocess.run([cmake, "--build", build, "--target", "givro_windows_zip"], capture_output=True,
                          text=True, stdin=subprocess.DEVNULL, timeout=240)
    if done.returncode != 0:
        return fail(f"the zip was not built:\n{done.stdout}{done.stderr}")
    zips = [name for name in os.listdir(build) if name.startswith("givro-") and name.endswith("-windows-x64.zip")]
    if len(zips) != 1:
        return fail(f"expected one zip in {build}, found {zips}")
    top = zips[0][: -len(".zip")]
    with zipfile.ZipFile(os.path.join(build, zips[0])) as archive:
        names = sorted(n for n in archive.namelist() if not n.endswith("/"))
        expected = sorted(f"{top}/{name}" for name in (
            "givro.exe", "givromgr.exe", "dsz.exe", "README.md", "COPYRIGHT.txt",
            "man/givro.txt", "man/givromgr.txt", "man/dsz.txt",
            "sample-door/DOOR32.SYS", "sample-door/GIVRO.CFG", "sample-door/GIVRO.DAT",
            "sample-door/WELCOME.ANS"))
        if names != expected:
            return fail(f"the zip holds {names}")
        config = archive.read(f"{top}/sample-door/GIVRO.CFG")
        if config[138:138 + config[137]] != b"C:\\GIVRO\\dsz.exe":
            return fail(f"the sample's DszPath is {config[137:180]!r}")
        page = archive.read(f"{top}/man/dsz.txt").decode("utf-8")
        if "\r\n" not in page or "\x08" in page or "\x1b" in page:
            return fail("the manual page text is not plain text with Windows line ends")
        with tempfile.TemporaryDirectory(prefix="givro-zip-") as unpacked:
            archive.extractall(unpacked)
            for program in ("givro", "givromgr", "dsz"):
                exe = os.path.join(unpacked, top, program + ".exe")
                ran = subprocess.run(["wine", exe, "--version"], capture_output=True, text=True,
                                     stdin=subprocess.DEVNULL, timeout=60)
                if ran.returncode != 0 or not ran.stdout.startswith(program + " "):
                    return fail(f"{program}.exe --version gave {ran.returncode}: {ran.stdout!r} {ran.stderr!r}")
    print(f"ok: {zips[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
