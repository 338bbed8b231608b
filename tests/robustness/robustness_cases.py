#!/usr/bin/python3
"""The ways a dampplot run ends besides the normal one: signals in each phase (and every signal
that ends the process, a stop and a continue), a run-time error and a window closed or taken
away while graphics are shown, a stopped X server, standard input or output closed or unusable,
few descriptors, input the dialogue does not expect, the kind of terminal, helper programs; and
dampplot-png's -o onto what is not a plain file. A table of cases is one case here. The
real binary runs on a pseudo-terminal of its own (and a private X server where a window is
needed). Every case checks that the terminal's settings are back as they were, that the
terminal shows the program's own texts and nothing else, and the exit status.

    robustness_cases.py --binary dampplot --png-tool dampplot-png CASE
"""

import os
import re
import resource
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import case_runner  # noqa: E402  (the harness the suites share)
import dialogue  # noqa: E402
import terminal  # noqa: E402
from terminal import BROKEN_PIPE, CAPTURE, CLOSED, DEVNULL, PTY, TerminalProgram  # noqa: E402
from xserver import XServer, program_env  # noqa: E402

SPLASH_TITLE = "dampplot: f(x)=A*exp(-a*x+b)*sin(c*x) - splash"
PLOT_TITLE = dialogue.TYPICAL_PLOT_TITLE  # every case that reaches the plot types TYPICAL
RED = (0xAA, 0x00, 0x00)  # the splash's key prompt
CURVES_SECONDS = 8.36

WINDOW_TIMEOUT = 10.0
EXIT_TIMEOUT = 5.0
BREAK = "^C"  # what the break stop writes, then a line end
# What standard error says after "Graph Error" when no display is named.
NO_DISPLAY = "dampplot: no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
# The reasons after a run-time error, on standard error.
EQUAL_ENDS = "dampplot: the interval's start and end are equal"
ALL_ZERO = "dampplot: f1 and f2 are 0 at every sample (is A or c 0?)"
INPUT_ENDED = "dampplot: the input ended before the six values were given"


def not_a_number(text):
    return f"dampplot: '{text}' is not a number (numbers are written as 2, -0.5 or 1.5E-3)"


# A signal that ends the process outright (SIGTERM, SIGHUP) is a way out the program has no
# text of its own for: after putting the terminal back it says so in one line on standard error
# and lets the signal end the process, so the parent sees the signal (a shell reports status
# 128 + n).
def signal_name(number):
    if signal.SIGRTMIN < number < signal.SIGRTMAX:
        return f"SIGRTMIN+{number - signal.SIGRTMIN}"
    return signal.Signals(number).name


def fault_line(number):
    return f"dampplot: stopped by {signal_name(number)}"


def fault_statuses(number):
    return (-number, 128 + number)


# --- what the terminal must show --------------------------------------------------------------

def dialogue_rows(answers):
    """The 25 rows after `answers` were typed, each on the row below its prompt, with the next
    prompt shown if one is left. Row 1 stands for the banner."""
    rows = dialogue.expected_rows(list(answers))
    if len(answers) < len(dialogue.PROMPTS):
        shown = dialogue.PROMPT_ROWS[len(answers)]
        rows[shown - 1] = dialogue.PROMPTS[len(answers)]
        rows[shown:] = [""] * (len(rows) - shown)
    return rows


def blank_rows():
    return [""] * terminal.ROWS


def screen_problems(run, rows):
    """How the terminal differs from `rows`: each a text, dialogue.BANNER for the banner, or a
    compiled pattern; a control sequence the screen model does not know is a difference too."""
    lines = run.lines()
    problems = []
    for number, (line, expected) in enumerate(zip(lines, rows), start=1):
        if number == 1 and expected is dialogue.BANNER:
            if not dialogue.BANNER.fullmatch(line):
                problems.append(f"row 1: {line!r} is not the banner")
        elif isinstance(expected, re.Pattern):
            if not expected.fullmatch(line):
                problems.append(f"row {number}: {line!r} does not match {expected.pattern!r}")
        elif line != expected:
            problems.append(f"row {number}: {line!r}, expected {expected!r}")
    if run.screen.unknown:
        problems.append(f"control sequences besides the console's: {run.screen.unknown!r}")
    return problems


def expect_screen(run, layouts, what):
    """The terminal shows exactly one of `layouts` (lists of rows) and nothing else."""
    problems = [screen_problems(run, rows) for rows in layouts]
    if all(problems):
        raise AssertionError(f"terminal after {what}:\n  " + "\n  ".join(problems[0]) + "\n"
                             + run.dump())


def with_banner(rows):
    rows = list(rows)
    rows[0] = dialogue.BANNER
    return rows


def expect_end(run, statuses, rows, what, *other_layouts):
    """The run ends with one of `statuses`, the terminal's settings as before it, showing
    `rows` (or one of `other_layouts`)."""
    status = run.wait_exit(EXIT_TIMEOUT)
    if status not in statuses:
        raise AssertionError(f"{what}: status {status}, expected {' or '.join(map(str, statuses))}"
                             "\n" + run.dump())
    if run.settings() != run.settings_before:
        raise AssertionError(f"{what}: terminal settings not restored:\n  before "
                             f"{run.settings_before}\n  after  {run.settings()}")
    expect_screen(run, [rows, *other_layouts], what)


def expect_fault_end(run, number, rows, row, what):
    """The end by a signal the program has no text for: its one line at the cursor's row `row`
    (from 0), or on the row below if it begins with a line end of its own."""
    at_cursor, below = list(rows), list(rows)
    at_cursor[row] = below[row + 1] = fault_line(number)
    expect_end(run, fault_statuses(number), at_cursor, what, below)


# --- driving a run ---------------------------------------------------------------------------

class Case:
    """What one case works with: the binary, a private X server if the case needs a window,
    and the runs it starts (all ended when the case is over)."""

    def __init__(self, options, display):
        self.options = options
        self.x = XServer(close_tool=options.close_window) if display else None
        self.runs = []

    def start(self, stdin=PTY, stdout=PTY, args=(), program=None):
        run = TerminalProgram([program or self.options.binary, *args], program_env(self.x),
                              stdin=stdin, stdout=stdout)
        self.runs.append(run)
        return run

    def terminals(self):
        return self.runs

    def close(self):
        for run in self.runs:
            run.close()
        if self.x is not None:
            self.x.close()

    def wait_window(self, run, title):
        def alive():
            if run.proc.poll() is not None:
                raise AssertionError(f"dampplot ended (status {run.proc.returncode}) before "
                                     f"the window {title!r} showed\n" + run.dump())
        return self.x.wait_window(title, WINDOW_TIMEOUT, also=alive)

    def wait_splash_prompt(self, run, window):
        """Until the sweep is over and the red key prompt is shown."""
        deadline = time.monotonic() + WINDOW_TIMEOUT
        while not self.x.screenshot(window).mask(RED):
            if run.proc.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("no key prompt on the splash\n" + run.dump())
            time.sleep(0.05)

    def through_splash(self, run):
        """Waits for the splash and its key prompt, and presses a key."""
        splash = self.wait_window(run, SPLASH_TITLE)
        self.wait_splash_prompt(run, splash)
        self.x.key("space")

    def to_plot(self, run):
        """Through the splash to the plot window; returns its id."""
        self.through_splash(run)
        return self.wait_window(run, PLOT_TITLE)


