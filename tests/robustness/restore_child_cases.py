#!/usr/bin/python3
"""The child that a signal's handler leaves behind when the terminal has stopped reading: it
writes what the terminal is still owed once it reads again. What it keeps of dampplot (its
descriptors, its blocked signals), what ends it, and the order of what it writes against what
the shell writes once dampplot has ended. The terminal is stalled as a paused terminal or a
stalled link stalls it (tcflow, as Ctrl+S does where flow control is on).

    restore_child_cases.py --binary dampplot --png-tool dampplot-png \
                           --close-window x_close_window CASE
"""

import ctypes
import fcntl
import os
import platform
import signal
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "terminal_graphics"))
import dialogue  # noqa: E402  (the harness the suites share)
import kitty_stream  # noqa: E402
import sixel_stream  # noqa: E402
import case_runner  # noqa: E402
from run_checks import (PLOT_TITLE, Case, answer_all, fault_line, fault_statuses,  # noqa: E402
                        signal_name)
from session import WRAPPER  # noqa: E402
from sixel_cases import QUIET_SPLASH, Responder  # noqa: E402
from terminal import TerminalProgram  # noqa: E402
from xserver import program_env  # noqa: E402

# From the signal to dampplot's end, to the child's start, or from a signal to the child to its
# end, with room for a loaded machine (the program's own bounds are well under a second).
END_BOUND = 3.0
# How long into the curves the terminal stops reading.
INTO_THE_CURVES = 1.0

# The graphics protocols the terminal may answer as: what dampplot leaves graphics mode with,
# and what the terminal answers to its questions.
PROTOCOLS = {
    "sixel": (sixel_stream.LEAVE_GRAPHICS, sixel_stream.XTERM_ANSWERS),
    "kitty": (kitty_stream.LEAVE_GRAPHICS, kitty_stream.ANSWERS),
}
# The number of write() in /proc/PID/syscall, by machine.
WRITE_SYSCALLS = {"x86_64": 1, "aarch64": 64}


# --- the processes --------------------------------------------------------------------------

def become_subreaper():
    """Orphans of the processes started here come to this process rather than to init: the
    child outlives dampplot, and its end and status are to be seen."""
    PR_SET_CHILD_SUBREAPER = 36
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command's name (state first); None once gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return None


def alive(pid):
    fields = stat_fields(pid)
    return fields is not None and fields[0] != "Z"


def wait_gone(pid, bound, what):
    deadline = time.monotonic() + bound
    while alive(pid):
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} still running {bound} s on")
        time.sleep(0.01)


def program_of(run, binary):
    """dampplot's process: the session's one process running it that is not the restore
    child, the first one started."""
    ours = sorted(session_processes(run, binary))
    if not ours:
        raise AssertionError("dampplot is not running on the terminal")
    return ours[0]


def session_processes(run, binary):
    """The living processes of the run's session (it leads one of its own) running `binary`."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        fields = stat_fields(name)
        if fields is None or fields[0] == "Z" or int(fields[3]) != run.pid:
            continue
        try:
            if os.path.realpath(f"/proc/{name}/exe") == os.path.realpath(binary):
                found.append(int(name))
        except OSError:
            pass  # gone meanwhile
    return found


def restore_child(run, binary, program):
    """The child dampplot leaves behind: the other process of the session running dampplot."""
    deadline = time.monotonic() + END_BOUND
    while True:
        others = [pid for pid in session_processes(run, binary) if pid != program]
        if len(others) == 1:
            return others[0]
        if len(others) > 1:
            raise AssertionError(f"more than one child of dampplot: {others}")
        if time.monotonic() > deadline:
            raise AssertionError(f"no child writes what the stalled terminal is owed {END_BOUND} s "
                                 "after the signal")
        time.sleep(0.01)


def reap(pid, bound):
    """The status of `pid`, an orphan come to this process, once it has ended (as
    subprocess gives it: negative for a signal)."""
    deadline = time.monotonic() + bound
    while True:
        got, status = os.waitpid(pid, os.WNOHANG)
        if got == pid:
            return -os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status)
        if time.monotonic() > deadline:
            raise AssertionError(f"the restore child still running {bound} s on")
        time.sleep(0.01)


def stop_output(run):
    termios.tcflow(run._slave, termios.TCOOFF)


def resume_output(run):
    termios.tcflow(run._slave, termios.TCOON)


# --- what the child keeps --------------------------------------------------------------------

def descriptors(pid):
    """Each open descriptor of `pid` with what it points at."""
    found = {}
    for name in os.listdir(f"/proc/{pid}/fd"):
        try:
            found[int(name)] = os.readlink(f"/proc/{pid}/fd/{name}")
        except OSError:
            pass  # closed meanwhile
    return found


def blocked_signals(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("SigBlk:"):
                return int(line.split()[1], 16)
    raise AssertionError(f"no SigBlk in /proc/{pid}/status")


def keeps_only_the_terminal(world):
    """Only the terminal and pipes are open: no X connection, no file of the parent's."""
    kept = descriptors(world.child)
    print("the restore child's descriptors:",
          ", ".join(f"{fd} {target}" for fd, target in sorted(kept.items())))
    others = {fd: target for fd, target in kept.items()
              if target != world.terminal and not target.startswith("pipe:")}
    if others:
        return f"descriptors besides the terminal's and pipes: {others}"
    return None


