#!/usr/bin/env python3
"""The Debian package as ./setup package builds it, never installed on this machine.

    test_package.py contents CPACK BUILD_DIR VERSION
        its name, its contents and dependencies as dpkg-deb lists them, and a door folder
        made from its sample as the README's quick start makes one, run from the package
        extracted into a temporary folder
    test_package.py lintian CPACK BUILD_DIR VERSION
        lintian finds no error in it (skipped when lintian is not installed)
"""

import os
import shutil
import subprocess
import sys
import tempfile

import pexpect

SKIPPED = 77
SAMPLE = "./usr/share/givro/sample-door/"
CONTENTS = [
    "./usr/bin/givro", "./usr/bin/givromgr", "./usr/bin/dsz",
    "./usr/share/man/man1/givro.1.gz", "./usr/share/man/man1/givromgr.1.gz", "./usr/share/man/man1/dsz.1.gz",
    "./usr/share/doc/givro/README.md", "./usr/share/doc/givro/changelog.gz", "./usr/share/doc/givro/copyright",
    SAMPLE + "GIVRO.CFG", SAMPLE + "GIVRO.DAT", SAMPLE + "WELCOME.ANS", SAMPLE + "DOOR32.SYS",
]


def run(argv, **kwargs):
    kwargs.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.run(argv, capture_output=True, timeout=120, **kwargs)


def check(ok, message):
    if not ok:
        print(f"FAIL: {message}")
        sys.exit(1)


def build_package(cpack, build, version, work):
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    out = os.path.join(work, "out")
    done = run([cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out])
    check(done.returncode == 0, f"cpack failed:\n{done.stdout.decode()}{done.stderr.decode()}")
    deb = os.path.join(out, f"givro_{version}_{arch}.deb")
    check(os.path.isfile(deb), f"no {os.path.basename(deb)} in {os.listdir(out)}")
    return deb


def check_contents(deb, version, work):
    listing = run(["dpkg-deb", "-c", deb]).stdout.decode()
    paths = {line.split()[5] for line in listing.splitlines()}
    check(all(p in paths for p in CONTENTS), f"missing from the package: {set(CONTENTS) - paths}")
    check(not any(p.startswith("./usr/share/doc/givro/sample") for p in paths), "a sample under the documentation")
    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout.decode()
    names = [d.strip().split()[0] for d in depends.split(",")]
    check("libc6" in names and "lrzsz" not in names, f"Depends: {depends}")
    suggests = run(["dpkg-deb", "-f", deb, "Suggests"]).stdout.decode()
    check(suggests.strip() == "lrzsz", f"Suggests: {suggests}")

    root = os.path.join(work, "root")
    check(run(["dpkg-deb", "-x", deb, root]).returncode == 0, "dpkg-deb -x failed")
    usr_bin = os.path.join(root, "usr", "bin")
    version_line = run([os.path.join(usr_bin, "givromgr"), "--version"]).stdout.decode()
    check(version_line == f"givromgr {version}\n", f"givromgr --version: {version_line!r}")
    check(run([os.path.join(usr_bin, "dsz")]).returncode == 2, "dsz without arguments")
    changelog = run(["gzip", "-dc", os.path.join(root, "usr", "share", "doc", "givro", "changelog.gz")]).stdout
    check(changelog.startswith(f"givro ({version}) ".encode()), f"changelog starts {changelog[:40]!r}")

    # A door folder made from the sample as the quick start makes it: the sample names the
    # package's dsz, the door is started by a link placed in the folder, and the sample's
    # drop file is a local call by Test Caller.
    door = os.path.join(work, "door")
    shutil.copytree(os.path.join(root, SAMPLE), door)
    config = open(os.path.join(door, "GIVRO.CFG"), "rb").read()
    check(config[138:138 + config[137]] == b"/usr/bin/dsz", f"sample DszPath {config[137:160]!r}")
    os.symlink(os.path.join(usr_bin, "givro"), os.path.join(door, "givro"))
    givromgr = os.path.join(usr_bin, "givromgr")
    done = run([givromgr, "add", "--user", "Test Caller", "WELCOME.ANS"], cwd=door)
    check(done.returncode == 0, f"givromgr add: {done.stderr.decode()}")
    log = os.path.join(work, "GIVRO.LOG")
    env = dict(os.environ, GIVRO_SYSLOG=log, TERM="ansi")
    notice = run([os.path.join(door, "givro"), "--notice", "1", "DOOR32.SYS"], cwd=door, env=env)
    check(notice.returncode == 0 and b"You have 1 file(s) waiting for you.\r\n" in notice.stdout,
          f"givro --notice: {notice.returncode} {notice.stdout!r} {notice.stderr!r}")

    # The door at this terminal: the queued file in the grid and the menu bar, then Exit
    # (the bar's last item), which leaves the queue as it is.
    call = pexpect.spawn(os.path.join(door, "givro"), ["1", "DOOR32.SYS"], cwd=door, env=env, dimensions=(25, 80), timeout=20)
    try:
        call.expect("WELCOME.ANS")
        call.expect("Exit")
        call.send("\x1b[C" * 3 + "\r")
        call.expect(pexpect.EOF)
    finally:
        call.close(force=True)
    check(call.exitstatus == 0, f"the door ended with {call.exitstatus}, signal {call.signalstatus}")
    waiting = run([givromgr, "waiting", "Test Caller"], cwd=door).stdout
    check(waiting == b"1\n", f"givromgr waiting after Exit: {waiting!r}")
    check("GV: Givro v1.0" in open(log, encoding="cp437").read(), "the door's start is not logged")
    print(f"{os.path.basename(deb)}: {len(paths)} entries; Depends: {depends.strip()}")
    return 0


def check_lintian(deb):
    # Its own verdict (an error fails it), each finding on a line of its own.
    checked = run(["lintian", "--no-cfg", "--fail-on", "error", deb])
    findings = checked.stdout.decode().splitlines()
    errors = [line for line in findings if line.startswith("E:")]
    check(checked.returncode == 0 and not errors,
          f"lintian (exit {checked.returncode}):\n{checked.stdout.decode()}{checked.stderr.decode()}")
    print(f"lintian: no error; {len(findings)} other findings")
    for line in findings:
        print(f"  {line}")
    return 0


def main(mode, cpack, build, version):
    missing = [tool for tool in ("dpkg-deb", "dpkg-shlibdeps", "file") if not shutil.which(tool)]
    if missing:
        print(f"not installed: {', '.join(missing)} (./setup packages lists them)")
        return SKIPPED
    if mode == "lintian" and not shutil.which("lintian"):
        print("lintian is not installed: the package is not checked with it")
        return SKIPPED
    work = tempfile.mkdtemp(prefix="givro-package-")
    try:
        deb = build_package(cpack, build, version, work)
        return check_lintian(deb) if mode == "lintian" else check_contents(deb, version, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[1] not in ("contents", "lintian"):
        print(__doc__)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