def answer_all(run, answers):
    dialogue.answer_all(run, [dialogue.plain_keys(a) for a in answers])


def wait_raw_mode(run, timeout=EXIT_TIMEOUT):
    """Until the program has taken the terminal over (no line editing, no echo by the terminal):
    keys typed before that would be echoed by the terminal itself."""
    deadline = time.monotonic() + timeout
    while run.settings()[3] & termios.ICANON:
        if run.proc.poll() is not None or time.monotonic() > deadline:
            raise AssertionError("the terminal was never put in raw mode\n" + run.dump())
        time.sleep(0.01)


# --- signals in each phase -------------------------------------------------------------------

def signal_in_dialogue(number):
    def check(case):
        """Signal while the dialogue waits for the second value."""
        run = case.start()
        dialogue.answer(run, 0, dialogue.plain_keys("0"))
        run.wait_line(dialogue.PROMPT_ROWS[1], dialogue.PROMPTS[1])
        run.signal(number)
        rows = with_banner(dialogue_rows(["0"]))
        if number == signal.SIGINT:
            rows[8] = BREAK
            expect_end(run, (255,), rows, "SIGINT in the dialogue")
        else:
            expect_fault_end(run, number, rows, 8, f"signal {number} in the dialogue")
    return check


# Every signal whose default action ends the process, besides SIGINT (the break), SIGPIPE (a
# closed output) and those of the cases above: each one must put the terminal back and say so.
FATAL_SIGNALS = (
    signal.SIGQUIT, signal.SIGABRT, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
    signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGIO,
    signal.SIGPWR, signal.SIGSYS, signal.SIGTRAP, signal.SIGSTKFLT,
    *range(signal.SIGRTMIN, signal.SIGRTMAX + 1),
)


def fatal_signals_in_dialogue(case):
    """Each signal of the table while the dialogue waits for the second value."""
    failures = []
    for number in FATAL_SIGNALS:
        try:
            signal_in_dialogue(number)(case)
        except AssertionError as failure:
            failures.append(f"{signal_name(number)}: {failure}")
    if failures:
        raise AssertionError(f"{len(failures)} of {len(FATAL_SIGNALS)} signals:\n"
                             + "\n".join(failures))


# A stop from outside and the shell's fg, in an interactive shell without line editing: the
# shell puts the terminal in its own mode while the job is stopped, and the continued dialogue
# must take raw mode up again, show the line being edited, and finish it with Enter.
STOPS = (signal.SIGTSTP, signal.SIGSTOP)
SHELL_PROMPT = "$ "


def stop_and_continue_once(case, number):
    env = dict(program_env(None), PS1=SHELL_PROMPT, HOME="/nonexistent")
    shell = TerminalProgram(["bash", "--norc", "--noprofile", "--noediting", "-i"], env)
    case.runs.append(shell)
    at_prompt = lambda s: s.lines()[s.cursor()[0]] == SHELL_PROMPT.strip()  # noqa: E731
    shell.wait_screen(at_prompt, EXIT_TIMEOUT, "the shell's prompt")
    shell.type(f"{case.options.binary}\r")
    shell.wait_screen(lambda s: s.lines()[dialogue.PROMPT_ROWS[0] - 1] == dialogue.PROMPTS[0],
                      EXIT_TIMEOUT, "the first prompt")
    program = None
    deadline = time.monotonic() + EXIT_TIMEOUT
    while program is None:
        with open(f"/proc/{shell.pid}/task/{shell.pid}/children") as f:
            children = f.read().split()
        program = int(children[0]) if children else None
        if program is None:
            if time.monotonic() > deadline:
                raise AssertionError("dampplot never started under the shell")
            time.sleep(0.01)
    wait_raw_mode(shell)
    shell.type("1")
    shell.wait_line(dialogue.PROMPT_ROWS[0] + 1, "1")
    os.kill(program, number)
    shell.wait_screen(lambda s: "Stopped" in s.text(), EXIT_TIMEOUT, "the shell's word on the stop")
    if shell.settings() != shell.settings_before:
        raise AssertionError(f"stopped: the terminal is not as found:\n  before "
                             f"{shell.settings_before}\n  now    {shell.settings()}")
    shell.type("fg\r")
    wait_raw_mode(shell)
    # The shell's fg writes the command line it continues; the line being edited comes below.
    shell.wait_screen(lambda s: s.lines()[s.cursor()[0]] == "1", EXIT_TIMEOUT, "the line again")
    row = shell.cursor()[0]
    shell.type("0\r")
    shell.wait_screen(lambda s: dialogue.PROMPTS[1] in s.lines(), EXIT_TIMEOUT,
                      "the next prompt after Enter")
    if shell.lines()[row] != "10":
        raise AssertionError(f"the continued line shows {shell.lines()[row]!r}, not '10'")
    shell.type(dialogue.CTRL_C)
    shell.wait_screen(at_prompt, EXIT_TIMEOUT, "the shell's prompt after the run")
    shell.type("echo status=$?\r")
    shell.wait_screen(lambda s: "status=255" in s.lines(), EXIT_TIMEOUT, "the status 255")
    if shell.settings() != shell.settings_before:
        raise AssertionError(f"after the run: the terminal is not as found:\n  before "
                             f"{shell.settings_before}\n  after  {shell.settings()}")
    shell.type("exit\r")
    shell.wait_exit(EXIT_TIMEOUT)


def stop_and_continue(case):
    failures = []
    for number in STOPS:
        try:
            stop_and_continue_once(case, number)
        except AssertionError as failure:
            failures.append(f"{signal_name(number)}: {failure}")
    if failures:
        raise AssertionError("\n".join(failures))


def wait_window_opening(run, timeout=2.0):
    """Returns while the window is being opened, if that can be seen: the window library starts
    with standard error sent to /dev/null, which hides its complaints, and a way out taken then
    must still be reported. Otherwise (it was too quick) returns after `timeout`."""
    deadline = time.monotonic() + timeout
    while run.descriptor(2) != os.devnull and time.monotonic() < deadline:
        if run.proc.poll() is not None:
            return
        time.sleep(0.0002)


