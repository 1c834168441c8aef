import os
import re
import shutil
import subprocess
import tempfile
import unittest

from door_harness import DoorTestCase, MENU_EXIT, config_record, find_text, queue_entry


class StartupTest(DoorTestCase, unittest.TestCase):
    def test_exit_logs_the_start_and_leaves_the_queue_as_it_was(self):
        self.configure()
        entries = self.queue_files(["A.ZIP", "B.ZIP"]) + [queue_entry("/x/OTHER.ZIP", "SOMEONE")]
        # Bytes behind the strings and odd flag values must survive untouched too.
        entries[0] = entries[0][:100] + b"\xAA" * 29 + entries[0][129:165] + b"\x07\x02"
        self.door.write_queue(entries)
        before = self.door.read("GIVRO.DAT")

        door = self.start()
        door.wait_menu()
        self.assertTrue(find_text(door.received, "A.ZIP"))
        door.choose(MENU_EXIT)
        self.assertEqual(door.wait_end(), 0)

        self.assertEqual(self.door.log_lines(), ["GV: Givro v1.0"])
        self.assertEqual(self.door.read("GIVRO.DAT"), before)
        self.assertTrue(door.terminal_restored())
        self.assertFalse(self.door.exists("FILES.LST"))

    def test_a_lone_help_or_version_answers_without_starting_a_call(self):
        # Run in a door folder with a drop file, so a call would start if the option were
        # taken for the port.
        self.configure()
        self.door.write_queue(self.queue_files(["A.ZIP"]))
        cases = [(["--help"], 0, "stdout", "Usage: givro PORT [DROP]"),
                 (["-h"], 0, "stdout", "Usage: givro PORT [DROP]"),
                 (["--version"], 0, "stdout", "givro 1.0\n"),
                 (["--port"], 2, "stderr", "givro: unknown option '--port'"),
                 (["-x", "1"], 2, "stderr", "givro: unknown option '-x'"),
                 (["--help", "1"], 2, "stderr", "givro: unknown option '--help'"),
                 ([], 2, "stderr", "givro: PORT is missing"),
                 (["--notice"], 2, "stderr", "givro: PORT is missing")]
        for args, code, stream, start in cases:
            with self.subTest(args=args):
                done = subprocess.run([self.door.file("givro")] + args, cwd=self.door.path,
                                      env=dict(os.environ, GIVRO_SYSLOG=self.door.file("GIVRO.LOG")),
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
                self.assertEqual(done.returncode, code)
                self.assertTrue(getattr(done, stream).decode().startswith(start), done)
                if code == 2:
                    self.assertIn("Usage: givro PORT [DROP]", done.stderr.decode())
        self.assertFalse(self.door.exists("GIVRO.LOG"))

    def test_the_version_printed_is_the_one_the_log_line_names(self):
        self.configure()
        self.door.write_queue(self.queue_files(["A.ZIP"]))
        door = self.start()
        door.wait_menu()
        door.choose(MENU_EXIT)
        self.assertEqual(door.wait_end(), 0)
        logged = re.fullmatch(r"GV: Givro v(\S+)", self.door.log_lines()[0]).group(1)
        printed = subprocess.run([self.door.file("givro"), "--version"], capture_output=True,
                                 stdin=subprocess.DEVNULL, timeout=10).stdout.decode()
        self.assertEqual(printed, f"givro {logged}\n")

    def test_entry_under_the_handle_is_offered(self):
        self.configure()
        self.door.write_queue(self.queue_files(["HANDLE.ZIP"], user="DEMO"))
        door = self.start()
        door.wait_menu()
        self.assertTrue(find_text(door.received, "HANDLE.ZIP"))
        door.choose(MENU_EXIT)
        self.assertEqual(door.wait_end(), 0)

    def test_caller_without_entries_ends_with_the_log_line_only(self):
        unofferable = "GV: Not offered, control character in file name: /x/TAB^IBED.ZIP"
        for name, queue, notes in [("empty queue", b"", []),
                                   ("other users only", queue_entry("/x/A.ZIP", "SOMEONE") +
                                    queue_entry("/x/B.ZIP", "DEMO USER "), []),
                                   ("none that can be offered", queue_entry("/x/TAB\tBED.ZIP", "DEMO USER") +
                                    queue_entry("", "Demo"), [unofferable])]:
            with self.subTest(name):
                self.configure()
                self.door.write("GIVRO.DAT", queue)
                self.door.write("GIVRO.LOG", b"")
                door = self.start()
                self.assertEqual(door.wait_end(), 0)
                self.assertEqual(self.door.log_lines(),
                                 ["GV: Givro v1.0"] + notes + ["GV: Terminating, no files found for DEMO USER"])
                self.assertNotIn(b"Download", door.received)
                self.assertNotIn(b"Terminating", door.received)
                self.assertEqual(self.door.read("GIVRO.DAT"), queue)
                self.assertTrue(door.terminal_restored())

    def test_a_pair_whose_text_would_be_invisible_takes_the_readable_colours(self):
        # Attributes (background * 16 + foreground) on the page after Exit: the menu bar's
        # "Download" (text colour), "Exit" (menu-bar colour), the tagged name in the grid.
        cases = [
            ("never configured", dict(text=(0, 0), menu_bar=(0, 0), tagged=(0, 0), normal=(0, 0)),
             (0x17, 0x4E, 0x0F), 1),
            ("one pair unset", dict(text=(2, 0), menu_bar=(5, 5), tagged=(14, 1), normal=(3, 0)),
             (0x02, 0x4E, 0x1E), 1),
            ("configured", dict(text=(2, 0), menu_bar=(5, 6), tagged=(14, 1), normal=(3, 0)),
             (0x02, 0x65, 0x1E), 0),
        ]
        for name, colours, (text, menu_bar, tagged), logged in cases:
            with self.subTest(name):
                self.configure(**colours)
                self.door.write_queue(self.queue_files(["A.ZIP"]))
                self.door.write("GIVRO.LOG", b"")
                door = self.start()
                door.wait_menu()
                door.choose(MENU_EXIT)
                self.assertEqual(door.wait_end(), 0)
                page = door.page_dump()
                self.assertEqual(page[22][23][1], text)      # row 23, column 24
                self.assertEqual(page[22][58][1], menu_bar)  # row 23, column 59
                self.assertEqual(page[11][18][1], tagged)    # row 12, column 19
                notes = [line for line in self.door.log_lines() if "Colours not configured" in line]
                self.assertEqual(len(notes), logged, self.door.log_lines())

    def test_unreadable_config_or_missing_queue_shows_the_reason_in_light_red(self):
        cases = [
            ("short config", config_record()[:265], True, "Couldn't read config file!",
             "cannot read {}/GIVRO.CFG: the file ends before a whole record"),
            ("missing config", None, True, "Couldn't read config file!",
             "cannot open {}/GIVRO.CFG: No such file or directory"),
            ("missing queue", config_record(), False, "Couldn't open data file!",
             "cannot open {}/GIVRO.DAT: No such file or directory"),
        ]
        for name, config, with_queue, reason, why in cases:
            with self.subTest(name):
                for stale in ("GIVRO.CFG", "GIVRO.DAT", "GIVRO.LOG", "stderr.txt"):
                    if self.door.exists(stale):
                        os.remove(self.door.file(stale))
                if config is not None:
                    self.door.write("GIVRO.CFG", config)
                if with_queue:
                    self.door.write_queue(self.queue_files(["A.ZIP"]))
                door = self.start(stderr_file=self.door.file("stderr.txt"))
                self.assertEqual(door.wait_end(), 1)
                why = why.format(os.path.realpath(self.door.path))
                self.assertEqual(self.door.log_lines(), ["GV: Givro v1.0", "GV: " + reason, "GV: " + why])
                self.assertEqual(self.door.read("stderr.txt").decode(), "givro: " + why + "\n")
                # Light red on black at the top left of a cleared screen, then a line end;
                # the caller sees nothing more of it.
                self.assertRegex(door.received, rb"\x1b\[1;31m\xfe  " + re.escape(reason.encode()) + rb"\r\n")
                self.assertNotIn(b"givro:", door.received)
                self.assertEqual(self.door.exists("GIVRO.DAT"), with_queue, "the door never creates the queue")
                self.assertTrue(door.terminal_restored())

    def test_the_reason_never_reaches_the_caller_on_a_shared_line(self):
        # The host gave the door one terminal for all three: standard error is the caller's.
        self.configure()
        door = self.start()
        self.assertEqual(door.wait_end(), 1)
        self.assertIn(b"Couldn't open data file!", door.received)
        self.assertNotIn(b"givro:", door.received)
        self.assertIn("GV: cannot open ", self.door.log_lines()[-1])

    @unittest.skipUnless(os.geteuid() == 0, "needs root to run the door as another user")
    def test_a_queue_or_log_the_bbs_user_may_not_use_is_named_on_standard_error(self):
        bbs_user = 65534
        os.chmod(self.door.path, 0o755)
        self.configure()
        os.chmod(self.door.file("GIVRO.CFG"), 0o644)
        self.door.write_queue(self.queue_files(["A.ZIP"]))
        os.chmod(self.door.file("GIVRO.DAT"), 0o600)
        folder = os.path.realpath(self.door.path)
        errors_folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, errors_folder, True)
        os.chmod(errors_folder, 0o777)
        errors = os.path.join(errors_folder, "stderr.txt")
        log = self.door.file("GIVRO.LOG")

        with self.subTest("unreadable queue"):
            self.door.write("GIVRO.LOG", b"")
            os.chmod(log, 0o666)
            door = self.start(stderr_file=errors, run_as=bbs_user)
            self.assertEqual(door.wait_end(), 1)
            why = f"cannot open {folder}/GIVRO.DAT: Permission denied"
            self.assertEqual(self.door.log_lines(), ["GV: Givro v1.0", "GV: Couldn't open data file!", "GV: " + why])
            with open(errors) as f:
                self.assertEqual(f.read(), "givro: " + why + "\n")
            self.assertIn(b"Couldn't open data file!", door.received)

        # The call goes on without its log, and the sysop hears of it once, at the end.
        with self.subTest("log the door may not write"):
            os.remove(log)
            os.remove(errors)
            os.chmod(self.door.file("GIVRO.DAT"), 0o666)
            door = self.start(stderr_file=errors, run_as=bbs_user)
            door.wait_menu()
            door.choose(MENU_EXIT)
            self.assertEqual(door.wait_end(), 0)
            with open(errors) as f:
                self.assertEqual(f.read(), f"givro: cannot write the system log {log}: Permission denied\n")
            self.assertFalse(self.door.exists("GIVRO.LOG"))
            self.assertTrue(find_text(door.received, "A.ZIP"))

if __name__ == "__main__":
    unittest.main()
