#!/usr/bin/env python3
"""dampplot with its graphics on a terminal that speaks kitty's graphics protocol: no X
display, a pseudo-terminal that answers the program's questions as kitty 0.26 does, the images
it receives decoded into what the terminal shows (kitty_stream) and compared with dampplot-png's
pictures, pixel for pixel and colour for colour; every way out deletes the images. And the real
kitty under a private X server (Mesa's software OpenGL), typed into with xdotool, its
screenshots compared.

    kitty_cases.py --binary dampplot --reference-tool dampplot-png --work DIR CASE
"""

import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import case_runner  # noqa: E402  (the harness the suites share)
import dialogue  # noqa: E402
import kitty_stream  # noqa: E402
from images import mismatch_report, write_png  # noqa: E402
from session import WRAPPER, References, expect_end  # noqa: E402
import subprocess  # noqa: E402
from sixel_cases import (HERE, PHASE_TIMEOUT, QUIET_PLOT, QUIET_SPLASH, XTERM_WRAPPER,  # noqa: E402
                         PtyRun, Responder, XtermRun, expect_pointer_and_title_back,
                         pointer_readout_typed)
from terminal import TerminalProgram  # noqa: E402
from xserver import XServer, program_env  # noqa: E402

# The terminal keeps at most this many images: a base and the 60 patches and updates above it,
# and for a moment a fresh base or patch before those it stands for go.
LIVE_BOUND = 62


SHELL_PROMPT = "$ "
EXIT_TIMEOUT = 10.0


class KittyRun(PtyRun):
    """dampplot under the harness's wrapper, or, with `shell`, typed into an interactive shell
    with job control, which can stop it and continue it."""

    def __init__(self, options, values=dialogue.TYPICAL, shell=False):
        self.options = options
        self.refs = References(options.reference_tool, options.work, values)
        self.values = values
        if shell:
            argv = ["bash", "--norc", "--noprofile", "--noediting", "-i"]
            env = dict(program_env(None), PS1=SHELL_PROMPT, HOME="/nonexistent")
        else:
            argv = ["sh", "-c", WRAPPER, options.binary]
            env = program_env(None)
        self.term = TerminalProgram(argv, env, rows=kitty_stream.ROWS, cols=kitty_stream.COLS)
        self.kitty = kitty_stream.KittyScreen()
        self.term.screen.graphics = self.kitty.command
        self.responder = Responder(self.term, lambda _n: kitty_stream.ANSWERS)

    def expect_picture(self, what):
        """The terminal shows dampplot-png's picture `what`, with no protocol error so far."""
        self.expect_no_errors()
        with self.term._cond:
            shown = self.kitty.shown()
        expected = self.refs.get(what)
        if shown != expected:
            raise AssertionError(f"{what}: the terminal does not show dampplot-png's picture: "
                                 + mismatch_report(shown, expected, self.options.work, what))

    def wait_picture(self, what, timeout=PHASE_TIMEOUT):
        """Waits until the terminal shows dampplot-png's picture `what` (a pause in the output
        is no sign of the end on a busy machine), then holds it to that picture."""
        expected = self.refs.get(what)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.term._cond:
                try:
                    if self.kitty.shown() == expected:
                        break
                except AssertionError:
                    pass  # the mode entered, its first image not yet read
            time.sleep(0.1)
        self.expect_picture(what)

    def expect_no_errors(self):
        if self.kitty.errors:
            raise AssertionError("the graphics commands break the protocol:\n  "
                                 + "\n  ".join(self.kitty.errors[:10]))
        if self.kitty.most_live > LIVE_BOUND:
            raise AssertionError(f"{self.kitty.most_live} images kept at once, more than "
                                 f"{LIVE_BOUND}")

    def expect_text_again(self):
        """No image left, the main screen with its cursor."""
        screen = self.term.screen
        if screen.alternate or not screen.cursor_visible or self.kitty.images:
            raise AssertionError(f"the terminal is left in graphics mode (alternate screen "
                                 f"{screen.alternate}, cursor shown {screen.cursor_visible}, "
                                 f"images {sorted(self.kitty.images)})\n" + self.term.dump())
        expect_pointer_and_title_back(screen)
        self.expect_no_errors()


def answer_dialogue(run):
    dialogue.answer_all(run.term, [dialogue.plain_keys(v) for v in run.values])


def to_the_curves(run):
    answer_dialogue(run)
    run.wait_for(kitty_stream.ENTER_GRAPHICS, 1)
    run.wait_quiet(QUIET_SPLASH)
    run.term.type(" ")
    run.wait_for(kitty_stream.ENTER_GRAPHICS, 2)