def signal_after_last_answer(number):
    def check(case):
        """Signal right after the dialogue, while the window is being opened."""
        run = case.start()
        answer_all(run, dialogue.TYPICAL)  # returns once the last line end is echoed
        wait_window_opening(run)
        run.signal(number)
        rows = with_banner(dialogue_rows(dialogue.TYPICAL))
        if number == signal.SIGINT:
            # Acted upon at the splash's key wait, before graphics mode is left.
            rows[20] = BREAK
            expect_end(run, (255,), rows, "SIGINT after the dialogue")
        else:
            expect_fault_end(run, number, rows, 20, f"signal {number} after the dialogue")
    return check


def signal_during_curves(number):
    def check(case):
        """Signal a second into the curves. The text screen was cleared when the splash left
        graphics mode."""
        run = case.start()
        answer_all(run, dialogue.TYPICAL)
        case.to_plot(run)
        time.sleep(1.0)
        run.signal(number)
        rows = blank_rows()
        if number == signal.SIGINT:
            # A break is acted upon at the next key wait or console write: the final key wait,
            # once the last curve is drawn.
            rows[0] = BREAK
            run.wait_exit(CURVES_SECONDS + EXIT_TIMEOUT)
            expect_end(run, (255,), rows, "SIGINT during the curves")
        else:
            expect_fault_end(run, number, rows, 0, f"signal {number} during the curves")
    return check


# --- graphics screens ------------------------------------------------------------------------

def runtime_error_during_curves(case):
    """Equal interval ends: the plot screen is drawn, the first stroke divides by zero, and the
    run stops with the window open (it closes when the process ends); the message goes to the
    cleared text screen."""
    run = case.start()
    answer_all(run, ("5", "5", "2", "0.5", "0", "3"))
    case.through_splash(run)  # the plot window may be gone before it can be seen
    rows = blank_rows()
    rows[0] = "Runtime error 200 at DrawCurves."
    rows[1] = EQUAL_ENDS
    expect_end(run, (200,), rows, "a run-time error in the curves")


def window_closed_during_sweep(case):
    """The splash window closed as soon as it shows: the break stop, on the dialogue's screen."""
    run = case.start()
    answer_all(run, dialogue.TYPICAL)
    case.x.close_window(case.wait_window(run, SPLASH_TITLE))
    rows = with_banner(dialogue_rows(dialogue.TYPICAL))
    rows[20] = BREAK
    expect_end(run, (255,), rows, "closing the splash during its sweep")


def window_closed_at_splash_prompt(case):
    """The splash window closed while it waits for its key."""
    run = case.start()
    answer_all(run, dialogue.TYPICAL)
    splash = case.wait_window(run, SPLASH_TITLE)
    case.wait_splash_prompt(run, splash)
    case.x.close_window(splash)
    rows = with_banner(dialogue_rows(dialogue.TYPICAL))
    rows[20] = BREAK
    expect_end(run, (255,), rows, "closing the splash at its key prompt")


def window_closed_at_final_wait(case):
    """The plot window closed after the curves, while the run waits for its last key."""
    run = case.start()
    answer_all(run, dialogue.TYPICAL)
    plot = case.to_plot(run)
    time.sleep(CURVES_SECONDS + 1.0)
    if run.proc.poll() is not None:
        raise AssertionError("dampplot ended before its last key\n" + run.dump())
    case.x.close_window(plot)
    rows = blank_rows()
    rows[0] = BREAK
    expect_end(run, (255,), rows, "closing the plot at the final key wait")


# --- the window taken away by another program -----------------------------------------------

DISPLAY_LOST = "dampplot: the connection to the display was lost"
WINDOW_DESTROYED = "dampplot: the window was destroyed by another program"


def kill_client(x, window):
    x.run_tool(["xdotool", "windowkill", str(window)])


def destroy_window(x, window):
    x.run_tool(["xdotool", "windowclose", str(window)])


def kill_server(x, window):
    x.proc.kill()


# (what, how, the line on standard error, in the plot rather than at the splash's prompt). The
# window is gone as surely as when the user closes it: the same end, with one line saying why.
WINDOW_TAKEN_AWAY = (
    ("the client killed at the splash", kill_client, DISPLAY_LOST, False),
    ("the window destroyed at the splash", destroy_window, WINDOW_DESTROYED, False),
    ("the X server killed at the splash", kill_server, DISPLAY_LOST, False),
    ("the client killed in the curves", kill_client, DISPLAY_LOST, True),
    ("the window destroyed in the curves", destroy_window, WINDOW_DESTROYED, True),
)


def window_taken_away(case):
    failures = []
    for what, take_away, line, in_plot in WINDOW_TAKEN_AWAY:
        case.x = XServer(close_tool=case.options.close_window)
        try:
            run = case.start()
            answer_all(run, dialogue.TYPICAL)
            if in_plot:
                window = case.to_plot(run)
                time.sleep(1.0)
                rows = blank_rows()
                rows[0:2] = [line, BREAK]
            else:
                window = case.wait_window(run, SPLASH_TITLE)
                case.wait_splash_prompt(run, window)
                rows = with_banner(dialogue_rows(dialogue.TYPICAL))
                rows[20:22] = [line, BREAK]
            take_away(case.x, window)
            expect_end(run, (255,), rows, "the end")
        except AssertionError as failure:
            failures.append(f"{what}: {failure}")
        finally:
            case.x.close()
            case.x = None
    if failures:
        raise AssertionError("\n".join(failures))


# --- a stopped X server ----------------------------------------------------------------------

def freeze_before_window(case, run):
    os.kill(case.x.proc.pid, signal.SIGSTOP)
    answer_all(run, dialogue.TYPICAL)
    time.sleep(0.5)  # the program is now held, opening the window
    rows = with_banner(dialogue_rows(dialogue.TYPICAL))
    rows[20] = BREAK
    return rows


def freeze_in_curves(case, run):
    answer_all(run, dialogue.TYPICAL)
    case.to_plot(run)
    time.sleep(0.5)
    os.kill(case.x.proc.pid, signal.SIGSTOP)
    time.sleep(0.5)  # the program is now held, showing a stroke
    rows = blank_rows()
    rows[0] = BREAK
    return rows


# (what, how the server is stopped; returns the rows the break leaves). Ctrl+C always ends a
# run held in the window system's calls, outside the program's own waits.
FROZEN_SERVER = (
    ("stopped before the window opens", freeze_before_window),
    ("stopped while the curves are drawn", freeze_in_curves),
)


