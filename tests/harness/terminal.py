"""A program on a pseudo-terminal, and a model of the terminal screen it writes.

The model understands what a plain text console needs: printable text with deferred wrap at the
right edge and scrolling at the bottom, CR, LF, BS, TAB, BEL, and the CSI sequences for erasing
and cursor placement. Anything else is kept in `unknown` so that a failure report shows it.
"""

import codecs
import fcntl
import os
import signal
import struct
import subprocess
import termios
import threading
import time

ROWS = 25
COLS = 80


class ScreenModel:
    def __init__(self, rows=ROWS, cols=COLS):
        self.rows = rows
        self.cols = cols
        self.unknown = []  # control sequences the model does not interpret
        self.bells = 0
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self._escape = None  # text of an unfinished escape sequence
        self._clear()

    def _clear(self):
        self.cells = [[" "] * self.cols for _ in range(self.rows)]
        self.row = 0
        self.col = 0
        self._wrap_pending = False

    def feed(self, data: bytes):
        for ch in self._decoder.decode(data):
            if self._escape is not None:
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
            # Private modes (cursor visibility and the like) do not change the text.
            if final not in "hl":
                self.unknown.append(f"CSI {params}{final}")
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
        else:
            self.unknown.append(f"CSI {params}{final}")

    def _erase_line_part(self, row, start, end):
        for c in range(start, end):
            self.cells[row][c] = " "

    @staticmethod
    def _clamp(value, size):
        return max(0, min(size - 1, value))


class TerminalProgram:
    """Runs argv as the session leader of a new pseudo-terminal, which is its controlling
    terminal, and keeps a ScreenModel of everything it writes there."""

    def __init__(self, argv, env, rows=ROWS, cols=COLS):
        self.screen = ScreenModel(rows, cols)
        self.output = bytearray()  # every byte written to the terminal, for failure reports
        self._cond = threading.Condition()
        self._closed = False
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self._master = master
        try:
            self.proc = subprocess.Popen(
                argv, env=env, stdin=slave, stdout=slave, stderr=slave, close_fds=True,
                start_new_session=True, preexec_fn=_take_controlling_terminal)
        except BaseException:
            os.close(master)
            raise
        finally:
            os.close(slave)
        self._reader = threading.Thread(target=self._read_loop, daemon=True)
        self._reader.start()

    def _read_loop(self):
        while True:
            try:
                data = os.read(self._master, 4096)
            except OSError:  # EIO once the last process holding the terminal has gone
                data = b""
            with self._cond:
                if not data:
                    self._closed = True
                    self._cond.notify_all()
                    return
                self.output += data
                self.screen.feed(data)
                self._cond.notify_all()

    @property
    def pid(self):
        return self.proc.pid

    def type(self, text):
        """Bytes as the keyboard of a terminal sends them (Enter is CR)."""
        data = text.encode() if isinstance(text, str) else text
        while data:
            n = os.write(self._master, data)
            data = data[n:]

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
        """The exit status; fails if the program has not ended within `timeout` seconds."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(
                f"the program did not end within {timeout} s\n" + self.dump()) from None

    def wait_output_closed(self, timeout):
        """Waits until no process holds the terminal any more, so all output is in the model."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while not self._closed:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("terminal still held open by a process\n"
                                         + self.screen.dump())
                self._cond.wait(min(left, 0.05))

    def close(self):
        """Ends the whole session (its process group), then releases the terminal."""
        kill_group(self.proc)
        self._reader.join(2.0)
        os.close(self._master)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _take_controlling_terminal():
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def kill_group(proc, grace=1.0):
    """Ends a process started with start_new_session and every process of its group."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)  # stragglers of the group, even if the leader is gone
    except ProcessLookupError:
        pass
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        pass