def blocks_no_signal(world):
    """The handler's blocked signals are not the child's: SIGTERM and SIGHUP can reach it."""
    mask = blocked_signals(world.child)
    print(f"the restore child's blocked signals: {mask:#x}")
    if mask:
        names = [signal_name(n) for n in range(1, 65) if mask & (1 << (n - 1))]
        return f"signals blocked: {mask:#x} ({', '.join(names)})"
    return None


def lets_the_window_go(world):
    """The window went with dampplot, though the terminal has not read what it is owed."""
    deadline = time.monotonic() + END_BOUND
    while world.x.visible_windows(PLOT_TITLE):
        if time.monotonic() > deadline:
            return f"the plot window still shown {END_BOUND} s after dampplot ended"
        time.sleep(0.02)
    return None


def lets_the_lock_go(world):
    """A lock that `flock FILE dampplot` took is free once dampplot and flock have ended."""
    with open(world.lock, "rb") as f:
        try:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            return "the lock taken by flock is still held"
        fcntl.flock(f, fcntl.LOCK_UN)
    return None


# dampplot under `flock FILE` under a plain sh that stays, as a shell at its prompt does (were
# flock the session's leader, its end would hang the terminal up for all its processes).
UNDER_FLOCK = r"""flock "$1" "$0"
echo "status=$?"
read -r line
"""


class StalledWorld:
    """A stalled terminal's run with a window, started by `flock FILE dampplot`, ended by
    SIGTERM in the curves: what a check of the restore child looks at."""

    def __init__(self, case, lock):
        self.x, self.lock = case.x, lock
        binary = case.options.binary
        self.run = TerminalProgram(["sh", "-c", UNDER_FLOCK, binary, lock], program_env(case.x))
        case.runs.append(self.run)
        self.terminal = os.ttyname(self.run._slave)
        answer_all(self.run, dialogue.TYPICAL)
        case.to_plot(self.run)
        time.sleep(INTO_THE_CURVES)
        self.program = program_of(self.run, binary)
        self.flock = int(stat_fields(self.program)[1])
        stop_output(self.run)
        os.kill(self.program, signal.SIGTERM)
        self.child = restore_child(self.run, binary, self.program)
        wait_gone(self.program, END_BOUND, "dampplot")
        wait_gone(self.flock, END_BOUND, "flock")


# (what, check): each returns what is wrong, or None; looked at while the terminal still has not
# read what it is owed, dampplot and flock having ended.
WHAT_THE_CHILD_KEEPS = (
    ("descriptors", keeps_only_the_terminal),
    ("blocked signals", blocks_no_signal),
    ("the X connection", lets_the_window_go),
    ("the lock", lets_the_lock_go),
)


def what_the_restore_child_keeps(case):
    failures = []
    with tempfile.TemporaryDirectory() as work:
        lock = os.path.join(work, "lock")
        open(lock, "wb").close()
        world = StalledWorld(case, lock)
        for what, check in WHAT_THE_CHILD_KEEPS:
            problem = check(world)
            if problem is not None:
                failures.append(f"{what}: {problem}")
        # Once the terminal reads again it is given the signal's line, and the child ends.
        resume_output(world.run)
        reap(world.child, END_BOUND)
        world.run.wait_screen(lambda s: any("status=" in line for line in s.lines()), END_BOUND,
                              "the wrapper's status line")
        lines = world.run.lines()
        expected = [fault_line(signal.SIGTERM), f"status={fault_statuses(signal.SIGTERM)[1]}"]
        if [line for line in lines if line] != expected:
            failures.append(f"the terminal shows {lines}, not {expected}")
    if failures:
        raise AssertionError("\n".join(failures))


