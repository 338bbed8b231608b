#!/usr/bin/env python3
"""dampplot inside a terminal multiplexer, in the real xterm -ti vt340 (sixel) or the real kitty
0.26 (its graphics protocol) under a private X server: tmux 3.3a (a server of its own, on a
socket and with a configuration of the test's) and GNU screen 4.9. The typical run is typed
with xdotool; the terminal's screenshots must show dampplot-png's pictures at the pane's
top-left corner, and after the run the pane its text again; where the graphics cannot pass,
the pane shows why.

    multiplexer_cases.py --binary dampplot --reference-tool dampplot-png --work DIR CASE
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import case_runner  # noqa: E402  (the harness the suites share)
import dialogue  # noqa: E402
import kitty_cases  # noqa: E402
import sixel_cases  # noqa: E402
import sixel_stream  # noqa: E402
from images import Image  # noqa: E402

# In the pane: dampplot without the X display (as over SSH), its exit status written to the
# file given, then nothing until the test ends it. The break key's signal is dampplot's alone.
PANE_WRAPPER = r"""trap : INT
env -u DISPLAY -u XAUTHORITY -u WAYLAND_DISPLAY "$0"
echo $? > "$1.part" && mv "$1.part" "$1"
exec sleep 600
"""
# The other pane of a window split in two, beside dampplot's.
NEIGHBOUR_TEXT = "the neighbouring pane"
NEIGHBOUR = f"echo {NEIGHBOUR_TEXT}; exec sleep 600"
# Split, the xterm is 200 cells wide: dampplot's pane, 110 of them, wider than the picture's 107.
SPLIT_COLUMNS = 200
SPLIT_GEOMETRY = f"{SPLIT_COLUMNS}x40+0+0"
DAMPPLOTS_PANE_WIDTH = 110
TIMEOUT = 20.0
PICTURE_GONE_WITHIN = 5.0


def pane_command(run):
    return ["sh", "-c", PANE_WRAPPER, run.options.binary, run.status_file]


class TmuxPane:
    """tmux in a real terminal, a server of the test's own, dampplot in its one pane (or in the
    right or the left one of two, `split`), started there by `pane(run)`."""

    def start_tmux(self, options, passthrough=True, split=None, pane=pane_command):
        """The terminal's command, tmux's; the terminal is then started with it."""
        self.options = options
        # A socket's path is short (108 bytes): in a new folder under /tmp.
        self.sockets = tempfile.mkdtemp(prefix="dampplot-tmux-")
        self.socket = os.path.join(self.sockets, "socket")
        self.status_file = os.path.join(options.work, "status")
        if os.path.exists(self.status_file):
            os.remove(self.status_file)
        conf = os.path.join(options.work, "tmux.conf")
        with open(conf, "w") as f:
            f.write(f"set -g allow-passthrough {'on' if passthrough else 'off'}\n")
        self.tmux = ["tmux", "-S", self.socket, "-f", conf]
        if split == "right":
            return [*self.tmux, "new-session", NEIGHBOUR, ";", "split-window", "-h", "-l",
                    str(DAMPPLOTS_PANE_WIDTH), *pane(self)]
        if split == "left":  # -d: dampplot's pane stays the active one
            return [*self.tmux, "new-session", *pane(self), ";", "split-window", "-d", "-h",
                    "-l", str(SPLIT_COLUMNS - DAMPPLOTS_PANE_WIDTH - 1), NEIGHBOUR]
        return [*self.tmux, "new-session", *pane(self)]

    def await_tmux(self):
        # The terminal's window comes before tmux's server answers on its socket.
        deadline = time.monotonic() + TIMEOUT
        while subprocess.run([*self.tmux, "display", "-p", "#{pid}"], capture_output=True,
                             timeout=10).returncode != 0:
            if time.monotonic() > deadline:
                self.close()
                raise AssertionError(f"tmux's server did not answer within {TIMEOUT} s")
            time.sleep(0.05)

    def close(self):
        subprocess.run([*self.tmux, "kill-server"], capture_output=True, timeout=10)
        super().close()
        shutil.rmtree(self.sockets, ignore_errors=True)

    def display(self, what):
        """A tmux format for the pane dampplot runs in (the active one)."""
        return subprocess.run([*self.tmux, "display", "-p", what], capture_output=True,
                              text=True, timeout=10, check=True).stdout.strip()

    def roots(self):
        return [int(self.display("#{pid}"))]

    def pane_lines(self, target=None):
        argv = [*self.tmux, "capture-pane", "-p", "-J"] + (["-t", target] if target else [])
        return subprocess.run(argv, capture_output=True, text=True, timeout=10,
                              check=True).stdout.splitlines()


class TmuxRun(TmuxPane, sixel_cases.XtermRun):
    """tmux in the xterm."""

    def __init__(self, options, split=None, **how):
        command = self.start_tmux(options, split=split, **how)
        sixel_cases.XtermRun.__init__(self, options, command,
                                      SPLIT_GEOMETRY if split else sixel_cases.XTERM_GEOMETRY)
        self.await_tmux()


class TmuxInKittyRun(TmuxPane, kitty_cases.RealKittyRun):
    """tmux in kitty 0.26."""

    def __init__(self, options):
        kitty_cases.RealKittyRun.__init__(self, options, command=self.start_tmux(options))
        self.await_tmux()


class ScreenPane:
    """GNU screen in a real terminal, its sockets in a folder of the test's own, dampplot in its
    one window."""

    def start_screen(self, options):
        """The terminal's command, screen's; the terminal is then started with it."""
        self.options = options
        self.status_file = os.path.join(options.work, "status")
        if os.path.exists(self.status_file):
            os.remove(self.status_file)
        # A socket's path is short (108 bytes): the folder is a new one under /tmp, which
        # mkdtemp makes for its owner alone, as screen wants it.
        self.sockets = tempfile.mkdtemp(prefix="dampplot-screen-")
        conf = os.path.join(options.work, "screenrc")
        with open(conf, "w") as f:
            # Debian's screenrc has screen set the terminal's title, by which the test finds it
            # (kitty's TERM, xterm-kitty, is one of these too).
            f.write("startup_message off\ntermcapinfo xterm* hs@\n")
        self.session = "dampplot"
        self.screen = ["env", f"SCREENDIR={self.sockets}", "screen", "-S", self.session]
        return [*self.screen, "-c", conf, *pane_command(self)]

    def close(self):
        subprocess.run([*self.screen, "-X", "quit"], capture_output=True, timeout=10)
        super().close()
        shutil.rmtree(self.sockets, ignore_errors=True)

    def roots(self):
        return [self.proc.pid] + [int(name.split(".")[0]) for name in os.listdir(self.sockets)
                                  if name.split(".")[0].isdigit()]


class ScreenRun(ScreenPane, sixel_cases.XtermRun):
    """GNU screen in the xterm."""

    def __init__(self, options):
        sixel_cases.XtermRun.__init__(self, options, self.start_screen(options))


class ScreenInKittyRun(ScreenPane, kitty_cases.RealKittyRun):
    """GNU screen in kitty 0.26."""

    def __init__(self, options):
        kitty_cases.RealKittyRun.__init__(self, options, command=self.start_screen(options))


def wait_status(run):
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(run.status_file):
        if time.monotonic() > deadline:
            raise AssertionError("dampplot did not end after the last key")
        time.sleep(0.05)
    with open(run.status_file) as f:
        return f.read().strip()


def expect_picture_gone(run):
    """The plot's colours leave the terminal once the run has ended, within PICTURE_GONE_WITHIN:
    the terminal repaints on its own time, later on a busy machine."""
    deadline = time.monotonic() + PICTURE_GONE_WITHIN
    while True:
        image = run.x.screenshot(run.window)
        left = [name for name, colour in kitty_cases.PLOT_COLOURS.items()
                if image.mask(colour) or image.mask(sixel_stream.as_shown(colour))]
        if not left:
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"the plot's {left[0]} is still on the terminal "
                                 f"{PICTURE_GONE_WITHIN} s after the run")
        time.sleep(0.1)


def type_the_typical_run_until_the_plot(run):
    """Types the typical run, a key for the splash once the terminal shows it, and waits until
    it shows the finished plot."""
    run.type(*[w for value in dialogue.TYPICAL for w in (value, "\r")])
    run.wait_picture("splash")
    run.type(" ")
    run.wait_picture("plot")


def type_the_typical_run(run):
    """Types the typical run, a key for the splash and the plot each once the terminal shows
    its picture; the run must end with status 0."""
    type_the_typical_run_until_the_plot(run)
    run.type(" ")
    if wait_status(run) != "0":
        raise AssertionError(f"status {wait_status(run)}")


def typical_run_in_tmux(run):
    """The typical run in tmux's pane with passthrough on: the terminal shows the splash and the
    finished plot as dampplot-png draws them, at the pane's top-left corner; after the last key
    the run ended with status 0, the pane is back on its text screen with its cursor, the
    picture is gone, and the pane's title is what it was (nothing was taken for one)."""
    run.wait_raw_mode()
    title = run.display("#{pane_title}")
    type_the_typical_run(run)
    modes = run.display("#{alternate_on} #{cursor_flag}")
    if modes != "0 1":
        raise AssertionError(f"the pane's alternate screen and cursor after the run: {modes}")
    expect_picture_gone(run)
    if run.display("#{pane_title}") != title:
        raise AssertionError(f"the pane's title became {run.display('#{pane_title}')!r}")