def frozen_server(case):
    failures = []
    for what, freeze in FROZEN_SERVER:
        case.x = XServer(close_tool=case.options.close_window)
        try:
            run = case.start()
            rows = freeze(case, run)
            run.type(dialogue.CTRL_C)
            expect_end(run, (255,), rows, "Ctrl+C")
        except AssertionError as failure:
            failures.append(f"{what}: {failure}")
        finally:
            os.kill(case.x.proc.pid, signal.SIGCONT)
            case.x.close()
            case.x = None
    if failures:
        raise AssertionError("\n".join(failures))


# --- few descriptors -------------------------------------------------------------------------

def few_descriptors_interrupt(case, run):
    """Ctrl+C while the dialogue waits for the second value ends the run at once."""
    dialogue.answer(run, 0, dialogue.plain_keys("0"))
    run.wait_line(dialogue.PROMPT_ROWS[1], dialogue.PROMPTS[1])
    run.type(dialogue.CTRL_C)
    rows = with_banner(dialogue_rows(["0"]))
    rows[8] = BREAK
    return 255, rows


def few_descriptors_window(case, run):
    """No descriptor is left for the window: "Graph Error", its reason, the terminal's (asked
    for graphics in its place, it does not answer), and nothing from the libraries."""
    answer_all(run, dialogue.TYPICAL)
    rows = with_banner(dialogue_rows(dialogue.TYPICAL))
    rows[20] = "Graph Error"
    rows[21] = "dampplot: no descriptor left for the window: Too many open files"
    rows[22] = "dampplot: no terminal graphics: the terminal did not answer"
    return 0, rows


# (what, `ulimit -n`, the run; it returns the status and the rows expected).
FEW_DESCRIPTORS = (
    ("Ctrl+C in the dialogue, 5 descriptors", 5, few_descriptors_interrupt),
    ("the window, 5 descriptors", 5, few_descriptors_window),
)


def few_descriptors(case):
    failures = []
    for what, descriptors, check in FEW_DESCRIPTORS:
        run = TerminalProgram([case.options.binary], program_env(case.x),
                              descriptors=descriptors)
        case.runs.append(run)
        try:
            status, rows = check(case, run)
            expect_end(run, (status,), rows, "the end")
        except AssertionError as failure:
            failures.append(f"{what}: {failure}")
    if failures:
        raise AssertionError("\n".join(failures))


# --- helper programs -------------------------------------------------------------------------

# (what, the session bus address the run is given: None for none). Opening the window must run
# no program. Without a session bus named, the D-Bus library under the window would start one
# (dbus-launch, which leaves a dbus-daemon running): every process that carries the run's own
# mark in its environment after the run is one it started.
SESSION_BUS_ADDRESSES = (
    ("no session bus named", None),
    ("an empty session bus address", ""),
)
MARK = "DAMPPLOT_ROBUSTNESS_MARK"


