"""One run of dampplot as a user has it: a terminal, maybe an X display, and the picture the
window-less device draws for the same run, to compare the window with."""

import os
import re
import subprocess
import time

import dialogue
import product_texts
from images import mismatch_report, read_png, write_png
from terminal import TerminalProgram
from weston import NestedWeston, find_picture
from window_manager import FramingWindowManager
from xserver import XServer, parse_xwd, program_env

SPLASH_TITLE = product_texts.SPLASH_WINDOW_TITLE
PLOT_TITLE = dialogue.TYPICAL_PLOT_TITLE  # every case that reaches the plot types TYPICAL
WIDTH, HEIGHT = 640, 480
PROMPT_AREA = (270, 400, 373, 407)  # "press any key" on the splash

WAYLAND = "wayland"
FRAMED = "framed"  # a 24-bit X display with a window manager that frames windows
# Its screen: room for the window at twice the size with its frame (1280x1024 would leave the
# framed window's last column off the screen).
FRAMED_SCREEN = (1600, 1200)
WINDOW_TIMEOUT = 10.0  # from the event that opens a window to the window being visible
CURVES_TIMEOUT = 20.0  # the three curves take about 8.4 s
EXIT_TIMEOUT = 5.0

# The run under a plain sh, as a shell script would start it. After dampplot ends it marks the
# cursor with "#", reports the status and whether the terminal settings are what they were
# before, and reads one line at a prompt: that only works if the terminal is usable again.
# The trap keeps sh itself alive when the terminal's interrupt key signals the whole group; the
# program starts with the default action, as under an interactive shell.
WRAPPER = r"""trap : INT
before=$(stty -g)
"$0"
status=$?
after=$(stty -g)
printf '#\n'
if [ "$before" = "$after" ]; then
  echo "status=$status stty=same"
else
  echo "status=$status stty=changed $before -> $after"
fi
printf '$ '
read -r line
printf 'read=%s' "$line"
exit "$status"
"""


# Samples whose columns lie clear of a pixel's edges (the quotient's fraction well inside), so
# that the column worked out here is the one the program draws them in: sample 2 at x 142, 100
# at 368, 150 at 484.
READOUT_SAMPLES = (2, 100, 150)
READOUT_ROW = 300  # inside the plot area


def readout_points(refs):
    """(sample, its column on the screen, the plot's title reading it out) of READOUT_SAMPLES
    in the typical run, the values as dampplot-png --table gives them."""
    table = refs.table()
    start, end = float(dialogue.TYPICAL[0]), float(dialogue.TYPICAL[1])
    points = []
    for sample in READOUT_SAMPLES:
        x_text, f1, f2, f3 = table[sample - 1]
        column = 140 + int((float(x_text) - start) / (end - start) * 460)
        points.append((sample, column,
                       f"{PLOT_TITLE} - x = {x_text}, f1 = {f1}, f2 = {f2}, f3 = {f3}"))
    return points


class References:
    """The splash and the finished plot of a run, drawn by dampplot-png without a window."""

    def __init__(self, tool, work_dir, values):
        self.tool, self.work_dir, self.values = tool, work_dir, values
        self._cache = {}

    def get(self, what):
        if what not in self._cache:
            path = os.path.join(self.work_dir, f"reference-{what}.png")
            start, end, a_cap, a, b, c = self.values
            argv = [self.tool, "--start", start, "--end", end, "-A", a_cap, "-a", a, "-b", b,
                    "-c", c, "-o", path] + (["--splash"] if what == "splash" else [])
            result = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True,
                                    timeout=30)
            if result.returncode != 0:
                raise RuntimeError(f"{argv!r}: status {result.returncode}: "
                                   + result.stderr.decode(errors="replace"))
            self._cache[what] = read_png(path)
        return self._cache[what]

    def table(self):
        """The 200 samples as dampplot-png --table gives them: rows of four texts (x, f1, f2,
        f3), each in the labels' 17-character form; row 0 is sample 1."""
        start, end, a_cap, a, b, c = self.values
        argv = [self.tool, "--start", start, "--end", end, "-A", a_cap, "-a", a, "-b", b,
                "-c", c, "--table"]
        result = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=30, check=True)
        lines = [line for line in result.stdout.decode().split("\n")
                 if line and not line.startswith("#")]
        return [line.split("\t") for line in lines[1:]]  # after the header row