def typical_run_in_screen(run):
    """The typical run in GNU screen's window: its passthrough's strings hold at most 768 bytes,
    so the images go in many; the terminal (the xterm's sixel or kitty's graphics protocol) shows
    the splash and the finished plot as dampplot-png draws them; after the last key status 0 and
    the picture gone."""
    run.wait_raw_mode()
    type_the_typical_run(run)
    expect_picture_gone(run)


def dampplot_pid(run):
    binary = os.path.realpath(run.options.binary)
    for pid in os.listdir("/proc"):
        try:
            if pid.isdigit() and os.readlink(f"/proc/{pid}/exe") == binary and run._in_xterm(
                    int(pid)):
                return int(pid)
        except OSError:
            continue
    raise AssertionError("dampplot is not running")


def break_key(run):
    run.x.run_tool(["xdotool", "windowfocus", "--sync", str(run.window)])
    run.x.key("ctrl+c")  # acted upon at the final key wait, once the curves are drawn


def terminate(run):
    os.kill(dampplot_pid(run), signal.SIGTERM)


# (what, the multiplexer, how the run is ended while the curves are drawn, the status then).
# Every way out must leave no picture on the xterm, and tmux's pane on its text screen with its
# cursor.
WAYS_OUT = (
    ("the break key in tmux", "tmux", break_key, "255"),
    ("SIGTERM in tmux", "tmux", terminate, str(128 + signal.SIGTERM)),
    ("the break key in GNU screen", "screen", break_key, "255"),
    ("SIGTERM in GNU screen", "screen", terminate, str(128 + signal.SIGTERM)),
)


