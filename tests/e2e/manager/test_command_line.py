"""The real givromgr's sub-commands as a script meets them: no terminal at all, JSON that
parses, exit codes, and the queue's lock held by another process.

    test_command_line.py GIVROMGR
"""

import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

GIVROMGR = None


def run(args, cwd, wait=None):
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    if wait is not None:
        env["GIVRO_LOCK_WAIT"] = str(wait)
    # A new session has no controlling terminal: opening /dev/tty would fail.
    return subprocess.run([GIVROMGR, *args], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=30, start_new_session=True)


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="givro-cli-")
        self.door = os.path.join(self.folder, "door")
        os.mkdir(self.door)
        # Empty, as the Manager's first start leaves it: enough to make the folder a door folder.
        open(os.path.join(self.door, "GIVRO.CFG"), "wb").close()
        for name in ("A.ZIP", "B.ZIP"):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(b"x")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def queue(self):
        with open(os.path.join(self.door, "GIVRO.DAT"), "rb") as f:
            return f.read()

    def test_help_lists_the_commands_and_their_exit_codes(self):
        done = run(["--help"], self.folder)
        self.assertEqual(done.returncode, 0)
        text = done.stdout.decode()
        for line in ("givromgr [--dir DIR] list [--json]", "givromgr [--dir DIR] add --user NAME",
                     "givromgr [--dir DIR] remove --user NAME [--file PATH]",
                     "givromgr [--dir DIR] waiting NAME", "0 done, 1 failed", "2 for a usage error"):
            self.assertIn(line, text)

    def test_each_command_has_its_own_help(self):
        for command, usage in (("list", "list [--json]"), ("add", "add --user NAME"),
                               ("remove", "remove --user NAME [--file PATH]"),
                               ("waiting", "waiting NAME [--handle HANDLE]")):
            with self.subTest(command=command):
                done = run([command, "--help"], self.folder)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertTrue(done.stdout.decode().startswith(f"Usage: givromgr [--dir DIR] {usage}"), done.stdout)

    def test_a_folder_without_givro_cfg_is_refused_and_gets_no_queue(self):
        typo = os.path.join(self.folder, "doro")
        os.mkdir(typo)
        for args in (["add", "--user", "JOE", "A.ZIP"], ["list"], ["waiting", "JOE"], ["remove", "--user", "JOE"]):
            with self.subTest(command=args[0]):
                done = run(["--dir", typo, *args], self.folder)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.decode().splitlines(),
                                 [f"givromgr: {typo} is not a door folder: it holds no GIVRO.CFG; give the door "
                                  "folder with --dir, or start givromgr there once to make one"])
        self.assertEqual(os.listdir(typo), [])

    def test_json_names_a_path_that_is_not_utf8_by_its_bytes(self):
        name = os.path.join(os.fsencode(self.folder), b"caf\xe9.zip")
        with open(name, "wb") as f:
            f.write(b"x")
        self.assertEqual(run(["--dir", self.door, "add", "--user", "JOE", name, "A.ZIP"], self.folder).returncode, 0)
        first, second = json.loads(run(["--dir", self.door, "list", "--json"], self.folder).stdout)
        self.assertEqual(bytes.fromhex(first["file_bytes"]), name)
        self.assertTrue(first["file"].endswith("cafΘ.zip"))
        with open(bytes.fromhex(first["file_bytes"]), "rb") as f:
            self.assertEqual(f.read(), b"x")
        self.assertNotIn("file_bytes", second)

    def test_a_round_without_a_terminal_and_json_parsed_back(self):
        add = run(["add", "--dir", self.door, "--user", "josé", "--no-untag", "A.ZIP", "B.ZIP"], self.folder)
        self.assertEqual((add.returncode, add.stdout, add.stderr), (0, b"", b""))
        run(["--dir", self.door, "add", "--user", "ANNA", "--delete-after-sent", "A.ZIP"], self.folder)

        listed = run(["--dir", self.door, "list", "--json"], self.folder)
        self.assertEqual(listed.returncode, 0)
        a, b = (os.path.join(self.folder, n) for n in ("A.ZIP", "B.ZIP"))
        self.assertEqual(json.loads(listed.stdout), [
            {"index": 1, "file": a, "user": "JOSé", "delete_after_sent": False, "can_untag": False},
            {"index": 2, "file": b, "user": "JOSé", "delete_after_sent": False, "can_untag": False},
            {"index": 3, "file": a, "user": "ANNA", "delete_after_sent": True, "can_untag": True},
        ])
        self.assertEqual(run(["--dir", self.door, "list"], self.folder).stdout.decode().splitlines(),
                         [f"1\tJOSé\t0\t0\t{a}", f"2\tJOSé\t0\t0\t{b}", f"3\tANNA\t1\t1\t{a}"])
        self.assertEqual(run(["--dir", self.door, "waiting", "JOSÉ"], self.folder).stdout, b"2\n")

        removed = run(["--dir", self.door, "remove", "--user", "José", "--file", b], self.folder)
        self.assertEqual((removed.returncode, removed.stdout), (0, b"1\n"))
        self.assertEqual(len(json.loads(run(["--dir", self.door, "list", "--json"], self.folder).stdout)), 2)

        bad = run(["--dir", self.door, "add", "--user", "X", "MISSING"], self.folder)
        self.assertEqual(bad.returncode, 1)
        self.assertEqual(len(bad.stderr.splitlines()), 1, bad.stderr)
        self.assertEqual(run(["--dir", self.door, "lisst"], self.folder).returncode, 2)

    def test_the_lock_held_by_another_process_is_waited_for_then_given_up(self):
        run(["--dir", self.door, "add", "--user", "JOE", "A.ZIP"], self.folder)
        before = self.queue()
        lock = open(os.path.join(self.door, "GIVRO.LCK"), "a+b")
        fcntl.lockf(lock, fcntl.LOCK_EX)
        try:
            for args in (["add", "--user", "JOE", "B.ZIP"], ["remove", "--user", "JOE"]):
                start = time.monotonic()
                done = run(["--dir", self.door, *args], self.folder, wait=0.5)
                self.assertGreaterEqual(time.monotonic() - start, 0.45)
                self.assertEqual(done.returncode, 1, args)
                self.assertEqual(done.stderr.decode(),
                                 f"givromgr: the queue in {self.door}/ is in use by another program; "
                                 "nothing changed, try again\n")
                self.assertEqual(self.queue(), before)
            # Released during the wait: the change is made.
            threading.Timer(0.4, lambda: fcntl.lockf(lock, fcntl.LOCK_UN)).start()
            done = run(["--dir", self.door, "remove", "--user", "JOE"], self.folder, wait=10)
            self.assertEqual((done.returncode, done.stdout), (0, b"1\n"))
            self.assertEqual(self.queue(), b"")
        finally:
            lock.close()


if __name__ == "__main__":
    GIVROMGR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
