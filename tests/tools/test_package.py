#!/usr/bin/env python3
"""The Debian package as ./setup package builds it: its name, its contents and dependencies
as dpkg-deb lists them, and the programs run from the package extracted into a temporary
folder (never installed on this machine).

    test_package.py CPACK BUILD_DIR VERSION
"""

import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
CONTENTS = [
    "./usr/bin/givro", "./usr/bin/givromgr", "./usr/bin/dsz",
    "./usr/share/man/man1/givro.1", "./usr/share/man/man1/givromgr.1", "./usr/share/man/man1/dsz.1",
    "./usr/share/doc/givro/README.md",
    "./usr/share/doc/givro/sample-door/GIVRO.CFG", "./usr/share/doc/givro/sample-door/GIVRO.DAT",
    "./usr/share/doc/givro/sample-door/WELCOME.ANS",
]


def run(argv, **kwargs):
    kwargs.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.run(argv, capture_output=True, timeout=120, **kwargs)


def check(ok, message):
    if not ok:
        print(f"FAIL: {message}")
        sys.exit(1)


def main(cpack, build, version):
    missing = [tool for tool in ("dpkg-deb", "dpkg-shlibdeps", "file") if not shutil.which(tool)]
    if missing:
        print(f"not installed: {', '.join(missing)} (./setup packages lists them)")
        return SKIPPED
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    work = tempfile.mkdtemp(prefix="givro-package-")
    try:
        out = os.path.join(work, "out")
        done = run([cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out])
        check(done.returncode == 0, f"cpack failed:\n{done.stdout.decode()}{done.stderr.decode()}")
        deb = os.path.join(out, f"givro_{version}_{arch}.deb")
        check(os.path.isfile(deb), f"no {os.path.basename(deb)} in {os.listdir(out)}")

        listing = run(["dpkg-deb", "-c", deb]).stdout.decode()
        paths = {line.split()[5] for line in listing.splitlines()}
        check(all(p in paths for p in CONTENTS), f"missing from the package: {set(CONTENTS) - paths}")
        depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout.decode()
        names = [d.strip().split()[0] for d in depends.split(",")]
        check("lrzsz" in names and "libc6" in names, f"Depends: {depends}")

        root = os.path.join(work, "root")
        check(run(["dpkg-deb", "-x", deb, root]).returncode == 0, "dpkg-deb -x failed")
        usr_bin = os.path.join(root, "usr", "bin")
        version_line = run([os.path.join(usr_bin, "givromgr"), "--version"]).stdout.decode()
        check(version_line == f"givromgr {version}\n", f"givromgr --version: {version_line!r}")
        check(run([os.path.join(usr_bin, "dsz")]).returncode == 2, "dsz without arguments")

        # A door folder made from the sample, as the README says: the sample names the
        # package's dsz, and the door is started by a link placed in the folder.
        door = os.path.join(work, "door")
        shutil.copytree(os.path.join(root, "usr", "share", "doc", "givro", "sample-door"), door)
        config = open(os.path.join(door, "GIVRO.CFG"), "rb").read()
        check(config[138:138 + config[137]] == b"/usr/bin/dsz", f"sample DszPath {config[137:160]!r}")
        os.symlink(os.path.join(usr_bin, "givro"), os.path.join(door, "givro"))
        queued = os.path.join(work, "FILE.ZIP")
        open(queued, "wb").close()
        givromgr = os.path.join(usr_bin, "givromgr")
        done = run([givromgr, "--dir", door, "add", "--user", "Demo User", queued])
        check(done.returncode == 0, f"givromgr add: {done.stderr.decode()}")
        waiting = run([givromgr, "--dir", door, "waiting", "demo user"]).stdout
        check(waiting == b"1\n", f"givromgr waiting: {waiting!r}")
        with open(os.path.join(door, "DOOR32.SYS"), "w") as drop:
            drop.write("\r\n".join(["2", "0", "38400", "X", "1", "Demo User", "Demo", "20", "60", "0", "1"]) + "\r\n")
        notice = run([os.path.join(door, "givro"), "--notice", "1", "DOOR32.SYS"], cwd=door,
                     env=dict(os.environ, GIVRO_SYSLOG=os.path.join(work, "GIVRO.LOG")))
        check((notice.returncode, notice.stdout) == (0, b"You have 1 file(s) waiting for you.\r\n"),
              f"givro --notice: {notice.returncode} {notice.stdout!r} {notice.stderr!r}")
        print(f"{os.path.basename(deb)}: {len(paths)} entries; Depends: {depends.strip()}")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
