"""The door under a real BBS host, ENiGMA½, brought up by its host kit on 127.0.0.1: a
caller logs on over telnet, starts the door by the README's door entry, untags a file and
downloads the others with a plain rz; the files arrive byte-identical, the queue keeps
what it should, and the caller is back at the host's doors menu. A second caller's rz
answers the sender's first header twice, as some terminal programs do. A third calls the
README's socket entry, where the door connects to a port the host opens for it.

Settings: GIVRO_HOST_KIT, the kit's folder (default: shared/hosts/enigma beside the source
folder); GIVRO_HOST_DIR, where the kit installs the host (default GIVRO_HOST_DEFAULT_DIR,
in the build folder). The first start installs the host's npm packages, which takes
minutes; later starts reuse them."""

import json
import os
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from door_harness import config_record, queue_entry  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
KIT = os.environ.get("GIVRO_HOST_KIT") or os.path.join(SOURCE, os.pardir, "shared", "hosts", "enigma")
HOST_DIR = os.environ.get("GIVRO_HOST_DIR") or os.environ.get("GIVRO_HOST_DEFAULT_DIR")
# The README's example door folder, replaced by the test's own.
README_DOOR = "/srv/bbs/doors/givro"


MIN_NODE = 20


def node_major():
    try:
        version = subprocess.run(["node", "--version"], capture_output=True, text=True, timeout=30).stdout
        return int(version.strip().lstrip("v").split(".")[0])
    except (OSError, ValueError, subprocess.SubprocessError):
        return 0


def missing_tools():
    missing = [tool for tool in ("node", "npm") if shutil.which(tool) is None]
    if missing:
        return (" and ".join(missing) + " not installed: the ENiGMA½ host cannot be brought up"
                " (apt-get install nodejs npm)")
    major = node_major()
    if major < MIN_NODE:
        return f"node {major} is older than the {MIN_NODE} the ENiGMA½ host needs"
    if not os.path.isfile(os.path.join(KIT, "up")):
        return f"no ENiGMA½ host kit in {KIT} (set GIVRO_HOST_KIT to its folder)"
    if shutil.which("rz") is None:
        return "rz not installed (apt-get install lrzsz)"
    if not HOST_DIR:
        return "GIVRO_HOST_DIR is not set"
    return None


