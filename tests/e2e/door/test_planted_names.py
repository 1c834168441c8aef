"""Root in a door folder that the BBS's user (nobody) may write, with the real givromgr and
givro: a name that user planted never leads root's writes to a file of the system, the
sysop's own links still lead where they did, and what root makes there the BBS's user can
use. The stand-in for a file of the system is root's alone: 0600 in a 0700 folder.

Needs GIVRO_BIN, GIVROMGR_BIN and GIVRO_DSZ; runs only as root.
"""
import glob
import os
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

import pexpect

from door_harness import MENU_DOWNLOAD, DoorTestCase, queue_entry

BBS_USER = 65534
ROOT_ONLY = b"root's alone\n"
REFUSAL = "{} is a link made by uid 65534: not followed"
HARD_LINK = "{} has more than one name (a hard link): not written"
# Links planted for the ids the next processes will get, as a user who cannot know them would.
PIDS_AHEAD = 400


def next_pids():
    with open("/proc/sys/kernel/ns_last_pid") as f:
        last = int(f.read())
    return range(last + 1, last + 1 + PIDS_AHEAD)


@unittest.skipUnless(os.geteuid() == 0, "needs root to plant links as another user and to run as root")
class PlantedNamesTest(DoorTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.secret = tempfile.mkdtemp(prefix="givro-secret-")
        self.addCleanup(shutil.rmtree, self.secret, True)
        self.victim = os.path.join(self.secret, "shadow")
        with open(self.victim, "wb") as f:
            f.write(ROOT_ONLY)
        os.chmod(self.victim, 0o600)
        self.errors = os.path.join(tempfile.mkdtemp(prefix="givro-errors-"), "stderr.txt")
        self.addCleanup(shutil.rmtree, os.path.dirname(self.errors), True)

    def victim_state(self):
        st = os.stat(self.victim)
        with open(self.victim, "rb") as f:
            return f.read(), st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)

    def fresh_folder(self, owner):
        """The door folder owned by Owner, writable by the BBS's user, with a queue of two."""
        for pattern in ("GIVRO.*", "GIVRODAT*", "FILES*", "DSZLOG*", "dsz-*"):
            for path in glob.glob(self.door.file(pattern)):
                os.remove(path)
        self.configure()
        self.entries = [queue_entry(self.door.make_file("A.ZIP"), "DEMO USER"),
                        queue_entry("/srv/other/B.ZIP", "SOMEONE")]
        self.door.write_queue(self.entries)
        for path in [self.door.path] + glob.glob(self.door.file("GIVRO.*")):
            os.chown(path, owner, owner)
        os.chmod(self.door.path, 0o775 if owner else 0o777)

    def plant(self, name, target=None):
        path = self.door.file(name)
        if os.path.lexists(path):
            os.remove(path)
        os.symlink(target or self.victim, path)
        os.lchown(path, BBS_USER, BBS_USER)

    def plant_hard_link(self, name):
        """As the BBS's user could where fs.protected_hardlinks is off (root may here)."""
        if os.path.lexists(self.door.file(name)):
            os.remove(self.door.file(name))
        os.link(self.victim, self.door.file(name))

    def plant_fifo(self, name):
        if os.path.lexists(self.door.file(name)):
            os.remove(self.door.file(name))
        os.mkfifo(self.door.file(name))
        os.chown(self.door.file(name), BBS_USER, BBS_USER)

    def givromgr(self, *args):
        env = {k: v for k, v in os.environ.items() if k != "TERM"}
        return subprocess.run([os.environ["GIVROMGR_BIN"], "--dir", self.door.path, *args], env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30, start_new_session=True)

    def door_download(self, meanwhile=None):
        """The door run as root: the caller downloads what waits, Meanwhile runs while the
        driver does; the door's standard error."""
        if os.path.exists(self.errors):
            os.remove(self.errors)
        door = self.start(stderr_file=self.errors, extra_env={"DSZ_HOLD": "1"} if meanwhile else None)
        # A door that cannot write its log may end before its menu.
        if door.child.expect_exact([b"Exit", pexpect.EOF], timeout=10) == 0:
            door.choose(MENU_DOWNLOAD)
            if meanwhile:
                for _ in range(100):
                    if self.door.exists("dsz-started"):
                        break
                    time.sleep(0.05)
                meanwhile()
                self.door.write("dsz-go", b"")
        door.wait_end()
        with open(self.errors) as f:
            return f.read()

    def test_root_never_writes_through_a_planted_name(self):
        def plant_rewrite_temps():
            for pid in next_pids():
                for name in (f"GIVRODAT-{pid}.TMP", f"FILES1-{pid}.LST", f"DSZLOG1-{pid}.TXT"):
                    self.plant(name)

        def remove():
            done = self.givromgr("remove", "--user", "DEMO USER")
            return done.returncode == 0, done.stderr.decode()

        def add():
            done = self.givromgr("add", "--user", "X", self.door.make_file("NEW.ZIP"))
            return done.returncode == 0, done.stderr.decode()

        def download():
            said = self.door_download()
            return "GV: Sent 1 of 1 tagged file" in "\n".join(self.door.log_lines()), said

        def queue_a_file_named_as_roots():
            self.entries[0] = queue_entry(self.door.make_file("shadow"), "DEMO USER", delete_after_sent=True)
            self.door.write_queue(self.entries)

        def download_swapping_its_folder():
            """Once the file was sent, its folder becomes a link to root's, before the
            delete-after-sent: the file deleted must be the one offered, not root's."""
            files = self.door.file("files")

            def swap():
                os.rename(files, files + ".old")
                os.symlink(self.secret, files)

            try:
                said = self.door_download(meanwhile=swap)
            finally:
                if os.path.islink(files):
                    os.remove(files)
                    os.rename(files + ".old", files)
            return "GV: Sent 1 of 1 tagged file" in "\n".join(self.door.log_lines()), said

        def list_queue():
            done = self.givromgr("list")
            return done.returncode == 0 and done.stdout.count(b"\n") == 2, done.stderr.decode()

        def dsz(list_name="FILES1-1.LST", log_name="DSZLOG1-1.TXT"):
            """dsz run by the door as root, once the BBS's user swapped its files meanwhile."""
            def run_dsz():
                if not os.path.lexists(self.door.file(list_name)):
                    self.door.write(list_name, self.door.file("files/A.ZIP").encode() + b"\r\n")
                done = subprocess.run([os.environ["GIVRO_DSZ"], "PORT", "1", "sz", "@" + self.door.file(list_name)],
                                      env=dict(os.environ, DSZLOG=self.door.file(log_name), DSZ_SZ="/bin/true"),
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
                return done.returncode == 0, done.stderr.decode()
            return run_dsz

        # What is planted, what runs, whether it works (else it refuses, with its line in a
        # folder of root's; in the BBS user's own folder that user's link is followed with
        # that user's rights, which reach nothing of root's), and a line it must say in
        # either folder. A FIFO must not hold any of them.
        cases = [
            ("GIVRODAT-<pid>.TMP, FILES1-<pid>.LST, DSZLOG1-<pid>.TXT", plant_rewrite_temps, remove, True, None),
            ("GIVRODAT-<pid>.TMP, FILES1-<pid>.LST, DSZLOG1-<pid>.TXT", plant_rewrite_temps, download, True, None),
            ("GIVRO.DAT", lambda: self.plant("GIVRO.DAT"), add, False, None),
            ("GIVRO.DAT", lambda: self.plant("GIVRO.DAT", os.path.join(self.secret, "NEW.DAT")), add, False, None),
            ("GIVRO.LCK", lambda: self.plant("GIVRO.LCK"), add, False, None),
            ("GIVRO.LOG", lambda: self.plant("GIVRO.LOG"), download, False, None),
            ("DSZLOG1-1.TXT", lambda: self.plant("DSZLOG1-1.TXT"), dsz(), False, None),
            ("DSZLOG1-1.TXT", lambda: self.plant("DSZLOG1-1.TXT", os.path.join(self.secret, "NEW.DAT")), dsz(), False,
             None),
            ("GIVRO.DAT hard link", lambda: self.plant_hard_link("GIVRO.DAT"), add, False, HARD_LINK.format("GIVRO.DAT")),
            ("GIVRO.LOG hard link", lambda: self.plant_hard_link("GIVRO.LOG"), download, False,
             HARD_LINK.format("GIVRO.LOG")),
            ("GIVRO.CFG FIFO", lambda: self.plant_fifo("GIVRO.CFG"), download, False, "GIVRO.CFG: Illegal seek"),
            ("GIVRO.LOG FIFO", lambda: self.plant_fifo("GIVRO.LOG"), download, False, "No such device or address"),
            ("GIVRO.DAT FIFO", lambda: self.plant_fifo("GIVRO.DAT"), list_queue, False, None),
            ("FILES1-1.LST FIFO", lambda: self.plant_fifo("FILES1-1.LST"), dsz(), False, "is not a regular file"),
            ("DSZLOG1-1.TXT FIFO", lambda: self.plant_fifo("DSZLOG1-1.TXT"), dsz(), False, "No such device or address"),
            ("the folder of a file to delete", queue_a_file_named_as_roots, download_swapping_its_folder, True, None),
        ]
        before = self.victim_state()
        for owner in (BBS_USER, 0):
            for planted, plant, run, works, line in cases:
                with self.subTest(planted=planted, run=run.__name__, folder_owner=owner):
                    self.fresh_folder(owner)
                    plant()
                    worked, said = run()
                    self.assertEqual(worked, works, said)
                    if works:
                        self.assertEqual(self.door.queue_records(), self.entries[1:])
                    elif line and (owner == 0 or "hard link" not in planted):
                        # In the BBS user's folder a hard link to root's file is refused
                        # by the folder's rights first.
                        self.assertIn(line, said)
                    elif owner == 0 and run is not list_queue:
                        self.assertIn(REFUSAL.format(planted), said)
                    self.assertEqual(self.victim_state(), before)
                    self.assertFalse(os.path.exists(os.path.join(self.secret, "NEW.DAT")))
                    self.assertEqual(os.listdir(self.secret), ["shadow"])

    def test_the_sysops_own_links_are_still_followed(self):
        self.fresh_folder(0)
        elsewhere = tempfile.mkdtemp(prefix="givro-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        real = os.path.join(elsewhere, "queue.dat")
        os.rename(self.door.file("GIVRO.DAT"), real)
        os.symlink(real, self.door.file("GIVRO.DAT"))
        done = self.givromgr("add", "--user", "X", self.door.make_file("NEW.ZIP"))
        self.assertEqual(done.returncode, 0, done.stderr)
        done = self.givromgr("remove", "--user", "DEMO USER")
        self.assertEqual((done.returncode, done.stdout), (0, b"1\n"), done.stderr)
        self.assertTrue(os.path.islink(self.door.file("GIVRO.DAT")))
        self.assertEqual(len(self.door.queue_records()), 2)

    def test_a_queue_root_makes_in_the_bbs_users_folder_is_that_users_to_change(self):
        self.fresh_folder(BBS_USER)
        os.remove(self.door.file("GIVRO.DAT"))
        os.chmod(self.door.path, 0o2775)
        done = self.givromgr("add", "--user", "DEMO USER", self.door.make_file("A.ZIP"))
        self.assertEqual(done.returncode, 0, done.stderr)
        mask = os.umask(0)
        os.umask(mask)
        st = os.stat(self.door.file("GIVRO.DAT"))
        self.assertEqual((st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)), (BBS_USER, BBS_USER, 0o664 & ~(mask & 0o7)))

        door = self.start(run_as=BBS_USER)
        door.wait_menu()
        door.choose(MENU_DOWNLOAD)
        self.assertEqual(door.wait_end(), 0)
        self.assertEqual(self.door.queue_records(), [])


if __name__ == "__main__":
    unittest.main()
