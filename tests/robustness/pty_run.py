"""dampplot on a pseudo-terminal of its own, with any of its standard descriptors replaced: closed,
/dev/null, a pipe of given bytes, a pipe whose reader has gone. Keeps what the terminal shows
(through the end-to-end suite's screen model), the terminal's settings before and after the run,
and the exit status."""

import fcntl
import os
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from terminal import ScreenModel  # noqa: E402  (the end-to-end suite's, used as it is)

ROWS, COLS = 25, 80

# Where a standard descriptor points.
PTY = "pty"
CLOSED = "closed"
DEVNULL = "/dev/null"
BROKEN_PIPE = "broken pipe"  # a pipe whose reading end is closed
CAPTURE = "capture"  # a pipe the harness reads


class Run:
    """One run of `argv`, the session leader of a new pseudo-terminal, its controlling terminal.
    `stdin` is PTY, CLOSED, DEVNULL or bytes (piped, then the pipe closed); `stdout` is PTY,
    CLOSED, BROKEN_PIPE or CAPTURE. Standard error is always the terminal, so that anything the
    program or a sanitizer says shows there."""

    def __init__(self, argv, env, stdin=PTY, stdout=PTY):
        self.screen = ScreenModel(ROWS, COLS)
        self.output = bytearray()  # every byte written to the terminal
        self.captured = bytearray()  # standard output, with CAPTURE
        self._cond = threading.Condition()
        self._threads = []
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self._master, self._slave = master, slave
        # The parent keeps the terminal open, so its settings can be read after the run.
        self.settings_before = termios.tcgetattr(slave)
        parent_ends, child_ends = [], []
        try:
            stdin_fd = self._stdin_end(stdin, parent_ends, child_ends)
            stdout_fd = self._stdout_end(stdout, parent_ends, child_ends)
            closing = [fd for fd, how in ((0, stdin), (1, stdout)) if how == CLOSED]

            def child_setup():
                fcntl.ioctl(2, termios.TIOCSCTTY, 0)
                for fd in closing:
                    os.close(fd)

            self.proc = subprocess.Popen(
                argv, env=env, stdin=stdin_fd, stdout=stdout_fd, stderr=slave, close_fds=True,
                start_new_session=True, preexec_fn=child_setup)
        finally:
            for fd in child_ends:
                os.close(fd)
        self._start(self._read_terminal)
        for role, fd, data in parent_ends:
            self._start(self._feed_pipe if role == "feed" else self._read_pipe, fd, data)

    def _stdin_end(self, how, parent_ends, child_ends):
        if how in (PTY, CLOSED):
            return self._slave  # CLOSED: closed again in the child, after it became fd 0
        if how == DEVNULL:
            fd = os.open(os.devnull, os.O_RDONLY)
            child_ends.append(fd)
            return fd
        read_end, write_end = os.pipe()
        child_ends.append(read_end)
        parent_ends.append(("feed", write_end, bytes(how)))
        return read_end

    def _stdout_end(self, how, parent_ends, child_ends):
        if how in (PTY, CLOSED):
            return self._slave
        read_end, write_end = os.pipe()
        child_ends.append(write_end)
        if how == BROKEN_PIPE:
            os.close(read_end)
        else:
            parent_ends.append(("capture", read_end, None))
        return write_end

    def _start(self, target, *args):
        thread = threading.Thread(target=target, args=args, daemon=True)
        thread.start()
        self._threads.append(thread)

    def _read_terminal(self):
        while True:
            try:
                data = os.read(self._master, 65536)
            except OSError:
                return
            if not data:
                return
            with self._cond:
                self.output += data
                self.screen.feed(data)
                self._cond.notify_all()

    @staticmethod
    def _feed_pipe(fd, data):
        try:
            while data:
                data = data[os.write(fd, data):]
        except BrokenPipeError:
            pass  # the program ended without reading it all
        finally:
            os.close(fd)

    def _read_pipe(self, fd, _):
        while True:
            data = os.read(fd, 65536)
            if not data:
                os.close(fd)
                return
            with self._cond:
                self.captured += data

    # --- driving it -------------------------------------------------------------------------

    @property
    def pid(self):
        return self.proc.pid

    def type(self, text):
        """Bytes as a terminal's keyboard sends them (Enter is CR)."""
        data = text.encode() if isinstance(text, str) else text
        while data:
            data = data[os.write(self._master, data):]

    def signal(self, number):
        os.kill(self.proc.pid, number)

    def descriptor(self, fd):
        """What descriptor `fd` of the program points at now ("" once it has ended)."""
        try:
            return os.readlink(f"/proc/{self.proc.pid}/fd/{fd}")
        except OSError:
            return ""

    def wait_screen(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        with self._cond:
            while not predicate(self.screen):
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"timed out after {timeout} s waiting for {what}\n"
                                         + self.screen.dump())
                self._cond.wait(min(left, 0.05))

    def wait_line(self, row, text, timeout=5.0):
        """Waits until screen row `row` (from 1) reads `text`."""
        self.wait_screen(lambda s: s.lines()[row - 1] == text, timeout,
                         f"row {row} to read {text!r}")

    def lines(self):
        with self._cond:
            return self.screen.lines()

    def cursor(self):
        with self._cond:
            return self.screen.cursor()

    def dump(self):
        with self._cond:
            return self.screen.dump()

    def wait_exit(self, timeout):
        """The exit status (negative: the signal that ended it), once everything it wrote is
        in; fails if it has not ended within `timeout` seconds."""
        try:
            status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"dampplot did not end within {timeout} s\n"
                                 + self.dump()) from None
        self._drain()
        for thread in self._threads[1:]:
            thread.join(5.0)
        return status

    def _drain(self):
        """What the program wrote just before it ended reaches the model: the terminal is
        quiet for a moment."""
        last = -1
        while True:
            with self._cond:
                if len(self.output) == last:
                    return
                last = len(self.output)
            time.sleep(0.1)

    def settings(self):
        """The terminal's settings now."""
        return termios.tcgetattr(self._slave)

    def close(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait(5.0)
        os.close(self._slave)
        self._threads[0].join(2.0)
        os.close(self._master)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
