#!/usr/bin/python3
"""The window's ends besides the normal one: a run-time error with graphics shown, the window
closed or taken away by another program, a stopped X server, too few descriptors for it, and
no helper program started by opening it.

    window_cases.py --binary dampplot --png-tool dampplot-png --close-window x_close_window CASE
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import dialogue  # noqa: E402  (the harness the suites share)
from run_checks import (BREAK, CURVES_SECONDS, EQUAL_ENDS, EXIT_TIMEOUT,  # noqa: E402
                        SPLASH_TITLE, answer_all, blank_rows, dialogue_rows, expect_end, main,
                        with_banner)
from terminal import TerminalProgram  # noqa: E402
from xserver import XServer, program_env  # noqa: E402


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
    rows[20] = dialogue.GRAPH_ERROR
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


# name: (check, needs a display)
CASES = {
    "runtime_error_during_curves": (runtime_error_during_curves, True),
    "window_closed_during_sweep": (window_closed_during_sweep, True),
    "window_closed_at_splash_prompt": (window_closed_at_splash_prompt, True),
    "window_closed_at_final_wait": (window_closed_at_final_wait, True),
    "window_taken_away": (window_taken_away, False),
    "no_helper_programs": (no_helper_programs, True),
    "frozen_server": (frozen_server, False),
    "few_descriptors": (few_descriptors, True),
}


if __name__ == "__main__":
    sys.exit(main(__doc__, CASES))
