#!/usr/bin/env python3
"""cmake --install puts the three programs, their compressed manual pages, the documents and
the sample door folder where a sysop looks for them, the installed programs run from there,
and each page renders without a warning.

    test_install.py install CMAKE BUILD_DIR BINDIR MANDIR DOCDIR DATADIR
    test_install.py render PAGE...
"""

import os
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = ("givro", "givromgr", "dsz")
SKIPPED = 77


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60,
                          **kwargs)


def fail(message):
    print(f"FAIL: {message}")
    return 1


def check_install(cmake, build, bindir, mandir, docdir, datadir):
    prefix = tempfile.mkdtemp(prefix="givro-install-")
    try:
        done = run([cmake, "--install", build, "--prefix", prefix])
        if done.returncode != 0:
            return fail(f"cmake --install failed:\n{done.stdout}{done.stderr}")
        for name in PROGRAMS:
            path = os.path.join(prefix, bindir, name)
            if not (os.path.isfile(path) and os.access(path, os.X_OK)):
                return fail(f"{path} is not an installed program")
            page = os.path.join(prefix, mandir, "man1", name + ".1.gz")
            if not os.path.isfile(page):
                return fail(f"{page} was not installed")
        for name in ("README.md", "changelog.gz", "copyright"):
            if not os.path.isfile(os.path.join(prefix, docdir, name)):
                return fail(f"{name} was not installed in {docdir}")
        sample = os.path.join(prefix, datadir, "givro", "sample-door")
        files = sorted(os.listdir(sample)) if os.path.isdir(sample) else []
        if files != ["DOOR32.SYS", "GIVRO.CFG", "GIVRO.DAT", "WELCOME.ANS"]:
            return fail(f"the sample door folder {sample} holds {files}")
        with open(os.path.join(sample, "GIVRO.CFG"), "rb") as f:
            config = f.read()
        if config[138:138 + config[137]] != os.path.join(prefix, bindir, "dsz").encode():
            return fail(f"the sample's DszPath is {config[137:180]!r}")

        # Each installed program answers as itself from the prefix, touching nothing.
        bin_path = os.path.join(prefix, bindir)
        with tempfile.TemporaryDirectory(prefix="givro-empty-") as empty:
            answers = [
                (["givromgr", "--version"], 0, "stdout", "givromgr "),
                (["dsz"], 2, "stderr", "usage: dsz"),
                (["givro", "1"], 1, "stderr", "givro: no drop file"),
            ]
            for argv, code, stream, text in answers:
                got = run([os.path.join(bin_path, argv[0]), *argv[1:]], cwd=empty)
                shown = getattr(got, stream)
                if got.returncode != code or text not in shown:
                    return fail(f"{' '.join(argv)}: exit {got.returncode}, {stream} {shown!r}")
            if os.listdir(empty):
                return fail(f"the programs left files behind: {os.listdir(empty)}")
        print(f"installed: {', '.join(PROGRAMS)}, their pages, the documents and the sample")
        return 0
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def check_render(pages):
    if shutil.which("groff"):
        command = ["groff", "-man", "-Tutf8", "-ww", "-z"]
    elif shutil.which("mandoc"):
        command = ["mandoc", "-Tlint", "-Wwarning"]
    else:
        print("neither groff nor mandoc is installed: the pages are not rendered")
        return SKIPPED
    for page in pages:
        got = run([*command, page])
        if got.returncode != 0 or got.stderr.strip() or (command[0] == "mandoc" and got.stdout.strip()):
            return fail(f"{os.path.basename(page)} does not render cleanly:\n{got.stdout}{got.stderr}")
    print(f"rendered with {command[0]}: {', '.join(os.path.basename(p) for p in pages)}")
    return 0


def main(argv):
    if len(argv) == 8 and argv[1] == "install":
        return check_install(*argv[2:])
    if len(argv) > 2 and argv[1] == "render":
        return check_render(argv[2:])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