def typical_run(run):
    """The typical run: the splash and the finished plot as dampplot-png draws them, in the
    exact colours; a bounded number of images kept meanwhile; after the final key no image is
    left, the text screen with its cursor, status 0."""
    answer_dialogue(run)
    run.wait_for(kitty_stream.ENTER_GRAPHICS, 1)
    run.wait_picture("splash")
    run.term.type(" ")
    run.wait_for(kitty_stream.LEAVE_GRAPHICS, 1)
    run.wait_for(kitty_stream.ENTER_GRAPHICS, 2)
    run.wait_picture("plot")
    run.wait_quiet(QUIET_PLOT)
    if run.stream().count(kitty_stream.LEAVE_GRAPHICS) != 1:
        raise AssertionError("graphics mode left before the final key")
    run.expect_picture("plot")
    run.term.type(" ")
    expect_end(run.term, 0, 1)
    run.expect_text_again()
    print(f"bytes to the terminal: {len(run.stream())}, {run.kitty.transmissions} images, "
          f"at most {run.kitty.most_live} kept at once")


def break_during_the_curves(run):
    """Ctrl+C while the curves are drawn: "^C" on the text screen, status 255, no image left."""
    to_the_curves(run)
    time.sleep(1.0)
    run.term.type(dialogue.CTRL_C)
    run.term.wait_screen(lambda s: any("status=" in line for line in s.lines()),
                         PHASE_TIMEOUT, "the run to end")
    expect_end(run.term, 255, 2)
    if run.term.lines()[0] != "^C":
        raise AssertionError("no \"^C\" on the text screen\n" + run.term.dump())
    run.expect_text_again()


def runtime_error_during_the_curves(run):
    """An empty interval: the first stroke divides by zero; the message and its reason on the
    text screen."""
    answer_dialogue(run)
    run.wait_for(kitty_stream.ENTER_GRAPHICS, 1)
    run.wait_quiet(QUIET_SPLASH)
    run.term.type(" ")
    expect_end(run.term, 200, 3)
    if run.term.lines()[:2] != ["Runtime error 200 at DrawCurves.",
                                "dampplot: the interval's start and end are equal"]:
        raise AssertionError("the message and its reason are not on the text screen\n"
                             + run.term.dump())
    run.expect_text_again()


def terminated_during_the_curves(run):
    """SIGTERM while the curves are drawn, perhaps in the middle of an image: the signal's
    handler ends it and deletes every image."""
    to_the_curves(run)
    time.sleep(0.5)
    os.kill(run.program_pid(), signal.SIGTERM)
    run.term.wait_screen(lambda s: any("status=" in line for line in s.lines()), 10.0,
                         "the run to end")
    run.expect_text_again()
    text = "\n".join(run.term.lines())
    if "dampplot: stopped by SIGTERM" not in text or "stty=same" not in text:
        raise AssertionError("the signal's end is not as on a window:\n" + run.term.dump())


def at_prompt(screen):
    return screen.lines()[screen.cursor()[0]] == SHELL_PROMPT.strip()


def stopped_and_continued(run):
    """Stopped during the curves (SIGTSTP) in a shell with job control: no image is left and
    the shell's text screen shows; after fg the image comes again whole, and the plot is
    finished as dampplot-png draws it."""
    shell = run.term
    shell.wait_screen(at_prompt, EXIT_TIMEOUT, "the shell's prompt")
    shell.type(f"{run.options.binary}\r")
    shell.wait_screen(lambda s: dialogue.PROMPTS[0] in s.lines(), EXIT_TIMEOUT,
                      "the first prompt")
    pid = int(open(f"/proc/{shell.pid}/task/{shell.pid}/children").read().split()[0])
    to_the_curves(run)
    time.sleep(1.0)
    os.kill(pid, signal.SIGTSTP)
    shell.wait_screen(lambda s: "Stopped" in s.text() and not s.alternate, EXIT_TIMEOUT,
                      "the shell's word on the stop")
    run.expect_text_again()
    transmissions = run.kitty.transmissions
    shell.type("fg\r")
    run.wait_for(kitty_stream.ENTER_GRAPHICS, 3)
    run.wait_picture("plot")
    if run.kitty.transmissions <= transmissions:
        raise AssertionError("nothing shown after the continue")
    run.expect_picture("plot")
    shell.type(" ")
    shell.wait_screen(at_prompt, EXIT_TIMEOUT, "the shell's prompt after the run")
    run.expect_text_again()
    shell.type("echo status=$?\r")
    shell.wait_screen(lambda s: "status=0" in s.lines(), EXIT_TIMEOUT, "the status 0")
    shell.type("exit\r")
    shell.wait_exit(EXIT_TIMEOUT)


# --- the real terminal ------------------------------------------------------------------------

KITTY_TITLE = "dampplot in kitty"
KITTY_SIZE = (1000, 800)
KITTY_TIMEOUT = 20.0  # kitty starts in about 2 s under software OpenGL on an idle machine
# The colours of the plot that kitty's text (grey on black) never has.
PLOT_COLOURS = {"blue": (0x00, 0x00, 0xAA), "light green": (0x55, 0xFF, 0x55),
                "red": (0xAA, 0x00, 0x00), "yellow": (0xFF, 0xFF, 0x55)}


