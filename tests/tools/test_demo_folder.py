#!/usr/bin/env python3
"""givro_demo makes the folder ./setup demo opens the Manager in and ./setup door calls:
the three programs linked, sample files to queue, one entry for another caller, the demo
driver named in GIVRO.CFG, and that driver copying what the door lists into received/.

    test_demo_folder.py GIVRO_DEMO GIVRO DSZ GIVROMGR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

QUEUE_RECORD, CONFIG_RECORD = 167, 266
PROGRAMS = None


def pstring(record, offset):
    return record[offset + 1:offset + 1 + record[offset]].decode("cp437")


class DemoFolder(unittest.TestCase):
    def test_a_ready_folder_made_anew(self):
        demo, givro, dsz, givromgr = PROGRAMS
        parent = tempfile.mkdtemp(prefix="givro-demo-")
        self.addCleanup(shutil.rmtree, parent, True)
        folder = os.path.join(parent, "demo")
        os.makedirs(os.path.join(folder, "received"))
        with open(os.path.join(folder, "GIVRO.LOG"), "w") as f:
            f.write("left from an earlier demo\n")

        made = subprocess.run([demo, folder, givro, dsz, givromgr], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=30)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual(made.stdout.strip(), folder)
        self.assertEqual(sorted(os.listdir(folder)),
                         ["DOOR32.SYS", "GIVRO.CFG", "GIVRO.DAT", "WELCOME.ANS", "demo-dsz", "dsz",
                          "files", "givro", "givromgr"])
        for name, target in (("givro", givro), ("dsz", dsz), ("givromgr", givromgr)):
            self.assertEqual(os.readlink(os.path.join(folder, name)), target)

        with open(os.path.join(folder, "GIVRO.DAT"), "rb") as f:
            queue = f.read()
        self.assertEqual(len(queue), QUEUE_RECORD)
        self.assertEqual(pstring(queue, 129), "ANOTHER CALLER")
        self.assertTrue(os.path.isfile(pstring(queue, 0)))
        with open(os.path.join(folder, "GIVRO.CFG"), "rb") as f:
            config = f.read()
        self.assertEqual(len(config), CONFIG_RECORD)
        driver = pstring(config, 137)
        self.assertEqual(driver, os.path.join(folder, "demo-dsz"))
        self.assertEqual(pstring(config, 8), os.path.join(folder, "WELCOME.ANS"))
        with open(os.path.join(folder, "DOOR32.SYS"), "rb") as f:
            drop = f.read().decode("cp437").split("\r\n")
        self.assertEqual((drop[0], drop[2], drop[5]), ("0", "0", "Demo User"))

        # The picker's columns show twelve characters; a longer sample would show cut.
        files = os.path.join(folder, "files")
        self.assertEqual([n for n in os.listdir(files) if len(n) > 12], [])

        # The door's command line and file list, as the door hands them to its driver.
        sent = [os.path.join(files, name) for name in ("RULES.TXT", "ONCEONLY.ZIP")]
        file_list = os.path.join(folder, "FILES.LST")
        with open(file_list, "wb") as f:
            f.write(b"".join(path.encode() + b"\r\n" for path in sent))
        ran = subprocess.run([driver, "PORT", "1", "sz", "@" + file_list], capture_output=True,
                             stdin=subprocess.DEVNULL, timeout=30)
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertEqual(sorted(os.listdir(os.path.join(folder, "received"))), ["ONCEONLY.ZIP", "RULES.TXT"])
        for path in sent:
            with open(path, "rb") as original, open(os.path.join(folder, "received", os.path.basename(path)), "rb") as copy:
                self.assertEqual(copy.read(), original.read())


if __name__ == "__main__":
    PROGRAMS = [os.path.abspath(p) for p in sys.argv[1:5]]
    unittest.main(argv=sys.argv[:1], verbosity=2)
