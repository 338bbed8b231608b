#!/usr/bin/python3
"""What the robustness cases share: the real dampplot on a pseudo-terminal of its own (and a
private X server where a window is needed), the screen a run must leave, and its end. Every case
checks that the terminal's settings are back as they were, that the terminal shows the
program's own texts and nothing else, and the exit status. Each suite of cases (signal_cases.py,
window_cases.py, console_cases.py, png_tool_cases.py) takes the same command line:

    SUITE_cases.py --binary dampplot --png-tool dampplot-png --close-window x_close_window CASE

(png_tool_cases.py takes --icon-tool dampplot-icon too.)
"""

import os
import re
import signal
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import case_runner  # noqa: E402  (the harness the suites share)
import dialogue  # noqa: E402
import product_texts  # noqa: E402
import terminal  # noqa: E402
from terminal import PTY, TerminalProgram  # noqa: E402
from xserver import XServer, program_env  # noqa: E402

SPLASH_TITLE = product_texts.SPLASH_WINDOW_TITLE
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


def wrapped_rows(lines):
    """The rows a blank terminal shows after `lines`, each text wrapped at its right edge; a
    compiled pattern stands for one row."""
    wrapped = []
    for line in lines:
        if isinstance(line, re.Pattern):
            wrapped.append(line)
        else:
            wrapped += [line[i:i + terminal.COLS]
                        for i in range(0, max(len(line), 1), terminal.COLS)]
    return wrapped + blank_rows()[len(wrapped):]


def screen_problems(run, rows):
    """How the terminal differs from `rows`: each a text or a compiled pattern; a control
    sequence the screen model does not know is a difference too."""
    lines = run.lines()
    problems = []
    for number, (line, expected) in enumerate(zip(lines, rows), start=1):
        if isinstance(expected, re.Pattern):
            if not expected.fullmatch(line):
                problems.append(f"row {number}: {line!r} does not match {expected.pattern!r}")
        elif line != expected:
            problems.append(f"row {number}: {line!r}, expected {expected!r}")
    if run.screen.unknown:
        problems.append(f"control sequences besides the console's: {run.screen.unknown!r}")
    return problems


def message_problems(run, status, lines):
    """How a run that only writes messages differs from ending with `status` and showing
    `lines` (wrapped_rows), with no bell rung and the terminal's title never set."""
    got = run.wait_exit(EXIT_TIMEOUT)
    problems = [] if got == status else [f"status {got}, expected {status}"]
    problems += screen_problems(run, wrapped_rows(lines))
    if run.screen.bells:
        problems.append(f"{run.screen.bells} bells rung")
    if run.screen.titles_set:
        problems.append(f"the terminal's title set to {run.screen.titles_set!r}")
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

    def start(self, stdin=PTY, stdout=PTY, args=(), program=None, env=None):
        """The program on a terminal of its own; `env` adds to, or replaces, its environment."""
        environment = {**program_env(self.x), **(env or {})}
        run = TerminalProgram([program or self.options.binary, *args], environment,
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


def main(description, cases, more_options=()):
    """Runs the case named on the command line of a suite; returns its exit status.
    `more_options` are (flag, help) of the options the suite needs besides the shared ones."""
    return case_runner.main(description, cases, Case,
                            required_options=(("--png-tool", "the dampplot-png binary"),
                                              ("--close-window", "the x_close_window binary"),
                                              *more_options))
