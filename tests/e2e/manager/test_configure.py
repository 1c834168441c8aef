"""A new sysop configures the door with givromgr: Configure > DSZ Path walks the file
picker with the arrows and Enter from the door folder up with ".." and down into the folder
holding the protocol driver, Configure > Text Color picks a colour with the arrows, and Quit
writes both into GIVRO.CFG."""

import os
import shutil

import manager_session as ms

# The colour chooser's grid: foreground f in column 34 + f, background b in row 9 + b.
COLUMN_MARKER_ROW = 8
ROW_MARKER_COLUMN = 33

# The hints of the Configure items: back on the hint line once an item's action returns.
HINTS = {
    "ANSi Path": "Which ANSi file should be displayed to the user",
    "DSZ Path": "Path to DSZ.COM",
    "Text Color": "Set the color of all normal text displayed",
}

DSZ_BINARY = None


class Configure(ms.ManagerTest):
    def open_item(self, s, item):
        """From the Configure pull-down on the item before."""
        s.keys("Down")
        s.wait_item("Configure", item)
        s.wait_hint(HINTS[item])
        s.keys("Enter")

    def back_on(self, s, item):
        """The action has returned: the pull-down below it shows the item's hint again. A
        key sent before then could meet an Esc still waiting to be told from a sequence."""
        s.wait_hint(HINTS[item])
        s.wait_item("Configure", item)

    def test_dsz_path_by_the_picker_and_the_text_colour_reach_the_config_file(self):
        bbs = os.path.join(self.folder, "bbs")
        door = os.path.join(bbs, "doors", "givro")
        protocols = os.path.join(bbs, "protocols")
        os.makedirs(door)
        os.makedirs(protocols)
        dsz = os.path.join(protocols, "dsz")
        shutil.copy2(DSZ_BINARY, dsz)

        s = self.session = ms.Manager(door, ms.NEW_CONFIG)
        s.keys("Space")
        s.wait_desktop()
        s.keys("Right", "Right", "Enter")
        s.wait_item("Configure", "ANSi Path")

        # Nothing set yet: the hint says so while the picker lists the door folder, which
        # holds no DSZ.* file, only the way up.
        self.open_item(s, "DSZ Path")
        screen = s.wait_for(lambda sc: [n for n, _, _ in ms.listed(s, sc)] == [".."], "the door folder listed")
        self.assertEqual(s.hint(screen), "Current path:")
        ms.pick(s, "..")
        ms.pick(s, "..")
        ms.pick(s, "protocols")
        ms.pick(s, "dsz")
        self.back_on(s, "DSZ Path")

        # Opened again, the hint shows the chosen path; Esc keeps it.
        s.keys("Enter")
        s.wait_hint("Current path: " + dsz)
        s.keys("Escape")
        self.back_on(s, "DSZ Path")

        # Text Color starts on black on black: two to the right and one down is green on blue.
        self.open_item(s, "Text Color")
        s.wait_for_cell(34, COLUMN_MARKER_ROW, lambda c: c.char == "▼", "the column marker on 0")
        s.keys("Right", "Right", "Down")
        s.wait_for_cell(36, COLUMN_MARKER_ROW, lambda c: c.char == "▼", "the column marker on 2")
        s.wait_for_cell(ROW_MARKER_COLUMN, 10, lambda c: c.char == "►", "the row marker on 1")
        s.keys("Enter")
        self.back_on(s, "Text Color")

        s.keys("Escape")
        s.wait_for(lambda sc: s.text_at(15, 3, 1, sc) == "▒", "the pull-down closed")
        s.keys("Right", "Enter")
        s.wait_item("Main", "About")
        s.choose_quit()
        s.type("y")
        self.assert_ended_restored(0)

        config = s.read("GIVRO.CFG")
        self.assertEqual(len(config), ms.CONFIG_RECORD)
        self.assertEqual(config[0:2], bytes([2, 1]))
        path = dsz.encode()
        self.assertEqual(config[137], len(path))
        self.assertEqual(config[138:138 + len(path)], path)
        # The rest as a new configuration has it.
        self.assertEqual(config[2:137], bytes(135))


if __name__ == "__main__":
    DSZ_BINARY = os.environ.get("GIVRO_DSZ")
    if not DSZ_BINARY or not os.path.exists(DSZ_BINARY):
        raise SystemExit("GIVRO_DSZ must name the built dsz")
    ms.main()
