#!/usr/bin/python3
"""Signals in each phase of a dampplot run: SIGINT, SIGTERM and SIGHUP in the dialogue, while the
window opens and during the curves, every other signal that ends the process, and a stop and
a continue under a shell.

    signal_cases.py --binary dampplot --png-tool dampplot-png --close-window x_close_window CASE
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import dialogue  # noqa: E402  (the harness the suites share)
from run_checks import (BREAK, CURVES_SECONDS, EXIT_TIMEOUT, answer_all, blank_rows,  # noqa: E402
                        dialogue_rows, expect_end, expect_fault_end, main, signal_name,
                        wait_raw_mode, with_banner)
from terminal import TerminalProgram  # noqa: E402
from xserver import program_env  # noqa: E402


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
}


if __name__ == "__main__":
    sys.exit(main(__doc__, CASES))