def readme_door_entries():
    """The door entries of the README's ENiGMA½ recipe, each with its doors-menu command:
    the one on standard input and output, then the socket one."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    section = readme[readme.index("### ENiGMA½"):]
    section = section[:section.index("\n### ", 1)]
    entries = re.findall(r"```hjson\n(.*?)```", section, re.S)
    submits = re.findall(r"`(\{ value: \{ command: \"\w+\" \}, action: \"@menu:\w+\" \})`", section)
    assert len(entries) == len(submits) == 2, "the recipe has an entry and a command for stdio and for socket"
    return list(zip(entries, submits))


# Puts the entries and their commands into the host's doors menu.
INSTALL_ENTRIES = r"""
const fs = require('fs');
const [hjsonPath, menuFile, ...files] = process.argv.slice(1);
const hjson = require(hjsonPath);
const doors = hjson.rt.parse(fs.readFileSync(menuFile, 'utf8'));
for (let at = 0; at < files.length; at += 2) {
    Object.assign(doors.menus, hjson.parse('{' + fs.readFileSync(files[at], 'utf8') + '}'));
    doors.menus.doorsMainMenu.submit.unshift(hjson.parse(fs.readFileSync(files[at + 1], 'utf8')));
}
fs.writeFileSync(menuFile, hjson.rt.stringify(doors, { bracesSameLine: true, quotes: 'min' }));
"""
# The doors-menu commands the README's entries get here: the kit's entries have the
# README's commands.
COMMANDS = {"stdio": "README", "socket": "READMESOCK"}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@unittest.skipIf(missing_tools(), missing_tools())
class EnigmaHostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="givro-host-")
        cls.door = os.path.join(cls.work, "door")
        os.makedirs(cls.door)
        os.symlink(os.environ["GIVRO_BIN"], os.path.join(cls.door, "givro"))
        os.symlink(os.environ["GIVRO_DSZ"], os.path.join(cls.door, "dsz"))
        cls.port = free_port()
        up = subprocess.run([os.path.join(KIT, "up"), HOST_DIR, str(cls.port), cls.door],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=1200)
        if up.returncode != 0:
            cls.tearDownClass()  # not run by unittest after a failed set-up
            raise AssertionError("the host kit's up failed:\n" + up.stdout.decode(errors="replace"))

    @classmethod
    def tearDownClass(cls):
        subprocess.run([os.path.join(KIT, "down"), HOST_DIR], capture_output=True)
        shutil.rmtree(cls.work, ignore_errors=True)

    def install_readme_entries(self):
        """The README's entries, installed at the first call."""
        if getattr(type(self), "installed", False):
            return
        files = []
        for (entry, submit), io in zip(readme_door_entries(), COMMANDS):
            self.assertIn(f"io: {io}", entry)
            entry = entry.replace(README_DOOR, self.door)
            submit = re.sub(r'command: "\w+"', f'command: "{COMMANDS[io]}"', submit)
            for name, text in (("entry", entry), ("submit", submit)):
                files.append(os.path.join(self.work, f"{io}-{name}.hjson"))
                with open(files[-1], "w") as out:
                    out.write(text)
        host = os.path.join(HOST_DIR, "enigma-bbs")
        menu = [os.path.join(host, "config", "menus", name)
                for name in os.listdir(os.path.join(host, "config", "menus")) if name.endswith("-doors.hjson")][0]
        # The host does not take new menus from a changed file while it runs: it is stopped,
        # given the entry and started again as the kit starts it.
        subprocess.run([os.path.join(KIT, "down"), HOST_DIR], capture_output=True, check=True)
        subprocess.run(["node", "-e", INSTALL_ENTRIES, os.path.join(host, "node_modules", "hjson"), menu] + files,
                       capture_output=True, text=True, check=True)
        self.start_host(host)
        type(self).installed = True

    def start_host(self, host):
        with open(os.path.join(HOST_DIR, "enigma.out"), "ab") as out:
            node = subprocess.Popen(["node", "main.js"], cwd=host, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, start_new_session=True)
        with open(os.path.join(HOST_DIR, "enigma.pid"), "w") as pid:
            pid.write(f"{node.pid}\n")
        deadline = time.time() + 60
        while time.time() < deadline and node.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.3)
        self.fail(f"the host did not start again (see {HOST_DIR}/enigma.out)")

    def make_file(self, name, data):
        path = os.path.join(self.work, "files", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def download(self, case, header_again=False, io="stdio"):
        """A call through the README's entry for io that untags one of the caller's three
        files and downloads the others; returns the door's log."""
        # Every byte value, runs of LF and CR LF among them: what the host rewrites.
        big = bytes(range(256)) * 512 + b"\n\r\n\n" * 1000 + os.urandom(200 * 1024)
        text = b"first line\nsecond line\r\n\x18\x18\x18\x11\x13 end\n"
        sent = {"BIG.BIN": big, "LINES.TXT": text}
        paths = {name: self.make_file(os.path.join(case, name), data) for name, data in sent.items()}
        untagged = self.make_file(os.path.join(case, "NOTWANTED.ZIP"), b"not wanted")
        other = self.make_file(os.path.join(case, "OTHER.TXT"), b"for someone else")
        keep_other = queue_entry(other, "ANOTHER CALLER")
        # Not on disk: the driver cannot send it, so it stays queued.
        keep_missing = queue_entry(os.path.join(self.work, "files", case, "GONE.ZIP"), "TERRY TESTER")
        queue = [keep_other,
                 queue_entry(paths["BIG.BIN"], "TERRY TESTER", delete_after_sent=True),
                 queue_entry(untagged, "TERRY TESTER"),
                 queue_entry(paths["LINES.TXT"], "TESTER"),  # the host's user name
                 keep_missing]
        with open(os.path.join(self.door, "GIVRO.DAT"), "wb") as out:
            out.write(b"".join(queue))
        with open(os.path.join(self.door, "GIVRO.CFG"), "wb") as out:
            out.write(config_record(dsz_path=os.path.join(self.door, "dsz")))

        self.install_readme_entries()
        command = COMMANDS[io]
        received = os.path.join(self.work, "received-" + case)
        status_file = os.path.join(self.work, case + ".json")
        caller = " ".join(shlex.quote(word) for word in
                          (sys.executable, os.path.join(HERE, "terminal_caller.py"), received, status_file) +
                          (("--header-again",) if header_again else ()))
        call = subprocess.run([os.path.join(KIT, "call"), str(self.port), command, "--exec", caller],
                              capture_output=True, text=True, timeout=300)
        status = {}
        if os.path.exists(status_file):
            with open(status_file) as f:
                status = json.load(f)
        log = self.door_log()
        self.assertEqual(call.returncode, 0, f"{call.stdout}\n{json.dumps(status, indent=1)}\n{log}")

        self.assertEqual(sorted(os.listdir(received)), sorted(sent))
        for name, data in sent.items():
            with open(os.path.join(received, name), "rb") as f:
                self.assertTrue(f.read() == data, f"{name} differs from what was sent")
        with open(os.path.join(self.door, "GIVRO.DAT"), "rb") as f:
            self.assertEqual(f.read(), keep_other + keep_missing, log)
        self.assertFalse(os.path.exists(paths["BIG.BIN"]), "delete-after-sent file still on disk")
        self.assertTrue(os.path.exists(paths["LINES.TXT"]) and os.path.exists(untagged))
        return log

    def test_recipe_delivers_the_tagged_files_and_the_queue_keeps_the_rest(self):
        self.assertIn("GV: Sent 2 of 3 tagged files\n", self.download("plain"))

    def test_a_receiver_that_answers_the_first_header_twice_leaves_the_queue_right(self):
        # dsz's sender settles each file by what the receiver said of it: the files that
        # arrived whole count as sent, not as skipped.
        log = self.download("header-again", header_again=True)
        self.assertIn("GV: Sent 2 of 3 tagged files\n", log)

    def test_socket_recipe_the_door_connects_to_the_host_and_delivers(self):
        # The host waits on a port of its own for the door's connection (--connect).
        log = self.download("socket", io="socket")
        self.assertIn("GV: Sent 2 of 3 tagged files\n", log)
        self.assertNotIn("Cannot connect", log)

    def door_log(self):
        try:
            with open(os.path.join(self.door, "GIVRO.LOG"), encoding="cp437") as f:
                return f.read()
        except FileNotFoundError:
            return "(no GIVRO.LOG)"


if __name__ == "__main__":
    unittest.main(verbosity=2)
