#!/usr/bin/python3
"""dampplot end to end: the real binary on a pseudo-terminal and a private X server, driven by
typed keys and key presses in its window, checked by the terminal screen, screenshots and the
exit status.

    e2e_cases.py --binary dampplot --reference-tool dampplot-png --work DIR CASE
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import case_runner  # noqa: E402  (the harness the suites share)
import dialogue  # noqa: E402
from plot_progress import STROKES_PER_CURVE, PlotProgress, first_to_last_stroke  # noqa: E402
from session import (CURVES_TIMEOUT, FRAMED, PLOT_TITLE, PROMPT_AREA,  # noqa: E402
                     READOUT_ROW, SPLASH_TITLE, WAYLAND, WINDOW_TIMEOUT, Session,
                     readout_points, wrapper_rows)
from weston import OUTPUT as WAYLAND_OUTPUT  # noqa: E402
from xserver import SCREEN  # noqa: E402

CURVES_SECONDS = 8.36  # 597 strokes, each after a pause of 14 ms
CURVES_TOLERANCE = 0.02


def expect_screen(term, rows):
    """The terminal shows `rows` (text by row number) and nothing else."""
    lines = term.lines()
    problems = [f"row {n}: {lines[n - 1]!r}, expected {rows.get(n, '')!r}"
                for n in range(1, len(lines) + 1) if lines[n - 1] != rows.get(n, "")]
    if problems:
        raise AssertionError("terminal screen:\n  " + "\n  ".join(problems) + "\n" + term.dump())


def expect_blank_screen(term, what):
    term.wait_screen(lambda s: s.text() == "" and s.cursor() == (0, 0), 5.0,
                     f"a blank text screen, cursor top left, {what}")


def through_splash(s, plot_expected=True):
    """Waits for the splash and its key prompt, checks it against the window-less device's
    splash, and presses a key; returns when the plot window is visible, with its id (unless the
    run is expected to end while the plot screen is drawn, before the window can be seen)."""
    splash = s.wait_window(SPLASH_TITLE)
    reference = s.refs.get("splash")
    s.wait_picture(splash, reference, PROMPT_AREA, 5.0, "the splash's key prompt")
    s.expect_picture(splash, reference, "splash")
    s.x.key("space")
    return s.wait_window(PLOT_TITLE) if plot_expected else None


def wait_finished_plot(s, plot):
    """Waits until the plot window shows the last stroke of the yellow curve; returns the
    finished plot's reference."""
    finished = s.refs.get("plot")
    last_x = PlotProgress(finished).last_x
    s.wait_picture(plot, finished, (last_x, 20, last_x, 420), CURVES_TIMEOUT,
                   "the last stroke of the yellow curve")
    return finished


def typical_run(s):
    """The typical run typed with editing keys, both screens equal to the device's, the
    final key, status 0, and a working terminal afterwards."""
    term = s.term
    dialogue.answer_all(term, dialogue.TYPICAL_EDITED)
    dialogue.check_rows(term.lines(), dialogue.TYPICAL)
    if term.cursor() != (20, 0):
        raise AssertionError(f"cursor at {term.cursor()} after the dialogue\n" + term.dump())

    splash = s.wait_window(SPLASH_TITLE)
    s.wait_picture(splash, s.refs.get("splash"), PROMPT_AREA, 5.0, "the splash's key prompt")
    dialogue.check_rows(term.lines(), dialogue.TYPICAL)  # the console is left as it was
    s.expect_picture(splash, s.refs.get("splash"), "splash")
    s.x.key("space")

    plot = s.wait_window(PLOT_TITLE)
    expect_blank_screen(term, "after the splash has left graphics mode")
    finished = wait_finished_plot(s, plot)
    s.expect_picture(plot, finished, "plot")
    s.x.key("space")

    s.expect_end(0, 1)
    s.x.wait_no_window(PLOT_TITLE, 5.0)
    expect_screen(term, wrapper_rows(1, 0))