def marked_processes(mark):
    """(pid, command line) of the processes whose environment holds `mark`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if mark.encode() not in environ.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                found.append((int(entry), cmdline.read().replace(b"\0", b" ").decode().strip()))
        except OSError:
            pass  # gone meanwhile, or not ours to read
    return found


def no_helper_programs(case):
    failures = []
    for what, address in SESSION_BUS_ADDRESSES:
        mark = f"{MARK}={os.getpid()}-{time.monotonic_ns()}"
        env = program_env(case.x)
        env[MARK] = mark.partition("=")[2]
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if address is not None:
            env["DBUS_SESSION_BUS_ADDRESS"] = address
        run = TerminalProgram([case.options.binary], env)
        case.runs.append(run)
        answer_all(run, dialogue.TYPICAL)
        case.x.close_window(case.wait_window(run, SPLASH_TITLE))
        status = run.wait_exit(EXIT_TIMEOUT)
        if status != 255:
            failures.append(f"{what}: status {status}, expected 255")
        helpers = marked_processes(mark)
        for pid, command in helpers:
            failures.append(f"{what}: opening the window started {command!r}")
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    if failures:
        raise AssertionError("helper programs:\n  " + "\n  ".join(failures))


# --- standard input and output ---------------------------------------------------------------

def stdin_closed(case):
    """No standard input at all: the first value cannot be read, error 106."""
    run = case.start(stdin=CLOSED)
    rows = with_banner(dialogue_rows([]))
    rows[6] = "Runtime error 106 at ReadParameters."
    rows[7] = INPUT_ENDED
    expect_end(run, (106,), rows, "a closed standard input")


def stdin_dev_null(case):
    """Standard input at its end from the start: error 106 at the first value."""
    run = case.start(stdin=DEVNULL)
    rows = with_banner(dialogue_rows([]))
    rows[6] = "Runtime error 106 at ReadParameters."
    rows[7] = INPUT_ENDED
    expect_end(run, (106,), rows, "standard input from /dev/null")


def stdout_closed(case):
    """Keys typed on the terminal, standard output closed: the dialogue is not seen, but the
    run goes on through both windows to its run-time error (amplitude 0) and its status."""
    run = case.start(stdout=CLOSED)
    wait_raw_mode(run)
    for value in ("0", "10", "0", "0.5", "0", "3"):
        run.type(value + dialogue.ENTER)
    case.through_splash(run)
    rows = blank_rows()
    rows[0] = ALL_ZERO  # standard error is still the terminal
    expect_end(run, (200,), rows, "a closed standard output")


def stdout_broken_pipe(case):
    """Standard output a pipe nobody reads any more, no display: the run ends as it would
    have, "Graph Error" and status 0, with only the reason on the terminal (standard error)."""
    run = case.start(stdout=BROKEN_PIPE)
    wait_raw_mode(run)
    for value in dialogue.TYPICAL:
        run.type(value + dialogue.ENTER)
    rows = blank_rows()
    rows[0] = NO_DISPLAY
    expect_end(run, (0,), rows, "a broken pipe on standard output")


# --- unexpected input ------------------------------------------------------------------------

LONG_LINE = 100_000
LINE_CAP = 126  # characters the line input holds


def long_line_typed(case):
    """100,000 characters typed on one line: 126 held and echoed, the first 64 read as the
    value (0), the rest discarded; the next value, not a number, ends the run."""
    run = case.start()
    run.wait_line(dialogue.PROMPT_ROWS[0], dialogue.PROMPTS[0])
    run.type("0" * LONG_LINE)
    run.wait_screen(lambda s: s.lines()[7] == "0" * (LINE_CAP - 80), 30.0, "the capped echo")
    run.type(dialogue.ENTER)
    run.wait_line(9, dialogue.PROMPTS[1])
    run.type("1.5x" + dialogue.ENTER)
    rows = with_banner(dialogue_rows([]))
    rows[6], rows[7] = "0" * 80, "0" * (LINE_CAP - 80)
    rows[8], rows[9], rows[10] = dialogue.PROMPTS[1], "1.5x", "Runtime error 106 at ReadParameters."
    rows[11] = not_a_number("1.5x")
    expect_end(run, (106,), rows, "a line of 100,000 characters")


def transcript(lines):
    """What the program writes after the banner's line end for a piped dialogue: its texts,
    each line read as echoed."""
    head = ("\nProgram rysuje funkcje f(x)=A*exp(-a*x+b)*sin(c*x) , pochodna oraz calke f(x)\n"
            "w przedziale od a do x .\n\n")
    return head.encode() + b"".join(lines)


def expect_piped(run, status, expected_tail, what, reason):
    """Standard output holds the banner's line, then exactly `expected_tail`; the terminal
    shows only `reason`, from standard error."""
    rows = blank_rows()
    rows[0] = reason
    expect_end(run, (status,), rows, what)
    out = bytes(run.captured)
    banner, _, rest = out.partition(b"\n")
    if not dialogue.BANNER.fullmatch(banner.decode(errors="replace")) or rest != expected_tail:
        raise AssertionError(f"{what}: standard output {out[:300]!r} ... {out[-300:]!r}")


def long_line_piped(case):
    """A piped line of 100,000 characters: the echo holds 126 of them."""
    run = case.start(stdin=b"0" * LONG_LINE + b"\n1.5x\n", stdout=CAPTURE)
    expected = transcript([b"Podaj poczatkowa wartosc przedzialu a:\n", b"0" * LINE_CAP + b"\n",
                           b"Podaj koncowa wartosc przedzialu b:\n", b"1.5x\n",
                           b"Runtime error 106 at ReadParameters.\n"])
    expect_piped(run, 106, expected, "a piped line of 100,000 characters", not_a_number("1.5x"))


NUL_LINE = b"1\x005"  # NUL is a key without a character: ignored, the value is 15
INVALID_UTF8 = b"\xff\xc3("  # not UTF-8: kept as typed, and not a number
SHOWN_INVALID_UTF8 = "??("  # as the reason shows it: no byte that is not a whole character


def nul_and_invalid_utf8_typed(case):
    run = case.start()
    run.wait_line(dialogue.PROMPT_ROWS[0], dialogue.PROMPTS[0])
    run.type(NUL_LINE + b"\r")
    run.wait_line(dialogue.PROMPT_ROWS[1], dialogue.PROMPTS[1])
    run.type(INVALID_UTF8 + b"\r")
    rows = with_banner(dialogue_rows(["15"]))
    rows[8] = INVALID_UTF8.decode(errors="replace")
    rows[9] = "Runtime error 106 at ReadParameters."
    rows[10] = not_a_number(SHOWN_INVALID_UTF8)
    expect_end(run, (106,), rows, "NUL and bytes that are not UTF-8, typed")


def nul_and_invalid_utf8_piped(case):
    run = case.start(stdin=NUL_LINE + b"\n" + INVALID_UTF8 + b"\n", stdout=CAPTURE)
    expected = transcript([b"Podaj poczatkowa wartosc przedzialu a:\n", b"15\n",
                           b"Podaj koncowa wartosc przedzialu b:\n", INVALID_UTF8 + b"\n",
                           b"Runtime error 106 at ReadParameters.\n"])
    expect_piped(run, 106, expected, "NUL and bytes that are not UTF-8, piped",
                 not_a_number(SHOWN_INVALID_UTF8))


# --- what the terminal is ---------------------------------------------------------------------

# (TERM, the clear-screen bytes expected, or None: no escape byte at all). A terminal's own
# description gives the sequence, without its padding ($<50> for a vt100); a terminal that has
# none, or one that is not named, gets none.
TERMINAL_TYPES = (
    ("xterm", b"\x1b[H\x1b[2J"),
    ("vt100", b"\x1b[H\x1b[J"),
    ("linux", b"\x1b[H\x1b[J"),
    ("dumb", None),
    (None, None),
    ("no-such-terminal", None),
)


TERMINAL_QUESTIONS = (b"\x1b[14t\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
                      b"\x1b[c")  # sizes in pixels, kitty images, device attributes
# The second reason when the terminal itself was asked for graphics and never answered.
NO_TERMINAL_GRAPHICS = "\r\ndampplot: no terminal graphics: the terminal did not answer"


def terminal_types(case):
    """The whole dialogue typed on each kind of terminal, no display: the terminal gets the
    clear-screen sequence it understands, or no escape byte at all; "Graph Error" and, on a
    line of its own, the reason end it."""
    failures = []
    for term, clear in TERMINAL_TYPES:
        env = program_env(None)
        env.pop("TERM")
        if term is not None:
            env["TERM"] = term
        run = TerminalProgram([case.options.binary], env)
        case.runs.append(run)
        wait_raw_mode(run)
        for value in dialogue.TYPICAL:
            run.type(value + dialogue.ENTER)
        status = run.wait_exit(EXIT_TIMEOUT)
        written = bytes(run.output)
        reason = NO_DISPLAY
        if clear is not None:
            # With no window, a described terminal is asked once whether it shows graphics.
            written = written.replace(TERMINAL_QUESTIONS, b"", 1)
            reason += NO_TERMINAL_GRAPHICS
        if status != 0 or not written.endswith(f"Graph Error\r\n{reason}\r\n".encode()):
            failures.append(f"TERM={term}: status {status}, ending {written[-40:]!r}")
        if clear is None and b"\x1b" in written:
            failures.append(f"TERM={term}: escape bytes written: {written[:40]!r}")
        if clear is not None and (written.count(b"\x1b") != clear.count(b"\x1b")
                                  or not written.startswith(clear)):
            failures.append(f"TERM={term}: {written[:40]!r} does not start with {clear!r} alone")
    if failures:
        raise AssertionError("terminal types:\n  " + "\n  ".join(failures))


# --- keys a terminal sends -------------------------------------------------------------------

PAUSE = None  # longer than the rest of a key may take (the decoder waits 50 ms)

# (what, bursts typed at the first prompt, the line they leave). Esc alone wipes the line; Esc
# with a character in the same burst is the terminal's Alt key, which does not edit.
TYPED_KEYS = (
    ("Alt+3", ("12", "\x1b3", "5"), "125"),
    ("Alt+0 and Alt+9", ("1", "\x1b0", "\x1b9", "2"), "12"),
    ("Alt+x", ("1", "\x1bx", "2"), "12"),
    ("Alt+ż", ("1", "\x1bż", "2"), "12"),
    ("Esc, a pause, 3", ("12", "\x1b", PAUSE, "3"), "3"),
    ("Up arrow", ("1", "\x1b[A", "2"), "12"),
)


def typed_keys(case):
    failures = []
    for what, bursts, line in TYPED_KEYS:
        run = case.start()
        run.wait_line(dialogue.PROMPT_ROWS[0], dialogue.PROMPTS[0])
        for burst in bursts:
            if burst is PAUSE:
                time.sleep(0.2)
            else:
                run.type(burst)
        run.type(dialogue.ENTER)
        run.wait_screen(lambda s: s.lines()[dialogue.PROMPT_ROWS[0] + 1:] != [""] * 18,
                        EXIT_TIMEOUT, "what follows the line")
        shown = run.lines()[dialogue.PROMPT_ROWS[0]]
        if shown != line or run.lines()[dialogue.PROMPT_ROWS[1] - 1] != dialogue.PROMPTS[1]:
            failures.append(f"{what}: the line reads {shown!r}, expected {line!r}, then "
                            f"{run.lines()[dialogue.PROMPT_ROWS[0] + 1:dialogue.PROMPT_ROWS[1]]}")
        if run.proc.poll() is None:
            run.signal(signal.SIGINT)
        run.wait_exit(EXIT_TIMEOUT)
    if failures:
        raise AssertionError("typed keys:\n  " + "\n  ".join(failures))


# --- dampplot-png's output targets ---------------------------------------------------------

PNG_TYPICAL = ["--start", "0", "--end", "10", "-A", "2", "-a", "0.5", "-b", "0", "-c", "3"]
PNG_TIMEOUT = 20.0
LONG_NAME = "p" * 246 + ".png"  # 250 bytes: a legal name, with no room for 8 more


def run_png(case, target, stdout=subprocess.PIPE, ignore_sigpipe=False):
    def ignoring():
        signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    return subprocess.run([case.options.png_tool, *PNG_TYPICAL, "-o", target],
                          stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=PNG_TIMEOUT, check=False,
                          preexec_fn=ignoring if ignore_sigpipe else None)


def file_kind(path):
    mode = os.lstat(path).st_mode
    for kind in ("LNK", "REG", "DIR", "CHR", "FIFO", "SOCK"):
        if getattr(stat, "S_IS" + kind)(mode):
            return kind.lower()
    return "other"


class OutputTarget:
    """One -o target made in a private folder: `made` returns the -o value and what the run's
    standard output and a reader of the target must be checked against."""

    def __init__(self, what, made, status, kinds, error="", picture_in=None, mode=None,
                 reader=False, stdout=subprocess.PIPE, ignore_sigpipe=False):
        self.what, self.made, self.status, self.kinds = what, made, status, kinds
        self.error, self.picture_in, self.mode = error, picture_in, mode
        self.reader, self.stdout, self.ignore_sigpipe = reader, stdout, ignore_sigpipe


def made_device(folder):
    os.mknod(os.path.join(folder, "null"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    return "null"


def made_link(name, target):
    def made(folder):
        os.symlink(target, os.path.join(folder, name))
        return name
    return made


def made_file(name, mode, link=None):
    def made(folder):
        with open(os.path.join(folder, name), "wb") as old:
            old.write(b"old contents")
        os.chmod(os.path.join(folder, name), mode)
        if link is not None:
            os.symlink(name, os.path.join(folder, link))
            return link
        return name
    return made


def made_fifo(folder):
    os.mkfifo(os.path.join(folder, "fifo"))
    return "fifo"


def made_socket(folder):
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(os.path.join(folder, "socket"))
    listener.close()
    return "socket"


def made_folder(folder):
    os.mkdir(os.path.join(folder, "taken"))
    return "taken/"


# Anything but a regular file is written in place, as a shell's redirection writes it; a link is
# followed; a regular file is replaced whole, keeping its permission bits. `kinds` are the
# folder's entries afterwards; `picture_in` the entry (or "stdout") that holds the picture.
OUTPUT_TARGETS = [
    OutputTarget("a character device", made_device, 0, {"null": "chr"}),
    OutputTarget("a link to standard output", made_link("stdout", "/proc/self/fd/1"), 0,
                 {"stdout": "lnk"}, picture_in="stdout"),
    OutputTarget("a FIFO with a reader", made_fifo, 0, {"fifo": "fifo"}, reader=True),
    OutputTarget("a link to a regular file", made_file("plot.png", 0o640, link="link.png"), 0,
                 {"plot.png": "reg", "link.png": "lnk"}, picture_in="plot.png", mode=0o640),
    OutputTarget("a regular file kept private", made_file("plot.png", 0o600), 0,
                 {"plot.png": "reg"}, picture_in="plot.png", mode=0o600),
    OutputTarget("a link to nothing yet", made_link("link.png", "new.png"), 0,
                 {"link.png": "lnk", "new.png": "reg"}, picture_in="new.png"),
    OutputTarget("a name of 250 bytes", lambda folder: LONG_NAME, 0, {LONG_NAME: "reg"},
                 picture_in=LONG_NAME),
    OutputTarget("a socket", made_socket, 1, {"socket": "sock"},
                 error="cannot write socket: No such device or address"),
    OutputTarget("a folder named with a slash", made_folder, 1, {"taken": "dir"},
                 error="cannot write taken/: Is a directory"),
    # The tool ends by SIGPIPE, as other tools do when their reader is gone.
    OutputTarget("standard output with no reader", lambda folder: "-", -signal.SIGPIPE, {},
                 stdout="broken pipe"),
    OutputTarget("standard output with no reader, SIGPIPE ignored", lambda folder: "-", 1, {},
                 error="cannot write standard output: Broken pipe", stdout="broken pipe",
                 ignore_sigpipe=True),
]


def check_output_target(case, target, picture):
    with tempfile.TemporaryDirectory() as folder:
        if target.made is made_device and os.geteuid() != 0:
            return [f"{target.what}: needs root to make the device, not checked"], []
        name = target.made(folder)
        reader = None
        if target.reader:  # a reader blocked on the FIFO until the tool opens it
            reader = subprocess.Popen(["cat", os.path.join(folder, name)], stdout=subprocess.PIPE)
        stdout = target.stdout
        if stdout == "broken pipe":
            stdout_read, stdout = os.pipe()
            os.close(stdout_read)
        try:
            run = run_png(case, os.path.join(folder, name) if name != "-" else name, stdout,
                          target.ignore_sigpipe)
        except BaseException:
            # A tool that never opened the FIFO leaves its reader blocked in open.
            if reader is not None:
                reader.kill()
                reader.communicate()
            raise
        finally:
            if target.stdout == "broken pipe":
                os.close(stdout)
        problems = []
        if run.returncode != target.status:
            problems.append(f"status {run.returncode}, expected {target.status}")
        error = run.stderr.decode(errors="replace").replace(folder + "/", "")
        expected_error = f"dampplot-png: {target.error}\n" if target.error else ""
        if error != expected_error:
            problems.append(f"standard error {error!r}, expected {expected_error!r}")
        kinds = {entry: file_kind(os.path.join(folder, entry)) for entry in os.listdir(folder)}
        if kinds != target.kinds:
            problems.append(f"the folder holds {kinds}, expected {target.kinds}")
        if reader is not None:
            try:
                received, _ = reader.communicate(timeout=PNG_TIMEOUT)
            except subprocess.TimeoutExpired:
                reader.kill()
                received, _ = reader.communicate()
            if received != picture:
                problems.append(f"the FIFO's reader got {len(received)} bytes, not the picture")
        if target.picture_in == "stdout":
            if run.stdout != picture:
                problems.append(f"standard output holds {len(run.stdout)} bytes, not the picture")
        elif target.picture_in is not None and target.picture_in in kinds:
            path = os.path.join(folder, target.picture_in)
            with open(path, "rb") as written:
                if written.read() != picture:
                    problems.append(f"{target.picture_in} does not hold the picture")
            if target.mode is not None and stat.S_IMODE(os.stat(path).st_mode) != target.mode:
                problems.append(f"{target.picture_in} has mode "
                                f"{stat.S_IMODE(os.stat(path).st_mode):o}, expected "
                                f"{target.mode:o}")
        return [], [f"{target.what}: {p}" for p in problems]


def png_output_targets(case):
    """Every -o target of the table, each in a private folder, against the picture the tool
    writes to a new regular file."""
    with tempfile.TemporaryDirectory() as folder:
        reference = os.path.join(folder, "plot.png")
        made = run_png(case, reference)
        if made.returncode != 0:
            raise AssertionError(f"the reference picture: status {made.returncode}, "
                                 f"{made.stderr!r}")
        with open(reference, "rb") as written:
            picture = written.read()
    failures = []
    for target in OUTPUT_TARGETS:
        notes, problems = check_output_target(case, target, picture)
        for note in notes:
            print(note)
        failures += problems
    if failures:
        raise AssertionError("-o targets:\n  " + "\n  ".join(failures))


# --- dampplot-png's temporary file -----------------------------------------------------------

PNG_LARGEST = [*PNG_TYPICAL, "--scale=16"]  # a 10240x7680 picture: the longest write
CATCH_ATTEMPTS = 20


def temporary_in(folder):
    return any(name.startswith(".out.png.") for name in os.listdir(folder))


def caught_writing(tool, folder):
    """Starts the tool on folder/out.png and stops it (SIGSTOP) while its temporary file is
    there; returns the stopped process, or None if every attempt finished first."""
    for _ in range(CATCH_ATTEMPTS):
        proc = subprocess.Popen([tool, *PNG_LARGEST, "-o", os.path.join(folder, "out.png")],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        while proc.poll() is None and not temporary_in(folder):
            pass
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGSTOP)
            if temporary_in(folder):
                return proc
            os.kill(proc.pid, signal.SIGCONT)
        proc.communicate(timeout=PNG_TIMEOUT)
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
    return None


def ended_while_writing(number):
    def run(case, folder):
        proc = caught_writing(case.options.png_tool, folder)
        if proc is None:
            return None, "the write always finished before it could be stopped"
        os.kill(proc.pid, number)
        os.kill(proc.pid, signal.SIGCONT)
        proc.communicate(timeout=PNG_TIMEOUT)
        return proc.returncode, ""
    return run


def beyond_the_file_size_limit(case, folder):
    def one_block():  # as `ulimit -f 1` would
        resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))
    done = subprocess.run([case.options.png_tool, *PNG_TYPICAL, "-o",
                           os.path.join(folder, "out.png")], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=PNG_TIMEOUT, preexec_fn=one_block)
    return done.returncode, ""


# (what, how the write is ended, the status expected). No temporary file may be left beside the
# output, nor a partial output: the folder is empty afterwards.
PNG_TEMPORARIES = (
    ("SIGTERM while writing", ended_while_writing(signal.SIGTERM), -signal.SIGTERM),
    ("SIGINT while writing", ended_while_writing(signal.SIGINT), -signal.SIGINT),
    ("SIGHUP while writing", ended_while_writing(signal.SIGHUP), -signal.SIGHUP),
    ("the file size limit (ulimit -f 1)", beyond_the_file_size_limit, -signal.SIGXFSZ),
)


def png_temporaries(case):
    failures = []
    for what, ended, status in PNG_TEMPORARIES:
        with tempfile.TemporaryDirectory() as folder:
            got, problem = ended(case, folder)
            left = sorted(os.listdir(folder))
            if problem:
                failures.append(f"{what}: {problem}")
            elif got != status or left:
                failures.append(f"{what}: status {got} (expected {status}), left {left}")
    if failures:
        raise AssertionError("dampplot-png's temporary file:\n  " + "\n  ".join(failures))


# --- the command line ------------------------------------------------------------------------

HOLD_PROMPT = "Press Enter to close."
HOLD_SECONDS = 0.5  # how long a held run is watched for not ending


def expect_held(run, what):
    """The run has written the hold prompt and waits for Enter: a key that is not Enter does
    not end it."""
    run.wait_screen(lambda s: HOLD_PROMPT in s.lines(), EXIT_TIMEOUT, f"{what}: the hold prompt")
    run.type("x")
    time.sleep(HOLD_SECONDS)
    if run.proc.poll() is not None:
        raise AssertionError(f"{what}: ended at the hold prompt without waiting\n" + run.dump())
    run.type(dialogue.ENTER)


def held_after(rows, at):
    """`rows` with the hold prompt at row `at` (from 0) and, below it, the key typed there, which
    the terminal echoes itself once the program has put it back."""
    rows = list(rows)
    rows[at], rows[at + 1] = HOLD_PROMPT, "x"
    return rows


def hold_at_each_end(case):
    """--hold after each end that is not the normal one: a run-time error, the break, "Graph
    Error" (no display here): the messages stay, the prompt follows, and only Enter ends the
    run, with the status it had. With standard input not a terminal nothing waits."""
    run = case.start(args=["--hold"])
    dialogue.answer(run, 0, dialogue.plain_keys("1,5"))
    expect_held(run, "a run-time error")
    rows = with_banner(dialogue_rows([]))
    rows[6], rows[7] = "1,5", "Runtime error 106 at ReadParameters."
    rows[8] = "dampplot: '1,5' is not a number: the decimal mark is a point"
    expect_end(run, (106,), held_after(rows, 9), "--hold after a run-time error")

    run = case.start(args=["--hold"])
    run.wait_line(dialogue.PROMPT_ROWS[0], dialogue.PROMPTS[0])
    run.type(dialogue.CTRL_C)
    expect_held(run, "the break")
    rows = with_banner(dialogue_rows([]))
    rows[6] = BREAK
    expect_end(run, (255,), held_after(rows, 7), "--hold after the break")

    run = case.start(args=["--hold"])
    answer_all(run, dialogue.TYPICAL)
    expect_held(run, "Graph Error")
    rows = with_banner(dialogue_rows(dialogue.TYPICAL)) + [""]
    rows[20], rows[21] = "Graph Error", NO_DISPLAY
    rows[22] = "dampplot: no terminal graphics: the terminal did not answer"
    # The line end after the echoed key scrolls the screen by one row.
    expect_end(run, (0,), held_after(rows, 23)[1:], "--hold after Graph Error")

    run = case.start(args=["--hold"], stdin=DEVNULL)
    rows = with_banner(dialogue_rows([]))
    rows[6], rows[7] = "Runtime error 106 at ReadParameters.", INPUT_ENDED
    expect_end(run, (106,), rows, "--hold with standard input not a terminal")


def hold_not_at_the_normal_end(case):
    """--hold at the normal end: the key after the curves ends the run at once, no prompt."""
    run = case.start(args=["--hold"])
    answer_all(run, dialogue.TYPICAL)
    case.to_plot(run)
    case.x.key("space")  # waits in the queue for the final key read, after the last curve
    run.wait_exit(CURVES_SECONDS + EXIT_TIMEOUT)
    expect_end(run, (0,), blank_rows(), "--hold at the normal end")


def arguments_not_used(case):
    """Values given as arguments: a line says they are not used and how to give them, above the
    dialogue, which runs as ever."""
    run = case.start(args=["0", "10", "2"])
    notice = ("dampplot: arguments not used: '0' '10' '2'; the values are asked for below, or "
              "piped: printf '0\\n10\\n2\\n0.5\\n0\\n3\\n' | dampplot (dampplot-png takes them "
              "as options)")
    # The notice wraps onto the rows below it; the dialogue follows.
    wrapped = [notice[i:i + terminal.COLS] for i in range(0, len(notice), terminal.COLS)]
    prompt_row = len(wrapped) + dialogue.PROMPT_ROWS[0]
    run.wait_line(prompt_row, dialogue.PROMPTS[0])
    run.type("1,5" + dialogue.ENTER)
    rows = [""] * terminal.ROWS
    rows[:len(wrapped)] = wrapped
    shifted = with_banner(dialogue_rows([]))
    rows[len(wrapped):] = shifted[:terminal.ROWS - len(wrapped)]
    rows[prompt_row], rows[prompt_row + 1] = "1,5", "Runtime error 106 at ReadParameters."
    rows[prompt_row + 2] = "dampplot: '1,5' is not a number: the decimal mark is a point"
    expect_end(run, (106,), rows, "arguments that are not used")


def png_stdout_on_terminal(case):
    """dampplot-png -o - with standard output a terminal: refused, status 2, nothing binary on
    the terminal."""
    run = case.start(args=[*PNG_TYPICAL, "-o", "-"], program=case.options.png_tool)
    rows = blank_rows()
    rows[0] = "dampplot-png: not writing a picture onto a terminal: give -o FILE, or pipe it"
    rows[1] = "Try 'dampplot-png --help'."
    status = run.wait_exit(EXIT_TIMEOUT)
    if status != 2:
        raise AssertionError(f"dampplot-png -o - on a terminal: status {status}\n" + run.dump())
    if b"\x89PNG" in bytes(run.output):
        raise AssertionError("dampplot-png -o - wrote the picture onto the terminal")
    expect_screen(run, [rows], "dampplot-png -o - on a terminal")


# name: (check, needs a display)
CASES = {
    "sigint_in_dialogue": (signal_in_dialogue(signal.SIGINT), False),
    "sigterm_in_dialogue": (signal_in_dialogue(signal.SIGTERM), False),
    "sighup_in_dialogue": (signal_in_dialogue(signal.SIGHUP), False),
    "fatal_signals_in_dialogue": (fatal_signals_in_dialogue, False),
    "stop_and_continue": (stop_and_continue, False),
    "sigint_after_last_answer": (signal_after_last_answer(signal.SIGINT), True),
    "sigterm_after_last_answer": (signal_after_last_answer(signal.SIGTERM), True),
    "sighup_after_last_answer": (signal_after_last_answer(signal.SIGHUP), True),
    "sigint_during_curves": (signal_during_curves(signal.SIGINT), True),
    "sigterm_during_curves": (signal_during_curves(signal.SIGTERM), True),
    "sighup_during_curves": (signal_during_curves(signal.SIGHUP), True),
    "runtime_error_during_curves": (runtime_error_during_curves, True),
    "window_closed_during_sweep": (window_closed_during_sweep, True),
    "window_closed_at_splash_prompt": (window_closed_at_splash_prompt, True),
    "window_closed_at_final_wait": (window_closed_at_final_wait, True),
    "window_taken_away": (window_taken_away, False),
    "no_helper_programs": (no_helper_programs, True),
    "frozen_server": (frozen_server, False),
    "few_descriptors": (few_descriptors, True),
    "stdin_closed": (stdin_closed, False),
    "stdin_dev_null": (stdin_dev_null, False),
    "stdout_closed": (stdout_closed, True),
    "stdout_broken_pipe": (stdout_broken_pipe, False),
    "long_line_typed": (long_line_typed, False),
    "long_line_piped": (long_line_piped, False),
    "nul_and_invalid_utf8_typed": (nul_and_invalid_utf8_typed, False),
    "nul_and_invalid_utf8_piped": (nul_and_invalid_utf8_piped, False),
    "typed_keys": (typed_keys, False),
    "terminal_types": (terminal_types, False),
    "png_output_targets": (png_output_targets, False),
    "png_temporaries": (png_temporaries, False),
    "hold_at_each_end": (hold_at_each_end, False),
    "hold_not_at_the_normal_end": (hold_not_at_the_normal_end, True),
    "arguments_not_used": (arguments_not_used, False),
    "png_stdout_on_terminal": (png_stdout_on_terminal, False),
}


if __name__ == "__main__":
    sys.exit(case_runner.main(__doc__, CASES, Case,
                              required_options=(("--png-tool", "the dampplot-png binary"),
                                                ("--close-window", "the x_close_window binary"))))
