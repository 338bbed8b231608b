"""A program on a pseudo-terminal, and a model of the terminal screen it writes.

The program's standard input and output are the terminal as well, unless a run asks for one of
them closed, /dev/null, a pipe of given bytes, or a pipe whose reader has gone.

The model understands what a plain text console needs: printable text with deferred wrap at the
right edge and scrolling at the bottom, CR, LF, BS, TAB, BEL, and the CSI sequences for erasing
and cursor placement; and, for graphics on the terminal, the alternate screen, the cursor shown
or hidden, device control strings (sixel images), which leave the text as it is, and
application program commands (kitty's graphics protocol), handed with the cursor's cell to
`graphics` when a run sets it; the window's title (OSC 0 and 2, with its stack: CSI 22 t pushes,
CSI 23 t pops) and the pointer's reporting modes (1003, 1006, 1016), with the question whether
pixels are reported (CSI ? 1016 $ p). Anything else is kept in `unknown` so that a failure
report shows it.
"""

import codecs
import fcntl
import os
import resource
import select
import struct
import subprocess
import termios
import threading
import time

from processes import kill_group

ROWS = 25
COLS = 80

# Where a standard descriptor of the program points.
PTY = "pty"
CLOSED = "closed"
DEVNULL = "/dev/null"
BROKEN_PIPE = "broken pipe"  # a pipe whose reading end is closed
CAPTURE = "capture"  # a pipe the harness reads