# --- what ends it, and what it writes --------------------------------------------------------

class GraphicsRun:
    """dampplot with its graphics on the terminal (answering as `protocol` does) under a plain
    sh that writes its status once dampplot has ended, as a shell writes its prompt; the
    terminal stalled in the curves and dampplot ended by SIGTERM."""

    def __init__(self, case, protocol):
        self.leave, answers = PROTOCOLS[protocol]
        self.protocol = protocol
        binary = case.options.binary
        if protocol == "kitty":
            self.term = TerminalProgram(["sh", "-c", WRAPPER, binary], program_env(None),
                                        rows=kitty_stream.ROWS, cols=kitty_stream.COLS)
            self.kitty = kitty_stream.KittyScreen()
            self.term.screen.graphics = self.kitty.command
        else:
            self.term = TerminalProgram(["sh", "-c", WRAPPER, binary], program_env(None))
            self.kitty = None
        case.runs.append(self)
        self.responder = Responder(self.term, lambda _n: answers)
        dialogue.answer_all(self.term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
        enter = self.enter_sequence()
        self.wait_written(enter, 1)
        time.sleep(QUIET_SPLASH * 2)  # the sweep done, the splash waits for its key
        self.term.type(" ")
        self.wait_written(enter, 2)
        time.sleep(INTO_THE_CURVES)
        self.program = program_of(self.term, binary)
        stop_output(self.term)
        os.kill(self.program, signal.SIGTERM)
        self.child = restore_child(self.term, binary, self.program)
        wait_gone(self.program, END_BOUND, "dampplot")

    def enter_sequence(self):
        return kitty_stream.ENTER_GRAPHICS if self.kitty else sixel_stream.ENTER_GRAPHICS

    def wait_written(self, what, count, timeout=10.0):
        deadline = time.monotonic() + timeout
        while bytes(self.term.output).count(what) < count:
            if time.monotonic() > deadline:
                raise AssertionError(f"{what!r} not written {count} times within {timeout} s")
            time.sleep(0.01)

    def text_again(self):
        """What is wrong if the terminal does not show text again: the main screen, the cursor
        shown, no image left."""
        screen = self.term.screen
        images = sorted(self.kitty.images) if self.kitty else []
        if screen.alternate or not screen.cursor_visible or images:
            return (f"the terminal is left in graphics mode (alternate screen {screen.alternate},"
                    f" cursor shown {screen.cursor_visible}, images {images})")
        return None

    def terminals(self):
        return [self.term]

    def close(self):
        self.responder.stop()
        self.term.close()


class GraphicsCase:
    """The runs of a table, one after another, each closed once its row is checked."""

    def __init__(self, options):
        self.options = options
        self.runs = []

    def start(self, protocol):
        return GraphicsRun(self, protocol)

    def terminals(self):
        return [term for run in self.runs for term in run.terminals()]

    def close(self):
        for run in self.runs:
            run.close()
        self.runs = []


def table(rows, check):
    def run_table(case):
        failures = []
        for row in rows:
            try:
                check(case, *row)
            except AssertionError as failure:
                failures.append(f"{row[0]}: {failure}")
            finally:
                case.close()
        if failures:
            raise AssertionError("\n".join(failures))
    return run_table


# (what, protocol, the signal sent to the child, whether the terminal reads again while the
# child is still there). The child ends by the signal, within the bound; where the terminal reads
# again, what puts it back reaches it first.
SIGNALS_TO_THE_CHILD = (
    ("SIGTERM, the terminal stalled throughout", "sixel", signal.SIGTERM, False),
    ("SIGHUP, the terminal stalled throughout", "kitty", signal.SIGHUP, False),
    ("SIGTERM, the terminal reading again", "kitty", signal.SIGTERM, True),
    ("SIGHUP, the terminal reading again", "sixel", signal.SIGHUP, True),
)


def signal_to_the_child(case, what, protocol, number, reads_again):
    run = case.start(protocol)
    os.kill(run.child, number)
    if reads_again:
        time.sleep(0.02)
        resume_output(run.term)
    status = reap(run.child, END_BOUND)
    print(f"{what}: the child ended with status {status}")
    if status != -number:
        raise AssertionError(f"the child ended with status {status}, not by {signal_name(number)}")
    if reads_again:
        run.term.wait_screen(lambda s: any("status=" in line for line in s.lines()), END_BOUND,
                             "the wrapper's status line")
        problem = run.text_again()
        if problem is not None:
            raise AssertionError(problem)
    else:
        resume_output(run.term)
    # The shell's reads and writes on the terminal work as before the child.
    run.term.wait_screen(lambda s: "$" in s.lines(), END_BOUND, "the wrapper's prompt")
    run.term.type("x\r")
    run.term.wait_screen(lambda s: "read=x" in s.lines(), END_BOUND, "the wrapper's read")


# (protocol,): what the child owes once dampplot has ended (graphics mode left and the
# signal's line) goes out in one write(), which the shell's next words cannot come into: the
# child is seen in that one write, all of it in its bytes, while the terminal still stalls, and
# once it reads again the signal's line is above the shell's.
IN_ONE_WRITE = (("sixel",), ("kitty",))


def blocked_write(pid, bound):
    """(descriptor, bytes) of the write() `pid` is held in, once it is in one: the bytes read
    from its memory (this process is its parent since dampplot ended, and may read it)."""
    write = WRITE_SYSCALLS.get(platform.machine())
    if write is None:
        raise AssertionError(f"no write() number known for {platform.machine()}")
    deadline = time.monotonic() + bound
    while True:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
        if fields[0] == str(write):
            fd, address, size = (int(field, 16) for field in fields[1:4])
            with open(f"/proc/{pid}/mem", "rb") as memory:
                return fd, os.pread(memory.fileno(), size, address)
        if time.monotonic() > deadline:
            raise AssertionError(f"the child is not held in a write() but in {fields}")
        time.sleep(0.01)


def owed_in_one_write(case, protocol):
    run = case.start(protocol)
    line = fault_line(signal.SIGTERM)
    fd, written = blocked_write(run.child, END_BOUND)
    print(f"{protocol}: the child is held in a write() to descriptor {fd} of {written!r}")
    problems = []
    if run.leave not in written or not written.endswith(f"{line}\n".encode()):
        problems.append(f"the child's write() holds {written!r}, not all it owes: graphics mode "
                        f"left ({run.leave!r}) and then the signal's line")
    resume_output(run.term)
    reap(run.child, END_BOUND)
    run.term.wait_screen(lambda s: any("status=" in line for line in s.lines()), END_BOUND,
                         "the wrapper's status line")
    lines = run.term.lines()
    status_row = next(n for n, text in enumerate(lines) if "status=" in text)
    if lines[status_row] != f"status={fault_statuses(signal.SIGTERM)[1]} stty=same":
        problems.append(f"the wrapper says {lines[status_row]!r}")
    if line not in lines[:status_row]:
        problems.append(f"{line!r} not above the shell's words")
    problem = run.text_again()
    if problem is not None:
        problems.append(problem)
    if problems:
        raise AssertionError("\n".join(problems))


def start(options, screen):
    """A window's case (with an X server of its own) or a table of runs on a terminal that shows
    the graphics itself."""
    return Case(options, display=True) if screen == WINDOW else GraphicsCase(options)


WINDOW, GRAPHICS = "window", "graphics"
# name: (check, where the run shows its graphics)
CASES = {
    "what_the_restore_child_keeps": (what_the_restore_child_keeps, WINDOW),
    "signals_to_the_restore_child": (table(SIGNALS_TO_THE_CHILD, signal_to_the_child), GRAPHICS),
    "restore_child_owes_in_one_write": (table(IN_ONE_WRITE, owed_in_one_write), GRAPHICS),
}


if __name__ == "__main__":
    become_subreaper()
    sys.exit(case_runner.main(__doc__, CASES, start,
                              required_options=(("--png-tool", "the dampplot-png binary"),
                                                ("--close-window", "the x_close_window binary"))))
