"""A program on the master side of a pseudo-terminal, for the benchmarks that time what it
writes: started in a folder with a window size, read without pexpect's overhead."""
import fcntl
import os
import pty
import select
import struct
import termios


class PtyProgram:
    def __init__(self, program, folder, columns=80, rows=25):
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.chdir(folder)
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
                env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
                os.execve(program, [program], env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    def read_some(self, timeout):
        """What the program wrote within timeout: b"" when nothing, None once it has ended
        and the pty is closed."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return b""
        try:
            return os.read(self.fd, 65536)
        except OSError:
            return None

    def press(self, key):
        os.write(self.fd, key)