class ScreenModel:
    def __init__(self, rows=ROWS, cols=COLS):
        self.rows = rows
        self.cols = cols
        self.unknown = []  # control sequences the model does not interpret
        self.questions = []  # the device attributes and sizes the program asked for
        self.bells = 0
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self._escape = None  # text of an unfinished escape sequence
        self._in_dcs = False  # inside a device control string, until its ST
        self._apc = None  # an application program command under way, until its ST
        self._osc = None  # an operating system command under way, until its ST or BEL
        self.title = ""  # the window's title
        self.titles = []  # the titles pushed
        self.titles_set = []  # every title set, in order
        self.pointer_modes = set()  # the pointer's reporting modes that are on
        # Called with each application program command's text and the cursor's (row, column).
        self.graphics = None
        self.cursor_visible = True
        self.alternate = False  # the alternate screen is shown
        self._saved = None  # the main screen and its cursor while the alternate one is shown
        self._clear()

    def _clear(self):
        self.cells = [[" "] * self.cols for _ in range(self.rows)]
        self.row = 0
        self.col = 0
        self._wrap_pending = False

    def feed(self, data: bytes):
        for ch in self._decoder.decode(data):
            if self._in_dcs:
                self._dcs_char(ch)
            elif self._apc is not None:
                self._apc_char(ch)
            elif self._osc is not None:
                self._osc_char(ch)
            elif self._escape is not None:
                self._escape_char(ch)
            else:
                self._plain_char(ch)

    def lines(self):
        """The screen, one string per row, trailing blanks removed."""
        return ["".join(r).rstrip() for r in self.cells]

    def text(self):
        return "\n".join(self.lines()).rstrip("\n")

    def cursor(self):
        """(row, column), both counted from 0."""
        return self.row, self.col

    def dump(self):
        out = ["+" + "-" * self.cols + "+"]
        out += ["|" + "".join(r) + "|" for r in self.cells]
        out.append("+" + "-" * self.cols + "+")
        out.append(f"cursor row {self.row + 1} column {self.col + 1}")
        if self.unknown:
            out.append(f"uninterpreted sequences: {self.unknown!r}")
        return "\n".join(out)

    # --- plain characters -------------------------------------------------------------------

    def _plain_char(self, ch):
        code = ord(ch)
        if ch == "\x1b":
            self._escape = ""
        elif ch == "\r":
            self.col = 0
            self._wrap_pending = False
        elif ch in "\n\x0b\x0c":
            self._line_feed()
        elif ch == "\b":
            if self._wrap_pending:
                self._wrap_pending = False
            elif self.col > 0:
                self.col -= 1
        elif ch == "\t":
            self.col = min(self.cols - 1, (self.col // 8 + 1) * 8)
        elif ch == "\a":
            self.bells += 1
        elif code < 0x20 or code == 0x7F:
            self.unknown.append(repr(ch))
        else:
            self._put(ch)

    def _put(self, ch):
        if self._wrap_pending:
            self.col = 0
            self._line_feed()
            self._wrap_pending = False
        self.cells[self.row][self.col] = ch
        if self.col == self.cols - 1:
            self._wrap_pending = True
        else:
            self.col += 1

    def _line_feed(self):
        self._wrap_pending = False
        if self.row == self.rows - 1:
            self.cells.pop(0)
            self.cells.append([" "] * self.cols)
        else:
            self.row += 1

    # --- escape sequences -------------------------------------------------------------------

    def _escape_char(self, ch):
        seq = self._escape + ch
        if seq == "[" or (seq.startswith("[") and not ("@" <= ch <= "~")):
            self._escape = seq  # CSI parameters go on until a final byte
            return
        self._escape = None
        if seq.startswith("["):
            self._csi(seq[1:-1], seq[-1])
        elif seq == "P":
            self._in_dcs = True
        elif seq == "_":
            self._apc = []
        elif seq == "]":
            self._osc = []
        elif seq == "\\":
            pass  # a string terminator with no string: nothing
        elif seq == "c":
            self._clear()
        elif seq in ("7", "8", "=", ">"):
            self.unknown.append("ESC " + seq)
        elif seq in ("(", ")"):
            self._escape = seq  # charset selection takes one more character
        elif seq[0] in "()":
            pass
        else:
            self.unknown.append("ESC " + seq)

    def _csi(self, params, final):
        if params.startswith("?"):
            # Private modes other than these two do not change the text.
            if (params, final) == ("?1016$", "p"):
                self.questions.append(f"CSI {params}{final}")  # asked of the terminal: no text
            elif final not in "hl":
                self.unknown.append(f"CSI {params}{final}")
            elif params in ("?1003", "?1006", "?1016"):
                (self.pointer_modes.add if final == "h" else self.pointer_modes.discard)(
                    int(params[1:]))
            elif params == "?25":
                self.cursor_visible = final == "h"
            elif params == "?1049":
                self._alternate_screen(final == "h")
            return
        try:
            numbers = [int(p) if p else None for p in params.split(";")] if params else []
        except ValueError:
            self.unknown.append(f"CSI {params}{final}")
            return

        def arg(i, default):
            return numbers[i] if i < len(numbers) and numbers[i] is not None else default

        self._wrap_pending = False
        if final == "J":
            mode = arg(0, 0)
            if mode == 0:
                self._erase_line_part(self.row, self.col, self.cols)
                for r in range(self.row + 1, self.rows):
                    self.cells[r] = [" "] * self.cols
            elif mode == 1:
                for r in range(self.row):
                    self.cells[r] = [" "] * self.cols
                self._erase_line_part(self.row, 0, self.col + 1)
            elif mode in (2, 3):
                for r in range(self.rows):
                    self.cells[r] = [" "] * self.cols
        elif final == "K":
            mode = arg(0, 0)
            start, end = {0: (self.col, self.cols), 1: (0, self.col + 1)}.get(mode, (0, self.cols))
            self._erase_line_part(self.row, start, end)
        elif final in "Hf":
            self.row = self._clamp(arg(0, 1) - 1, self.rows)
            self.col = self._clamp(arg(1, 1) - 1, self.cols)
        elif final == "A":
            self.row = self._clamp(self.row - arg(0, 1), self.rows)
        elif final == "B":
            self.row = self._clamp(self.row + arg(0, 1), self.rows)
        elif final == "C":
            self.col = self._clamp(self.col + arg(0, 1), self.cols)
        elif final == "D":
            self.col = self._clamp(self.col - arg(0, 1), self.cols)
        elif final == "G":
            self.col = self._clamp(arg(0, 1) - 1, self.cols)
        elif final == "d":
            self.row = self._clamp(arg(0, 1) - 1, self.rows)
        elif final == "m":
            pass  # colours and attributes do not change the text
        elif (final, params) == ("t", "22;0"):
            self.titles.append(self.title)
        elif (final, params) == ("t", "23;0"):
            if self.titles:
                self._set_title(self.titles.pop())
        elif (final, params) in (("c", ""), ("t", "14"), ("t", "16")):
            self.questions.append(f"CSI {params}{final}")  # asked of the terminal: no text
        else:
            self.unknown.append(f"CSI {params}{final}")

    def _dcs_char(self, ch):
        # The string ends at ST (ESC \\); its content is not text.
        if self._escape == "" and ch == "\\":
            self._in_dcs = False
            self._escape = None
        else:
            self._escape = "" if ch == "\x1b" else None

    def _apc_char(self, ch):
        if self._apc and self._apc[-1] == "\x1b" and ch == "\\":
            text, self._apc = "".join(self._apc[:-1]), None
            if text.startswith("G") and "a=q" in text.split(";", 1)[0].split(","):
                self.questions.append("APC " + text)  # asked of the terminal: no text
            elif self.graphics is not None:
                self.graphics(text, self.row, self.col)
            else:
                self.unknown.append("APC " + text[:40])
        else:
            self._apc.append(ch)

    def _osc_char(self, ch):
        if ch == "\a" or (self._osc and self._osc[-1] == "\x1b" and ch == "\\"):
            text = "".join(self._osc if ch == "\a" else self._osc[:-1])
            self._osc = None
            kind, _, value = text.partition(";")
            if kind in ("0", "2"):
                self._set_title(value)
            else:
                self.unknown.append("OSC " + text[:40])
        else:
            self._osc.append(ch)

    def _set_title(self, title):
        self.title = title
        self.titles_set.append(title)

    def _alternate_screen(self, on):
        if on == self.alternate:
            return
        if on:
            self._saved = (self.cells, self.row, self.col)
            self.cells = [[" "] * self.cols for _ in range(self.rows)]
        else:
            self.cells, self.row, self.col = self._saved
            self._saved = None
        self.alternate = on
        self._wrap_pending = False

    def _erase_line_part(self, row, start, end):
        for c in range(start, end):
            self.cells[row][c] = " "

    @staticmethod
    def _clamp(value, size):
        return max(0, min(size - 1, value))


class TerminalProgram:
    """Runs argv as the session leader of a new pseudo-terminal, which is its controlling
    terminal, and keeps a ScreenModel of everything it writes there. `stdin` is PTY, CLOSED,
    DEVNULL or bytes (piped, then the pipe closed); `stdout` is PTY, CLOSED, BROKEN_PIPE or
    CAPTURE. Standard error is always the terminal, so that anything the program or a sanitizer
    says shows there. `descriptors` limits the descriptors it may have open. (Not pexpect: it
    makes the terminal every standard descriptor and keeps no end of it open, while the
    robustness cases close or redirect one and read the settings after the run.)"""

    def __init__(self, argv, env, stdin=PTY, stdout=PTY, rows=ROWS, cols=COLS, descriptors=None):
        self.screen = ScreenModel(rows, cols)
        self.output = bytearray()  # every byte written to the terminal, for failure reports
        self.arrivals = []  # (time.monotonic(), len(output)) after each read of the terminal
        self.captured = bytearray()  # standard output, with CAPTURE
        self._cond = threading.Condition()
        self._threads = []
        self._hanging_up = False
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self._master, self._slave = master, slave
        # The harness keeps the terminal open, so its settings can be read after the run.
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
                if descriptors is not None:  # as `ulimit -n` would
                    resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))

            self.proc = subprocess.Popen(
                argv, env=env, stdin=stdin_fd, stdout=stdout_fd, stderr=slave, close_fds=True,
                start_new_session=True, preexec_fn=child_setup)
        except BaseException:
            for _, fd, _ in parent_ends:
                os.close(fd)
            os.close(slave)
            os.close(master)
            raise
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
            # A read cannot be cut short, and a terminal stays open while one is under way: the
            # reader looks every 50 ms whether it is to stop, so that hang_up can close it.
            if self._hanging_up:
                return
            if not select.select([self._master], [], [], 0.05)[0]:
                continue
            try:
                data = os.read(self._master, 65536)
            except OSError:  # EIO once nothing holds the terminal any more
                return
            if not data:
                return
            with self._cond:
                self.output += data
                self.arrivals.append((time.monotonic(), len(self.output)))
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
        """Bytes as the keyboard of a terminal sends them (Enter is CR)."""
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

    def settings(self):
        """The terminal's settings now."""
        return termios.tcgetattr(self._slave)

    def wait_screen(self, predicate, timeout, what):
        """Waits until predicate(screen) holds; fails with the screen after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while not predicate(self.screen):
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(
                        f"terminal: timed out after {timeout} s waiting for {what}\n"
                        + self.screen.dump())
                self._cond.wait(min(left, 0.05))

    def wait_line(self, row, text, timeout=5.0):
        """Waits until screen row `row` (counted from 1) reads `text`."""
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
            raise AssertionError(
                f"the program did not end within {timeout} s\n" + self.dump()) from None
        self._drain()
        for thread in self._threads[1:]:
            thread.join(5.0)
        return status

    def _drain(self):
        """What the program wrote just before it ended reaches the model: the terminal is
        quiet for a moment. (It never reads as closed: the harness holds it open.)"""
        last = -1
        while True:
            with self._cond:
                if len(self.output) == last:
                    return
                last = len(self.output)
            time.sleep(0.1)

    def hang_up(self):
        """The terminal goes away, as when its window is closed: its master side is closed,
        and the programs on it read an end (or EIO) and can no longer write."""
        self._hanging_up = True
        self._threads[0].join(5.0)
        master, self._master = self._master, None
        os.close(master)

    def close(self):
        """Ends the whole session (its process group), then releases the terminal."""
        kill_group(self.proc)
        os.close(self._slave)
        if self._master is not None:
            self._threads[0].join(2.0)
            os.close(self._master)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