def wayland_typical_run(s):
    """The typical run on a nested Wayland compositor, the program given no X display: the
    finished splash and the finished plot each shown whole in the compositor's output, pixel for
    pixel as the window-less device draws them; the keys typed into the X server reach the
    program through the compositor; status 0 and a working terminal afterwards."""
    dialogue.answer_all(s.term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
    s.wait_in_compositor(s.refs.get("splash"), WINDOW_TIMEOUT, "the finished splash")
    s.x.key("space")
    shot, at = s.wait_in_compositor(s.refs.get("plot"), CURVES_TIMEOUT, "the finished plot")
    # Kept to look at: the window with the title bar the compositor's plugin draws.
    print(f"plot shown at {at}; the screen: {s.save('wayland-plot-screen', shot)}")
    expect_blank_screen(s.term, "after the splash has left graphics mode")
    s.x.key("space")
    s.expect_end(0, 1)
    expect_screen(s.term, wrapper_rows(1, 0))


# How long after a click in the splash window the key is typed, as a user's hand takes.
CLICK_TO_KEY_SECONDS = 0.3


def click_then_key_on_wayland(s):
    """On the nested compositor, a click in the finished splash, then a key 0.3 s later: the
    splash keeps the keyboard's focus, the key ends it as it does without the click, and the
    plot follows."""
    dialogue.answer_all(s.term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
    splash = s.refs.get("splash")
    _, at = s.wait_in_compositor(splash, WINDOW_TIMEOUT, "the finished splash")
    s.weston.click(at[0] + splash.width // 2, at[1] + splash.height // 2)
    time.sleep(CLICK_TO_KEY_SECONDS)
    s.x.key("space")
    s.wait_in_compositor(s.refs.get("plot"), CURVES_TIMEOUT, "the finished plot after the key")
    s.x.key("space")
    s.expect_end(0, 1)
    expect_screen(s.term, wrapper_rows(1, 0))


def state_kept_on_wayland(binding, state):
    """A check: on the nested compositor, the splash window made `state` by the compositor's
    key `binding`: it shows the picture centred across the compositor's output, and so does the
    plot window after it, which opens in that state as the splash window was left; the keys
    still reach the program."""
    def check(s):
        dialogue.answer_all(s.term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
        splash = s.refs.get("splash")
        s.wait_in_compositor(splash, WINDOW_TIMEOUT, "the finished splash")
        s.x.key(binding)
        centred = (WAYLAND_OUTPUT[0] - splash.width) // 2
        deadline = time.monotonic() + WINDOW_TIMEOUT
        while True:
            shot, at = s.wait_in_compositor(splash, WINDOW_TIMEOUT, "the splash")
            if at[0] == centred:
                break
            if time.monotonic() > deadline:
                raise AssertionError(f"the splash window not {state}: its picture at {at} "
                                     f"({s.save('splash-not-' + state, shot)})")
            time.sleep(0.1)
        s.x.key("space")
        shot, plot_at = s.wait_in_compositor(s.refs.get("plot"), CURVES_TIMEOUT,
                                             "the finished plot")
        if plot_at != at:
            raise AssertionError(f"the plot at {plot_at}, the {state} splash at {at} "
                                 f"({s.save('plot-not-' + state, shot)})")
        s.x.key("space")
        s.expect_end(0, 1)
    return check


def stroke_by_stroke(s):
    """Screenshots while the curves are drawn: green partly drawn, then green complete
    with red in progress, every one consistent with the finished plot; the drawing takes
    8.36 s from the first stroke to the last."""
    dialogue.answer_all(s.term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
    progress = PlotProgress(s.refs.get("plot"))
    plot = through_splash(s)

    samples, checked = [], {}
    deadline = time.monotonic() + CURVES_TIMEOUT
    while True:
        before = time.monotonic()
        shot = s.screen(plot)
        taken = (before + time.monotonic()) / 2
        done, masks = progress.strokes_done(shot)
        if samples and done < samples[-1][1]:
            raise AssertionError(f"the drawing went back from {samples[-1][1]} to {done} strokes")
        samples.append((taken, done))
        # Check one shot well into the green curve and one well into the red one.
        curve, into = divmod(done, STROKES_PER_CURVE)
        if curve in (0, 1) and curve not in checked and into >= 100:
            problems = progress.partial_state_problems(shot, masks, curve)
            name = ("green", "red")[curve]
            if problems:
                path = s.save(f"{name}-in-progress", shot)
                raise AssertionError(f"shot with the {name} curve at stroke {into} ({path}):\n  "
                                     + "\n  ".join(problems))
            checked[curve] = into
        if done == 3 * STROKES_PER_CURVE:
            break
        if time.monotonic() > deadline:
            raise AssertionError(f"curves not finished within {CURVES_TIMEOUT} s; "
                                 f"strokes seen: {samples}")

    missing = [name for curve, name in ((0, "green in progress"), (1, "red in progress"))
               if curve not in checked]
    if missing:
        raise AssertionError(f"no shot caught {missing}: {samples}")
    intermediate = {n for _, n in samples if 0 < n < 3 * STROKES_PER_CURVE}
    if len(intermediate) < 50:
        raise AssertionError(f"only {len(intermediate)} partly drawn states seen; the curves are "
                             f"not shown stroke by stroke: {samples}")
    s.expect_picture(plot, s.refs.get("plot"), "plot")

    duration, first_seen, pace = first_to_last_stroke(samples)
    print(f"first stroke to last: {duration:.3f} s ({len(samples)} shots; earliest shot showed "
          f"{first_seen} strokes; {pace * 1000:.2f} ms a stroke)")
    if abs(duration - CURVES_SECONDS) > CURVES_TOLERANCE * CURVES_SECONDS:
        raise AssertionError(f"first stroke to last took {duration:.3f} s, expected "
                             f"{CURVES_SECONDS} s within {CURVES_TOLERANCE:.0%}")
    s.x.key("space")
    s.expect_end(0, 1)


def no_display(s):
    """No X display: "Graph Error" right after the last answer, status 0; below it, from
    standard error, the reasons: no display, and a terminal (this one) that does not answer
    whether it shows graphics."""
    term = s.term
    dialogue.answer_all(term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
    term.wait_screen(lambda t: "$" in t.lines(), 5.0, "the shell's prompt after the run")
    # The rows after the end reach past the bottom of the screen, which scrolls by one row.
    lines = term.lines()
    expected = [dialogue.PROMPTS[5], "3", dialogue.GRAPH_ERROR,
                "dampplot: no display: neither DISPLAY nor WAYLAND_DISPLAY is set",
                "dampplot: no terminal graphics: the terminal did not answer",
                "#", "status=0 stty=same", "$"]
    if lines[-len(expected):] != expected:
        raise AssertionError("the end of the run:\n" + term.dump())
    term.type(dialogue.ENTER)
    if term.wait_exit(5.0) != 0:
        raise AssertionError("the session did not end with status 0\n" + term.dump())


def not_a_number(s):
    """A value typed as "1.5x": the run-time error on the row below it, its reason below that,
    status 106."""
    term = s.term
    dialogue.answer(term, 0, dialogue.plain_keys("0"))
    dialogue.answer(term, 1, dialogue.plain_keys("10"))
    term.wait_line(dialogue.PROMPT_ROWS[2], dialogue.PROMPTS[2])
    for key, shown in dialogue.plain_keys("1.5x"):
        term.type(key)
        term.wait_line(14, shown)
    term.type(dialogue.ENTER)
    s.expect_end(106, 17)
    rows = {15: "Runtime error 106 at ReadParameters.",
            16: "dampplot: '1.5x' is not a number (numbers are written as 2, -0.5 or 1.5E-3)",
            **wrapper_rows(17, 106)}
    dialogue.check_rows(term.lines(), ("0", "10", "1.5x"), rows)


def zero_amplitude(s):
    """Amplitude 0: the splash comes, then the plot stops with run-time error 200 and says why."""
    dialogue.answer_all(s.term, [dialogue.plain_keys(v) for v in s.refs.values])
    through_splash(s, plot_expected=False)
    s.expect_end(200, 3)
    expect_screen(s.term, {1: "Runtime error 200 at DrawPlotScreen.",
                           2: "dampplot: f1 and f2 are 0 at every sample (is A or c 0?)",
                           **wrapper_rows(3, 200)})


def ctrl_c_while_typing(s):
    """Ctrl+C in the middle of a line: a caret and C, status 255."""
    term = s.term
    dialogue.answer(term, 0, dialogue.plain_keys("0"))
    term.wait_line(8, dialogue.PROMPTS[1])
    term.type("1")
    term.wait_line(9, "1")
    term.type(dialogue.CTRL_C)
    s.expect_end(255, 10)
    dialogue.check_rows(term.lines(), ("0", "1^C"), wrapper_rows(10, 255))


def window_closed_during_curves(s):
    """The plot window closed while the green curve is drawn: the break stop, status
    255, long before the curves would have been finished."""
    dialogue.answer_all(s.term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
    progress = PlotProgress(s.refs.get("plot"))
    plot = through_splash(s)
    deadline = time.monotonic() + 10.0
    while True:
        done, _ = progress.strokes_done(s.screen(plot))
        if 0 < done < STROKES_PER_CURVE // 2:
            break
        if done >= STROKES_PER_CURVE // 2 or time.monotonic() > deadline:
            raise AssertionError(f"no shot of the early green curve (strokes: {done})")
    s.x.close_window(plot)
    # The curves would need at least another 7 s; expect_end waits 5 s at most.
    s.expect_end(255, 2)
    expect_screen(s.term, {1: "^C", **wrapper_rows(2, 255)})


def pointer_readout(s):
    """The pointer over three columns of the finished plot: the title shows the run's own title
    and the values of the sample drawn in that column, as dampplot-png --table gives them; over
    the window outside the plot area, and outside the window, the run's own title again. The
    picture stays pixel for pixel the window-less device's."""
    dialogue.answer_all(s.term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
    plot = through_splash(s)
    finished = wait_finished_plot(s, plot)
    n = s.scale
    for sample, column, title in readout_points(s.refs):
        # In the middle of the screen pixel's block.
        s.x.run_tool(["xdotool", "mousemove", "--window", str(plot), str(column * n + n // 2),
                      str(READOUT_ROW * n + n // 2)])
        s.x.wait_title(plot, title, f"the pointer at column {column} (sample {sample})")
        s.expect_picture(plot, finished, f"plot-pointer-at-{column}")
    s.x.run_tool(["xdotool", "mousemove", "--window", str(plot), str(60 * n),
                  str(READOUT_ROW * n)])
    s.x.wait_title(plot, PLOT_TITLE, "the pointer left of the plot area")
    s.x.run_tool(["xdotool", "mousemove", "--window", str(plot), str(column * n),
                  str(READOUT_ROW * n)])
    s.x.wait_title(plot, title, "the pointer back over the plot area")
    # The screen's last corner, below the window.
    s.x.run_tool(["xdotool", "mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1)])
    s.x.wait_title(plot, PLOT_TITLE, "the pointer outside the window")
    s.expect_picture(plot, finished, "plot-after-the-readout")
    s.x.key("space")
    s.expect_end(0, 1)


def settled_area(s, window):
    """The window's client area once the window manager has stopped moving it."""
    area, deadline = None, time.monotonic() + 5.0
    while True:
        time.sleep(0.2)
        now = s.x.client_area(window)
        if now == area or time.monotonic() > deadline:
            return now
        area = now


def placed_in_a_frame(s):
    """Under a window manager that frames windows, the plot window's picture opens where the
    splash window's was, whatever the frame's size, and lies whole on the screen."""
    dialogue.answer_all(s.term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
    splash = s.wait_window(SPLASH_TITLE)
    s.wait_picture(splash, s.refs.get("splash"), PROMPT_AREA, 5.0, "the splash's key prompt")
    splash_area = settled_area(s, splash)
    s.x.key("space")
    plot = s.wait_window(PLOT_TITLE)
    plot_area = settled_area(s, plot)
    if plot_area[:2] != splash_area[:2]:
        raise AssertionError(f"the plot window's picture is at {plot_area[:2]}, the splash's "
                             f"was at {splash_area[:2]}")
    x, y, width, height = plot_area
    if x < 0 or y < 0 or x + width > s.x.screen[0] or y + height > s.x.screen[1]:
        raise AssertionError(f"the plot window's picture {plot_area} passes the screen's edge")
    finished = wait_finished_plot(s, plot)
    s.expect_picture(plot, finished, "plot")
    s.x.key("space")
    s.expect_end(0, 1)


# name: (check, the values of the run, the bits a pixel of its X display or 0 for none, or
# WAYLAND for a nested compositor)
CASES = {
    "typical_run": (typical_run, dialogue.TYPICAL, 24),
    # A window whose pixels are 16 bits wide shows the same picture in the display's colours.
    "typical_run_16_bit_display": (typical_run, dialogue.TYPICAL, 16),
    "typical_run_on_wayland": (wayland_typical_run, dialogue.TYPICAL, WAYLAND),
    "click_then_key_on_wayland": (click_then_key_on_wayland, dialogue.TYPICAL, WAYLAND),
    # weston's own keys for maximised and full-screen
    "maximised_on_wayland": (state_kept_on_wayland("super+shift+m", "maximised"),
                             dialogue.TYPICAL, WAYLAND),
    "full_screen_on_wayland": (state_kept_on_wayland("super+shift+f", "full-screen"),
                               dialogue.TYPICAL, WAYLAND),
    "stroke_by_stroke": (stroke_by_stroke, dialogue.TYPICAL, 24),
    "no_display": (no_display, dialogue.TYPICAL, 0),
    "not_a_number": (not_a_number, dialogue.TYPICAL, 24),
    "zero_amplitude": (zero_amplitude, ("0", "10", "0", "0.5", "0", "3"), 24),
    "ctrl_c_while_typing": (ctrl_c_while_typing, dialogue.TYPICAL, 24),
    "window_closed_during_curves": (window_closed_during_curves, dialogue.TYPICAL, 24),
    "pointer_readout": (pointer_readout, dialogue.TYPICAL, 24),
    "placed_in_a_frame": (placed_in_a_frame, dialogue.TYPICAL, FRAMED),
}


def start(options, values, display):
    os.makedirs(options.work, exist_ok=True)
    return Session(options, values, display)


if __name__ == "__main__":
    sys.exit(case_runner.main(__doc__, CASES, start, [
        ("--reference-tool", None), ("--work", "directory for pictures of failures"),
        ("--close-window", "the x_close_window binary")]))
