"""How givromgr ends, and how it waits: the Quit question, SIGTERM, and a terminal too
small for its screen."""

import os
import shutil
import signal

import manager_session as ms

CONFIG = ms.config_record(dsz_path="/usr/local/bin/dsz")
# The desktop's box line under the Quit window; the blank between the words is code 255.
DESKTOP_ROW_13 = "│    GIVRO\u00a0Manager     │"


class WaysOut(ms.ManagerTest):
    def setUp(self):
        super().setUp()
        self.write("GIVRO.CFG", CONFIG)

    def open_quit(self, s):
        s.keys("Enter")
        screen = s.wait_hint(ms.QUIT_HINT)
        self.assertEqual(s.text_at(31, 13, 19, screen), "Are you sure? [Y/n]")

    def test_n_and_esc_keep_the_program_and_enter_quits(self):
        # Left behind by an earlier run that failed in a rewrite.
        self.write("GIVRODAT.TMP", ms.queue_entry("/srv/old.zip", "GUEST"))
        s = self.start("Main")
        s.wait_desktop()
        s.keys("Down")
        s.wait_item("Main", "About")
        s.keys("Up")  # wraps round to the last item
        s.wait_item("Main", "Quit")
        for answer in (["-l", "n"], ["Escape"]):
            with self.subTest(answer=answer[-1]):
                self.open_quit(s)
                s.keys(*answer)
                screen = s.wait_item("Main", "Quit")
                self.assertNotIn("Are you sure?", screen)
                self.assertEqual(s.text_at(29, 13, 24, screen), DESKTOP_ROW_13)
        self.open_quit(s)
        s.keys("Enter")
        self.assert_ended_restored(0)
        self.assertEqual(s.read("GIVRO.CFG"), CONFIG)
        self.assertFalse(os.path.exists(s.file("GIVRODAT.TMP")))

    def test_sigterm_gives_the_terminal_back(self):
        s = self.start("Main")
        s.wait_desktop()
        s.keys("Down")
        s.wait_item("Main", "About")
        s.signal(signal.SIGTERM)
        self.assert_ended_restored(128 + signal.SIGTERM)
        # Only Quit writes the configuration.
        self.assertEqual(s.read("GIVRO.CFG"), CONFIG)

    def test_a_file_that_cannot_be_made_ends_the_start_with_its_reason(self):
        for name, text in [("GIVRO.DAT", "Can't create datafile"),
                           ("GIVRO.CFG", "Error reading config file")]:
            with self.subTest(name):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                if name != "GIVRO.CFG":
                    self.write("GIVRO.CFG", CONFIG)
                # A folder of that name can be neither opened nor created as a file.
                os.mkdir(os.path.join(self.folder, name))
                s = self.start(text + " - Press any key")
                self.assertIn("═ ERROR ═", s.screen())
                s.keys("Space")
                self.assert_ended_restored(1)
                # The reason stays readable on the terminal given back: the box's text, the
                # file and the system's reason (the line may wrap at the terminal's edge).
                rows = s.rows()
                first = next(i for i, row in enumerate(rows) if "givromgr:" in row)
                said = "".join(row.rstrip().ljust(80) for row in rows[first:first + 2]).rstrip()
                path = os.path.join(os.path.realpath(self.folder), name)
                self.assertEqual(said, f"givromgr: {text}: cannot create {path}: Is a directory")
                self.assertTrue(os.path.isdir(os.path.join(self.folder, name)))
                if name != "GIVRO.CFG":
                    self.assertEqual(sorted(os.listdir(self.folder)), ["GIVRO.CFG", "GIVRO.DAT"])
                    self.assertEqual(s.read("GIVRO.CFG"), CONFIG)

    def test_no_delay_marks_show_on_terminals_whose_description_has_them(self):
        # vt100's description pads its moves and clears with "$<n>" delays.
        for term in ("vt100", "linux", "screen", "xterm-256color"):
            with self.subTest(term):
                s = self.start("Main", term=term)
                s.wait_desktop()
                shown = [s.screen()]
                s.keys("Right", "Enter", "Enter")  # Files, Add Files: the picker's box
                shown.append(s.wait_for_text("Matching files"))
                for screen in shown:
                    self.assertNotIn("$<", screen)
                s.signal(signal.SIGTERM)
                # vt100 and linux keep no second screen to come back from: only the code.
                got, _ = s.wait_end()
                self.assertEqual(got, 128 + signal.SIGTERM)
                self.assertNotIn("$<", s.screen())

    def test_a_small_terminal_shows_a_note_until_it_is_large_enough(self):
        s = self.start(ms.TOO_SMALL, columns=70, rows=20)
        screen = s.wait_for_text(ms.TOO_SMALL_WAY_OUT)
        # Three lines in the middle: the size needed, this one's, the way out.
        for row, line in enumerate([ms.TOO_SMALL, "This one is 70x20.", ms.TOO_SMALL_WAY_OUT], 9):
            self.assertEqual(s.row(row, screen).index(line), (70 - len(line)) // 2, screen)
        self.assertNotIn("Configure", screen)
        s.resize(80, 25)
        screen = s.wait_desktop()
        self.assertNotIn(ms.TOO_SMALL, screen)
        # The program went on as usual, and reads keys again.
        s.keys("Down")
        s.wait_item("Main", "About")

    def test_ctrl_c_or_esc_leaves_a_small_terminal_as_sigint_does(self):
        for key in ("C-c", "Escape"):
            with self.subTest(key):
                s = self.start(ms.TOO_SMALL, columns=70, rows=20)
                s.keys("Down", "Enter")  # nothing else does anything there
                s.keys(key)
                self.assert_ended_restored(128 + signal.SIGINT)
                # Nothing is made before the screen can be shown.
                self.assertEqual(s.read("GIVRO.CFG"), CONFIG)
                self.assertEqual(sorted(os.listdir(self.folder)), ["GIVRO.CFG"])

    def test_esc_followed_at_once_by_an_arrow_is_the_esc_then_the_arrow(self):
        s = self.start("Main")
        s.wait_desktop()
        s.keys("Down")
        s.wait_item("Main", "About")
        s.keys("Down")
        s.wait_item("Main", "Quit")
        self.open_quit(s)
        s.keys(*ms.raw(b"\x1b\x1b[C"))  # as a fast typist or a paste sends them
        s.wait_item("Files", "Add Files")
        self.assertNotIn("Are you sure?", s.screen())
        s.keys("Escape")
        s.wait_desktop()
        self.assertEqual(s.read("GIVRO.CFG"), CONFIG)


if __name__ == "__main__":
    ms.main()