class Session:
    def __init__(self, options, values=dialogue.TYPICAL, display=24):
        """`display`: the bits a pixel of the X display, 0 for none; WAYLAND for a nested
        Wayland compositor on a 24-bit one, which the program sees alone; or FRAMED."""
        self.options = options
        self.x = None
        self.weston = None
        self.window_manager = None
        self.term = None
        self.refs = References(options.reference_tool, options.work, values)
        self.scale = None
        self._scaled = {}
        try:
            if display:
                self.x = XServer(close_tool=options.close_window,
                                 depth=16 if display == 16 else 24,
                                 **({"screen": FRAMED_SCREEN} if display == FRAMED else {}))
            if display == FRAMED:
                self.window_manager = FramingWindowManager(
                    self.x, os.path.join(options.work, "openbox.log"))
            env = program_env(self.x)
            if display == WAYLAND:
                self.weston = NestedWeston(self.x, os.path.join(options.work, "weston.log"))
                env = self.weston.env(env)
                # Under a sanitizer build, no leak check here: the Wayland client libraries and
                # the title-bar plugin keep what they allocate to the end, the plugin unloaded
                # by then so that no suppression can name it. The X11 cases keep the check.
                env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
            self.term = TerminalProgram(["sh", "-c", WRAPPER, options.binary], env)
        except BaseException:
            self.close()
            raise

    def terminals(self):
        return [self.term] if self.term is not None else []

    def close(self):
        if self.term is not None:
            self.term.close()
        if self.weston is not None:
            self.weston.close()
        if self.window_manager is not None:
            self.window_manager.close()
        if self.x is not None:
            self.x.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- the window -------------------------------------------------------------------------

    def program_alive(self):
        """Fails at once when the run has ended (the wrapper's '#' is on the terminal)."""
        if any(line.endswith("#") for line in self.term.lines()):
            raise AssertionError("dampplot ended early:\n" + self.term.dump())

    def wait_window(self, title):
        return self.x.wait_window(title, WINDOW_TIMEOUT, also=self.program_alive)

    def shot(self, window):
        """The window's content. The window may show the 640x480 screen scaled up by a whole
        factor to suit the display; that factor is kept in `scale`."""
        image = self.x.screenshot(window)
        scale = image.width // WIDTH
        if scale < 1 or (image.width, image.height) != (WIDTH * scale, HEIGHT * scale):
            raise AssertionError(f"window content is {image.width}x{image.height}, not "
                                 f"{WIDTH}x{HEIGHT} scaled by a whole factor")
        if self.scale not in (None, scale):
            raise AssertionError(f"window scale changed from {self.scale} to {scale}")
        self.scale = scale
        return image

    def screen(self, window):
        """The 640x480 screen the window shows, one pixel of each scaled block."""
        return self.shot(window).sampled(self.scale)

    def as_shown(self, reference):
        """The reference as the window shows it: scaled like the window, in the colours the
        display can show."""
        key = (id(reference), self.scale)
        if key not in self._scaled:
            self._scaled[key] = self.x.displayable(reference.scaled(self.scale))
        return self._scaled[key]

    def wait_picture(self, window, reference, area, timeout, what):
        """Screenshots until the screen pixels of `area` (x0, y0, x1, y1) are shown as in the
        reference; returns the time the first such shot was taken."""
        deadline = time.monotonic() + timeout
        while True:
            taken = time.monotonic()
            image = self.shot(window)
            n = self.scale
            window_area = (area[0] * n, area[1] * n, area[2] * n + n - 1, area[3] * n + n - 1)
            if image.region(*window_area) == self.as_shown(reference).region(*window_area):
                return taken
            if time.monotonic() > deadline:
                path = self.save("timeout", image)
                raise AssertionError(f"{what}: not shown within {timeout} s (last shot: {path})")

    def expect_picture(self, window, reference, name):
        """A fresh screenshot shows the reference pixel for pixel (each scaled to a block of
        the window's scale)."""
        image = self.shot(window)
        expected = self.as_shown(reference)
        if image == expected:
            return image
        raise AssertionError(
            f"{name}: the window (scale {self.scale}, in its pixels) differs from the "
            "window-less device's picture: "
            + mismatch_report(image, expected, self.options.work, name))

    def root(self):
        """A screenshot of the X server's whole screen."""
        return parse_xwd(self.x.run_tool(["xwd", "-root", "-silent"]).stdout)

    def wait_in_compositor(self, reference, timeout, what):
        """Screenshots of the root until `reference` is shown whole somewhere on it (inside the
        nested compositor); returns that shot and where the picture is."""
        deadline = time.monotonic() + timeout
        while True:
            self.program_alive()
            shot = self.root()
            at = find_picture(shot, reference)
            if at is not None:
                return shot, at
            if time.monotonic() > deadline:
                path = self.save("timeout", shot)
                raise AssertionError(f"{what}: not shown within {timeout} s (last shot: {path})")
            time.sleep(0.1)

    def save(self, name, image):
        path = os.path.join(self.options.work, name + ".png")
        write_png(image, path)
        return path

    # --- the end of the run -----------------------------------------------------------------

    def expect_end(self, status, row, text=""):
        expect_end(self.term, status, row, text)


def expect_end(term, status, row, text=""):
    """After the program under WRAPPER has ended: row `row` holds `text` directly followed by
    the wrapper's mark (so the cursor stood right after `text`), the status is `status`, the
    terminal settings are as before the run, and a line typed at the shell's prompt is echoed
    and read. The four rows from `row` on are then wrapper_rows(...)."""
    term.wait_screen(lambda s: any("status=" in line for line in s.lines()), EXIT_TIMEOUT,
                     "dampplot to end (the status line after it)")
    lines = term.lines()
    status_line = next(line for line in lines if "status=" in line)
    got = int(re.search(r"status=(\d+)", status_line).group(1))
    if got != status:
        raise AssertionError(f"dampplot ended with status {got}, expected {status}\n"
                             + term.dump())
    if lines[row - 1] != text + "#":
        raise AssertionError(f"row {row}: {lines[row - 1]!r}, expected {text!r} with the cursor "
                             "after it when dampplot ended\n" + term.dump())
    if lines[row] != f"status={status} stty=same":
        raise AssertionError("terminal settings not restored:\n" + term.dump())
    term.wait_line(row + 2, "$", EXIT_TIMEOUT)
    term.type("shell ok")
    term.wait_line(row + 2, "$ shell ok", EXIT_TIMEOUT)
    term.type(dialogue.ENTER)
    term.wait_line(row + 3, "read=shell ok", EXIT_TIMEOUT)
    got = term.wait_exit(EXIT_TIMEOUT)
    if got != status:
        raise AssertionError(f"session ended with {got}, expected {status}")


def wrapper_rows(row, status, text=""):
    """The rows expect_end has checked, by row number, for a check of the whole screen."""
    return {row: text + "#", row + 1: f"status={status} stty=same", row + 2: "$ shell ok",
            row + 3: "read=shell ok"}
