"""The whole road of two queued files, as a new sysop and a caller meet it.

The sysop links givro and dsz into a door folder that already queues a file for another
user, starts givromgr there, sets the DSZ path with the picker and queues two files for
"guest" with Files > Add Files: one deleted once it is sent, one the caller cannot untag.
Then GUEST calls: the door runs on a pty, the caller reads Files Info, tries to untag the
locked file and downloads, with lrzsz's rz receiving through the real dsz and sz.
"""

import glob
import os
import re
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "manager"))
import door_harness as dh  # noqa: E402
import manager_session as ms  # noqa: E402
import zmodem_caller  # noqa: E402

ADD_FILES_HINT = ms.HINTS["Add Files"]
DSZ_HINT = "Path to DSZ.COM"
USER_WINDOW_TITLE = "To which user"
DELETE_QUESTION = " Delete file after sent - [Y/N] "
UNTAG_QUESTION = " Can file be untagged - [Y/N] "

# The caller's line speed in DOOR32.SYS, and what Files Info makes of the two files.
CALLER_SPEED = 9600
ONCE_SIZE, RULES_SIZE = 200_000, 3_100


def built(variable):
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        raise SystemExit(f"{variable} must name the built program")
    return os.path.abspath(path)


class WholeRoad(ms.ManagerTest):
    def setUp(self):
        super().setUp()
        # The sysop's door folder: the two programs linked in, the files to send, and a
        # queue that already holds an entry for someone else.
        self.door = dh.DoorFolder()
        self.addCleanup(self.door.cleanup)
        os.unlink(self.door.file("DOOR32.SYS"))  # the host writes it into the node folder
        self.dsz = self.door.file("dsz")
        os.symlink(built("GIVRO_DSZ"), self.dsz)
        self.folder_path = os.path.realpath(self.door.path)
        self.once_data = os.urandom(ONCE_SIZE)
        self.rules_data = b"".join(b"Rule %d: be kind to the sysop.\r\n" % n for n in range(200))[:RULES_SIZE]
        self.once = self.write_file("ONCE.BIN", self.once_data)
        self.rules = self.write_file("RULES.TXT", self.rules_data)
        self.other = dh.queue_entry("/srv/bbs/files/FORHER.ZIP", "ANNA")
        self.door.write_queue([self.other])
        self.received = tempfile.mkdtemp(prefix="givro-road-caller-")
        self.addCleanup(shutil.rmtree, self.received, True)
        self.node = tempfile.mkdtemp(prefix="givro-road-node-")
        self.addCleanup(shutil.rmtree, self.node, True)

    def write_file(self, name, data):
        os.makedirs(os.path.join(self.folder_path, "files"), exist_ok=True)
        path = os.path.join(self.folder_path, "files", name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    # --- the sysop ---------------------------------------------------------------------

    def add_file(self, s, name, user, delete_after_sent, can_untag):
        """From the Files pull-down on Add Files: queues files/name for user."""
        s.keys("Enter")
        screen = s.wait_for(lambda sc: ".." in [n for n, _, _ in ms.listed(s, sc)], "the picker")
        # The picker may open where it was left, in files/, or again in the door folder.
        if name not in [n for n, _, _ in ms.listed(s, screen)]:
            ms.pick(s, "files")
        ms.pick(s, name)
        s.wait_for_text(USER_WINDOW_TITLE)
        s.type(user)
        s.wait_for_text(user.upper())
        s.keys("Enter")
        for question, answer in ((DELETE_QUESTION, delete_after_sent), (UNTAG_QUESTION, can_untag)):
            s.wait_for_text(question)
            s.type(answer)
        s.wait_for(lambda sc: UNTAG_QUESTION not in sc and s.hint(sc) == ADD_FILES_HINT, "back in the menu")
        s.wait_item("Files", "Add Files")

    def sysop_sets_up_the_door(self):
        s = self.session = ms.Manager(self.folder_path, ms.NEW_CONFIG)
        s.keys("Space")
        s.wait_desktop()

        # Configure > DSZ Path: the picker lists the dsz linked into the door folder.
        s.keys("Right", "Right", "Enter")
        s.wait_item("Configure", "ANSi Path")
        s.keys("Down")
        s.wait_item("Configure", "DSZ Path")
        s.keys("Enter")
        ms.pick(s, "dsz")
        s.wait_hint(DSZ_HINT)
        s.wait_item("Configure", "DSZ Path")

        s.keys("Escape")
        s.wait_for(lambda sc: s.text_at(15, 3, 1, sc) == "▒", "the pull-down closed")
        s.keys("Left", "Enter")
        s.wait_item("Files", "Add Files")
        self.add_file(s, "ONCE.BIN", "guest", "y", "Y")
        self.add_file(s, "RULES.TXT", "guest", "n", "n")

        s.keys("Escape")
        s.wait_for(lambda sc: s.text_at(8, 3, 1, sc) == "▒", "the pull-down closed")
        s.keys("Left", "Enter")
        s.wait_item("Main", "About")
        s.choose_quit()
        s.type("y")
        self.assert_ended_restored(0)

    # --- the caller --------------------------------------------------------------------

    def caller_downloads(self):
        drop = [2, 0, CALLER_SPEED, "GIVRO TEST", 7, "Guest", "guest", 20, 60, 1, 1]
        with open(os.path.join(self.node, "DOOR32.SYS"), "wb") as f:
            f.write("".join(f"{line}\r\n" for line in drop).encode("cp437"))
        door = self.door.start(args=["1", self.node], extra_env={"DSZ_STDERR": self.door.file("sz.log")})
        self.addCleanup(door.kill)
        door.wait_menu()

        door.choose(dh.MENU_INFO)
        door.expect("PRESS ANY KEY")
        total = ONCE_SIZE + RULES_SIZE
        minutes = total * 8 // CALLER_SPEED // 60
        for parts in (("FILE INFORMATION",), ("Files for you: ", "2"),
                      ("Total size: ", f"{total} ", "bytes."),
                      ("Est. Download time: ", str(minutes), " minutes.")):
            self.assertTrue(dh.find_text(door.received, *parts), parts)
        door.send(dh.SPACE)
        door.wait_menu()

        # The locked file is the second cell: Space there is refused and it stays tagged.
        door.tag(dh.DOWN + dh.SPACE)
        self.assertNotIn(b"rules.txt", door.received)

        door.choose(dh.MENU_DOWNLOAD)
        door.expect(zmodem_caller.ZMODEM_START, timeout=15)
        child = door.child
        started, child.buffer = child.buffer, b""
        got = zmodem_caller.receive_on_fd(child.child_fd, self.received, timeout=60, already_read=started)
        child.buffer = got.leftover
        self.assertEqual(got.rz_code, 0, got)
        self.assertEqual(door.wait_end(), 0)
        self.assertTrue(door.terminal_restored())
        return door

    def test_queued_by_the_sysop_taken_by_the_caller(self):
        self.sysop_sets_up_the_door()
        config = self.door.read("GIVRO.CFG")
        self.assertEqual(config[137:138 + len(self.dsz)], bytes([len(self.dsz)]) + self.dsz.encode())
        self.assertEqual(self.door.queue_records(), [
            self.other,
            dh.queue_entry(self.once, "GUEST", delete_after_sent=True, can_untag=True),
            dh.queue_entry(self.rules, "GUEST", delete_after_sent=False, can_untag=False),
        ])

        self.caller_downloads()
        for name, data in (("ONCE.BIN", self.once_data), ("RULES.TXT", self.rules_data)):
            with open(os.path.join(self.received, name), "rb") as f:
                self.assertEqual(f.read(), data, name)
        self.assertFalse(os.path.exists(self.once))
        with open(self.rules, "rb") as f:
            self.assertEqual(f.read(), self.rules_data)
        self.assertEqual(self.door.read("GIVRO.DAT"), self.other)
        for leftover in ("FILES*.LST", "DSZLOG*", "GIVRODAT*"):
            self.assertEqual(glob.glob(os.path.join(self.door.path, leftover)), [], leftover)
        log = self.door.log_lines()
        self.assertEqual(len(log), 4, log)
        self.assertEqual(log[0], "GV: Givro v1.0")
        # The sysop set no colours: the door says it uses readable ones.
        self.assertEqual(log[1], "GV: Colours not configured (foreground equals background), using the defaults")
        log = log[:1] + log[2:]
        self.assertRegex(log[1], "^GV: Executing: dsz          PORT 1 sz @" +
                         re.escape(os.path.join(self.door.path, "FILES1-")) + r"\d+\.LST$")
        self.assertTrue(log[2].startswith("GV: Sent 2 of 2 tagged files"), log)



    @unittest.skipUnless(os.geteuid() == 0, "needs root: a sysop working as root and the BBS's user")
    def test_a_root_sysop_leaves_the_folder_to_the_bbs_user(self):
        bbs_user = 65534
        # The BBS's user owns the door folder and its files; the sysop works in it as root.
        dsz = self.door.write_stand_in_dsz()
        self.door.write_config(dsz_path=dsz)
        mine = dh.queue_entry(self.rules, "DEMO USER")
        self.door.write_queue([self.other, mine])
        modes = {"GIVRO.DAT": 0o660, "GIVRO.CFG": 0o640}
        self.door.write_drop()
        for root, folders, files in os.walk(self.door.path):
            for name in folders + files:
                os.lchown(os.path.join(root, name), bbs_user, bbs_user)
        os.chown(self.door.path, bbs_user, bbs_user)
        for name, mode in modes.items():
            os.chmod(self.door.file(name), mode)

        # Remove Files takes the other caller's entry away, then Quit writes GIVRO.CFG.
        s = self.session = ms.Manager(self.folder_path, "Main")
        s.wait_desktop()
        s.keys("Right", "Enter")
        s.wait_item("Files", "Add Files")
        s.keys("Down")
        s.wait_item("Files", "Remove Files")
        s.keys("Enter")
        s.wait_hint(ms.REMOVE_HINT)
        s.keys("Space", "Enter")
        s.wait_item("Files", "Remove Files")
        s.keys("Escape")
        s.wait_for(lambda sc: s.text_at(8, 3, 1, sc) == "▒", "the pull-down closed")
        s.keys("Left", "Enter")
        s.wait_item("Main", "About")
        s.keys("Down", "Enter")
        s.wait_hint(ms.QUIT_HINT)
        s.type("y")
        self.assertEqual(s.wait_end()[0], 0)

        self.assertEqual(self.door.queue_records(), [mine])
        for name in os.listdir(self.door.path):
            st = os.lstat(self.door.file(name))
            self.assertEqual((st.st_uid, st.st_gid), (bbs_user, bbs_user), name)
        for name, mode in modes.items():
            self.assertEqual(os.stat(self.door.file(name)).st_mode & 0o7777, mode, name)

        # The BBS runs the door as its own user: the caller still gets the file.
        door = self.door.start(run_as=bbs_user)
        door.wait_menu()
        door.choose(dh.MENU_DOWNLOAD)
        self.assertEqual(door.wait_end(), 0)
        self.assertEqual(self.door.read("dsz-list.txt"), self.rules.encode() + b"\r\n")
        self.assertEqual(self.door.queue_records(), [])

if __name__ == "__main__":
    ms.main()
