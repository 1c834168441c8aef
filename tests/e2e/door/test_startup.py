import os
import re
import subprocess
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
                 (["--help", "1"], 2, "stderr", "givro: unknown option '--help'")]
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

    def test_caller_without_entries_ends_with_one_log_line(self):
        for name, queue in [("empty queue", b""),
                            ("other users only", queue_entry("/x/A.ZIP", "SOMEONE") +
                             queue_entry("/x/B.ZIP", "DEMO USER "))]:
            with self.subTest(name):
                self.configure()
                self.door.write("GIVRO.DAT", queue)
                self.door.write("GIVRO.LOG", b"")
                door = self.start()
                self.assertEqual(door.wait_end(), 0)
                self.assertEqual(self.door.log_lines(),
                                 ["GV: Givro v1.0", "GV: Terminating, no files found for DEMO USER"])
                self.assertNotIn(b"Terminating", door.received)
                self.assertEqual(self.door.read("GIVRO.DAT"), queue)
                self.assertTrue(door.terminal_restored())

    def test_unreadable_config_or_missing_queue_shows_the_reason_in_light_red(self):
        cases = [
            ("short config", config_record()[:265], True, "Couldn't read config file!"),
            ("missing config", None, True, "Couldn't read config file!"),
            ("missing queue", config_record(), False, "Couldn't open data file!"),
        ]
        for name, config, with_queue, reason in cases:
            with self.subTest(name):
                for stale in ("GIVRO.CFG", "GIVRO.DAT", "GIVRO.LOG"):
                    if self.door.exists(stale):
                        os.remove(self.door.file(stale))
                if config is not None:
                    self.door.write("GIVRO.CFG", config)
                if with_queue:
                    self.door.write_queue(self.queue_files(["A.ZIP"]))
                door = self.start()
                self.assertEqual(door.wait_end(), 0)
                self.assertEqual(self.door.log_lines(), ["GV: Givro v1.0", "GV: " + reason])
                # Light red on black at the top left of a cleared screen, then a line end.
                self.assertRegex(door.received, rb"\x1b\[1;31m\xfe  " + re.escape(reason.encode()) + rb"\r\n")
                self.assertEqual(self.door.exists("GIVRO.DAT"), with_queue, "the door never creates the queue")
                self.assertTrue(door.terminal_restored())

if __name__ == "__main__":
    unittest.main()