# kitty's -T fixes the window's title whatever the program sets: for a run that sets it, the
# shell in kitty gives the window its title first, as a user's own.
OWN_TITLE_WRAPPER = "printf '\\033]2;%s\\033\\\\' \"$3\"\n" + XTERM_WRAPPER


class RealKittyRun(XtermRun):
    """kitty 0.26 under a private X server, its window at the screen's top-left corner; in it,
    dampplot without the X display, then the terminal's own report of its modes, or `command`.
    With `own_title`, the title is the shell's in kitty, not fixed by kitty."""

    def __init__(self, options, own_title=False, command=None):
        self.options = options
        self.refs = References(options.reference_tool, options.work, dialogue.TYPICAL)
        self.report = os.path.join(options.work, "modes.txt")
        if os.path.exists(self.report):
            os.remove(self.report)
        self.x = XServer()
        self.proc = None
        try:
            env = dict(self.x.env(program_env(None)), LIBGL_ALWAYS_SOFTWARE="1")
            title = [] if own_title else ["-T", KITTY_TITLE]
            wrapper = OWN_TITLE_WRAPPER if own_title else XTERM_WRAPPER
            if command is None:
                command = ["sh", "-c", wrapper, options.binary,
                           os.path.join(HERE, "terminal_modes.py"), self.report, KITTY_TITLE]
            self.proc = subprocess.Popen(
                ["kitty", "--config", "NONE", "-o", "font_size=10",
                 "-o", "remember_window_size=no",
                 "-o", f"initial_window_width={KITTY_SIZE[0]}",
                 "-o", f"initial_window_height={KITTY_SIZE[1]}",
                 *title, *command],
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
            self.window = self.x.wait_window(KITTY_TITLE, KITTY_TIMEOUT)
        except BaseException:
            self.close()
            raise
        self.offset = (0, 0)  # kitty draws its text area from the window's corner

    def type(self, *words):
        # With no window manager, kitty takes keys once the pointer is over its window.
        self.x.run_tool(["xdotool", "mousemove", "300", "300"])
        for word in words:
            if word == "\r":
                self.x.run_tool(["xdotool", "key", "Return"])
            else:
                self.x.run_tool(["xdotool", "type", "--delay", "20", word])

    def wait_picture(self, what, timeout=PHASE_TIMEOUT):
        """Screenshots until kitty shows dampplot-png's picture `what`, colour for colour."""
        expected = self.refs.get(what)
        deadline = time.monotonic() + timeout
        while True:
            image = self.x.screenshot(self.window)
            if self.shown(image) == expected:
                return image
            if time.monotonic() > deadline:
                path = os.path.join(self.options.work, f"kitty-{what}.png")
                write_png(image, path)
                raise AssertionError(
                    f"kitty does not show the {what} within {timeout} s (last shot: {path}): "
                    + mismatch_report(self.shown(image), expected, self.options.work,
                                      f"kitty-{what}"))
            time.sleep(0.1)


def real_kitty_typical_run(run):
    """The typical run typed into kitty with xdotool: its screenshots show the splash and the
    finished plot as dampplot-png draws them; after the last key no picture is left, the
    terminal shows text with its cursor, and the run ended with status 0."""
    image = run.typical_run_typed(KITTY_TIMEOUT)
    # No picture is left: none of the plot's colours but the text's.
    for name, colour in PLOT_COLOURS.items():
        if image.mask(colour):
            path = os.path.join(run.options.work, "kitty-after.png")
            write_png(image, path)
            raise AssertionError(f"the plot's {name} is still on kitty after the run "
                                 f"(shot: {path})")


def real_kitty_pointer_readout(run):
    # kitty shows a run of spaces in a title as one (the labels' sign place is a space).
    pointer_readout_typed(run, KITTY_TITLE, KITTY_TIMEOUT,
                          lambda title: re.sub(" {2,}", " ", title))


CASES = {
    "typical_run": (typical_run,),
    "break_during_the_curves": (break_during_the_curves,),
    "runtime_error_during_the_curves": (runtime_error_during_the_curves,
                                        ("5", "5", "2", "0.5", "0", "3")),
    "terminated_during_the_curves": (terminated_during_the_curves,),
    "stopped_and_continued": (stopped_and_continued, dialogue.TYPICAL, True),
    "real_kitty_typical_run": (real_kitty_typical_run, None, False, True),
    "real_kitty_pointer_readout": (real_kitty_pointer_readout, None, False, "own title"),
}


def start(options, values=dialogue.TYPICAL, shell=False, real=False):
    os.makedirs(options.work, exist_ok=True)
    if real:
        return RealKittyRun(options, own_title=real == "own title")
    return KittyRun(options, values, shell)


if __name__ == "__main__":
    sys.exit(case_runner.main(__doc__, CASES, start, (
        ("--reference-tool", "dampplot-png, for the pictures to compare with"),
        ("--work", "a directory for pictures and failure reports"))))