def ways_out_of_multiplexers(runs):
    failures = []
    for what, multiplexer, end, status in WAYS_OUT:
        run = runs.start(multiplexer)
        try:
            run.wait_raw_mode()
            run.type(*[w for value in dialogue.TYPICAL for w in (value, "\r")])
            run.wait_picture("splash")
            run.type(" ")
            time.sleep(1.5)  # into the first curve
            ended = time.monotonic()
            end(run)
            if wait_status(run) != status:
                raise AssertionError(f"status {wait_status(run)}, expected {status}")
            print(f"{what}: the run ended {time.monotonic() - ended:.1f} s after it")
            if multiplexer == "tmux":
                modes = run.display("#{alternate_on} #{cursor_flag}")
                if modes != "0 1":
                    raise AssertionError(f"the pane's alternate screen and cursor: {modes}")
            expect_picture_gone(run)
        except AssertionError as failure:
            failures.append(f"{what}: {failure}")
        finally:
            runs.close()
    if failures:
        raise AssertionError("\n".join(failures))


class MultiplexerRuns:
    """A table's runs in tmux or GNU screen, one after another."""

    def __init__(self, options):
        self.options, self.run = options, None

    def start(self, multiplexer):
        self.run = (TmuxRun if multiplexer == "tmux" else ScreenRun)(self.options)
        return self.run

    def terminals(self):
        return []

    def close(self):
        if self.run is not None:
            self.run.close()
            self.run = None


def typed_until_the_end(run):
    run.wait_raw_mode()
    run.type(*[w for value in dialogue.TYPICAL for w in (value, "\r")])
    if wait_status(run) != "0":
        raise AssertionError(f"status {wait_status(run)}")


def expect_reason(run, reason, target=None):
    lines = run.pane_lines(target)
    expected = ["Graph Error", "dampplot: no display: neither DISPLAY nor WAYLAND_DISPLAY is set",
                "dampplot: no terminal graphics: " + reason]
    if not any(lines[i:i + 3] == expected for i in range(len(lines))):
        raise AssertionError("the pane does not say why:\n" + "\n".join(lines))


def passthrough_off(run):
    """tmux with passthrough off: no picture, "Graph Error" and the reason naming the setting
    that lets the graphics through, status 0, and the pane's title unchanged."""
    title = run.display("#{pane_title}")
    typed_until_the_end(run)
    expect_reason(run, "inside tmux, whose passthrough is off: 'tmux set -g allow-passthrough "
                       "on' lets the graphics through")
    if run.display("#{pane_title}") != title:
        raise AssertionError(f"the pane's title became {run.display('#{pane_title}')!r}")


def pane_beside_another(run):
    """dampplot in the right of two panes, which does not begin at the terminal's top-left
    corner where the images are anchored: refused with the pane's place, and nothing drawn over
    the left pane, whose text is still there."""
    run.wait_raw_mode()  # dampplot runs in the right pane: the window is split
    column = int(run.display("#{pane_left}")) + 1
    typed_until_the_end(run)
    expect_reason(run, f"inside tmux, whose pane begins at row 1, column {column} of the "
                       "terminal, not at its top-left corner where the images are drawn: give "
                       "dampplot a window of its own with the status line below it, or zoom "
                       "its pane")
    if run.pane_lines("{left}")[0] != NEIGHBOUR_TEXT:
        raise AssertionError("the neighbouring pane lost its text")
    expect_picture_gone(run)


def plot_colours_right_of(image, x0):
    """The plot's colours that the screenshot shows right of column x0."""
    right = Image(image.width - x0, image.height,
                  image.region(x0, 0, image.width - 1, image.height - 1))
    return [name for name, colour in kitty_cases.PLOT_COLOURS.items()
            if right.mask(colour) or right.mask(sixel_stream.as_shown(colour))]


def pane_left_of_another(run):
    """dampplot in the left of two panes, at the terminal's top-left corner and wide enough for
    the picture: drawn there, pixel for pixel, and nothing of it over the right pane, whose
    text is still there after the run; no picture left."""
    run.wait_raw_mode()
    if run.display("#{pane_left} #{pane_top} #{window_panes}") != "0 0 2":
        raise AssertionError("dampplot is not in the left of two panes")
    type_the_typical_run_until_the_plot(run)
    image = run.x.screenshot(run.window)
    beside = run.offset[0] + (DAMPPLOTS_PANE_WIDTH + 1) * sixel_stream.CELL_WIDTH
    if plot_colours_right_of(image, beside):
        raise AssertionError(f"the plot's {plot_colours_right_of(image, beside)} over the right "
                             "pane")
    run.type(" ")
    if wait_status(run) != "0":
        raise AssertionError(f"status {wait_status(run)}")
    if run.pane_lines("{right}")[0] != NEIGHBOUR_TEXT:
        raise AssertionError("the neighbouring pane lost its text")
    expect_picture_gone(run)


CASES = {
    "typical_run_in_tmux": (typical_run_in_tmux, {}),
    "typical_run_in_tmux_in_kitty": (typical_run_in_tmux, "tmux in kitty"),
    "passthrough_off": (passthrough_off, {"passthrough": False}),
    "pane_beside_another": (pane_beside_another, {"split": "right"}),
    "pane_left_of_another": (pane_left_of_another, {"split": "left"}),
    "typical_run_in_screen": (typical_run_in_screen, None),
    "typical_run_in_screen_in_kitty": (typical_run_in_screen, "screen in kitty"),
    "ways_out_of_multiplexers": (ways_out_of_multiplexers, "table"),
}


def start(options, how):
    os.makedirs(options.work, exist_ok=True)
    if how == "table":
        return MultiplexerRuns(options)
    if how == "tmux in kitty":
        return TmuxInKittyRun(options)
    if how == "screen in kitty":
        return ScreenInKittyRun(options)
    return ScreenRun(options) if how is None else TmuxRun(options, **how)


if __name__ == "__main__":
    sys.exit(case_runner.main(__doc__, CASES, start, (
        ("--reference-tool", "dampplot-png, for the pictures to compare with"),
        ("--work", "a directory for pictures and failure reports"))))
