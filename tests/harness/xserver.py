"""A private X server without a screen, and what a user does with a window on it: find it by its
title, press keys, take a picture, close it."""

import os
import select
import struct
import subprocess
import time

from images import Image
from processes import kill_group

POLL_SECONDS = 0.02
SCREEN = (1280, 1024)  # the server's screen, in pixels
TOOL_TIMEOUT = 10.0  # bound on every helper program run
# What points a program at a display, or at a way of showing windows other than X.
DISPLAY_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY")


def program_env(server=None):
    """The environment of a program under test: none of the display settings of whoever runs
    the tests, the display of `server` (an XServer) if there is one, an xterm's terminal."""
    env = {k: v for k, v in os.environ.items() if k not in DISPLAY_VARIABLES}
    if server is not None:
        env = server.env(env)
    env["TERM"] = "xterm"
    return env


class XServer:
    """Xvfb on the first free display number, which it reports through -displayfd when it is
    ready. -noreset keeps it from resetting when its last client leaves, which could make a
    window opened right after another one fail."""

    def __init__(self, start_timeout=15.0, close_tool=None, depth=24, screen=SCREEN):
        self.close_tool = close_tool  # tests/devices/window/x_close_window, for close_window
        self.depth = depth  # bits a pixel: 24, or 16 (5 red, 6 green, 5 blue)
        self.screen = screen  # (width, height) in pixels
        read_end, write_end = os.pipe()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{screen[0]}x{screen[1]}x{depth}",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.PIPE, start_new_session=True)
        except BaseException:
            os.close(read_end)
            os.close(write_end)
            raise
        os.close(write_end)
        try:
            self.number = self._read_display_number(read_end, start_timeout)
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read_end)
        self.display = f":{self.number}"
        self.run_tool(["xset", "r", "off"])  # no auto-repeat: a held key is one key
        # The pointer rests in the screen's last corner, off the plot area of any window (a plot
        # window reads out the values under the pointer in its title), until a case moves it.
        self.run_tool(["xdotool", "mousemove", str(screen[0] - 1), str(screen[1] - 1)])

    def _read_display_number(self, fd, timeout):
        deadline = time.monotonic() + timeout
        text = b""
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise RuntimeError(f"Xvfb did not report a display within {timeout} s")
            chunk = os.read(fd, 64)
            if not chunk:
                self.proc.wait(TOOL_TIMEOUT)
                raise RuntimeError("Xvfb ended before it was ready: "
                                   + self.proc.stderr.read().decode(errors="replace")[-2000:])
            text += chunk
        return int(text)

    def env(self, base=None):
        env = dict(os.environ if base is None else base)
        for name in DISPLAY_VARIABLES:
            env.pop(name, None)
        env["DISPLAY"] = self.display
        return env

    def run_tool(self, argv, check=True):
        result = subprocess.run(argv, env=self.env(), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=TOOL_TIMEOUT)
        if check and result.returncode != 0:
            raise RuntimeError(f"{argv!r} failed with {result.returncode}: "
                               + result.stderr.decode(errors="replace"))
        return result

    # --- windows ----------------------------------------------------------------------------

    def visible_windows(self, title):
        """Ids of the mapped windows whose title is exactly `title`."""
        result = self.run_tool(
            ["xdotool", "search", "--onlyvisible", "--name", "^" + _ere_literal(title) + "$"],
            check=False)
        return [int(w) for w in result.stdout.split()]

    def client_area(self, window):
        """Where `window`'s content lies on the screen: (x, y, width, height), inside any frame
        a window manager put round it."""
        info = self.run_tool(["xwininfo", "-id", str(window)]).stdout.decode()
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        return tuple(int(fields[name]) for name in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def wait_window(self, title, timeout, also=None):
        """Polls every 20 ms until one window titled `title` is visible; returns its id.
        `also` is called on every poll (to watch the program meanwhile)."""
        deadline = time.monotonic() + timeout
        while True:
            windows = self.visible_windows(title)
            if len(windows) == 1:
                return windows[0]
            if len(windows) > 1:
                raise AssertionError(f"{len(windows)} windows titled {title!r}")
            if also is not None:
                also()
            if time.monotonic() >= deadline:
                raise AssertionError(f"no window titled {title!r} within {timeout} s")
            time.sleep(POLL_SECONDS)

    def wait_no_window(self, title, timeout, also=None):
        deadline = time.monotonic() + timeout
        while self.visible_windows(title):
            if also is not None:
                also()
            if time.monotonic() >= deadline:
                raise AssertionError(f"window {title!r} still visible after {timeout} s")
            time.sleep(POLL_SECONDS)

    def title(self, window):
        """The window's title as the window manager reads it."""
        shown = self.run_tool(["xprop", "-id", str(window), "-notype", "_NET_WM_NAME"]).stdout
        name, _, value = shown.decode().strip().partition(" = ")
        if name != "_NET_WM_NAME" or not (value.startswith('"') and value.endswith('"')):
            raise AssertionError(f"xprop gave {shown!r}")
        return value[1:-1].replace('\\"', '"').replace("\\\\", "\\")

    def wait_title(self, window, title, what, timeout=5.0):
        """Polls until the window's title is `title`."""
        deadline = time.monotonic() + timeout
        while (shown := self.title(window)) != title:
            if time.monotonic() > deadline:
                raise AssertionError(f"{what}: the title is {shown!r}, expected {title!r}")
            time.sleep(POLL_SECONDS)

    def key(self, *keys):
        """Presses and releases keys where the focus is. With no window manager a newly mapped
        window takes the focus itself."""
        self.run_tool(["xdotool", "key", *keys])

    def screenshot(self, window):
        """The window's content as an Image, straight from xwd's dump."""
        result = self.run_tool(["xwd", "-id", str(window), "-silent", "-nobdrs"])
        return parse_xwd(result.stdout)

    def displayable(self, image):
        """`image` in the colours this display can show: on a 16-bit one each channel cut to
        its 5 or 6 top bits, so that a picture and its screenshot compare exactly."""
        return image if self.depth == 24 else image.reduced((5, 6, 5))

    def close_window(self, window):
        """Asks the window's client to close it, as a window manager does when the user clicks
        the close button: a WM_DELETE_WINDOW message, sent by the project's x_close_window."""
        if self.close_tool is None:
            raise RuntimeError("no x_close_window given to close a window with")
        self.run_tool([self.close_tool, str(window)])

    def close(self):
        if self.proc.poll() is None:
            kill_group(self.proc, grace=5.0)
        self.proc.stderr.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _ere_literal(text):
    """`text` as a POSIX extended regular expression that matches only itself."""
    out = []
    for ch in text:
        if ch in "^[":
            out.append("\\" + ch)
        elif ch in ".()*+?{}|$":
            out.append("[" + ch + "]")
        elif ch == "\\":
            out.append("\\\\")
        else:
            out.append(ch)
    return "".join(out)


# --- xwd dumps --------------------------------------------------------------------------------

_XWD_HEADER = struct.Struct(">25I")
_Z_PIXMAP = 2


_RGB565 = (0xF800, 0x07E0, 0x001F)


def parse_xwd(data):
    """An Image of RGB pixels from an xwd dump of a true-colour window (ZPixmap, 24 or 32 bits a
    pixel, any byte order and channel masks; or 16 bits of 5-6-5, each channel's bits at the
    top of its byte, as Image.reduced gives them)."""
    if len(data) < _XWD_HEADER.size:
        raise ValueError("xwd dump too short")
    (header_size, version, pixmap_format, depth, width, height, _xoffset, byte_order,
     _bitmap_unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class,
     red_mask, green_mask, blue_mask, _bits_per_rgb, _colormap_entries, ncolors,
     *_window) = _XWD_HEADER.unpack_from(data)
    rgb565 = bits_per_pixel == 16 and (red_mask, green_mask, blue_mask) == _RGB565
    if version != 7 or pixmap_format != _Z_PIXMAP or not (bits_per_pixel in (24, 32) or rgb565):
        raise ValueError(f"unsupported xwd dump: version {version}, format {pixmap_format}, "
                         f"depth {depth}, {bits_per_pixel} bits a pixel")
    start = header_size + 12 * ncolors
    if len(data) < start + bytes_per_line * height:
        raise ValueError("xwd dump truncated")
    order = "little" if byte_order == 0 else "big"
    if rgb565:
        return _parse_rgb565(data[start:], width, height, bytes_per_line, order)
    step = bits_per_pixel // 8
    # Where each channel's byte lies within a pixel, for masks of whole bytes.
    offsets = [_byte_offset(mask, step, order) for mask in (red_mask, green_mask, blue_mask)]
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[start + y * bytes_per_line: start + y * bytes_per_line + width * step]
        for channel, offset in enumerate(offsets):
            rgb[y * width * 3 + channel: (y + 1) * width * 3: 3] = row[offset::step]
    return Image(width, height, bytes(rgb))


def _parse_rgb565(data, width, height, bytes_per_line, order):
    # Whole rows at a time: red and blue are each in one byte of a pixel, green spans both.
    red = bytes(v & 0xF8 for v in range(256))
    green_high = bytes((v & 0x07) << 5 for v in range(256))
    green_low = bytes((v >> 5) << 2 for v in range(256))
    blue = bytes((v & 0x1F) << 3 for v in range(256))
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * bytes_per_line: y * bytes_per_line + width * 2]
        low, high = (row[0::2], row[1::2]) if order == "little" else (row[1::2], row[0::2])
        out = slice(y * width * 3, (y + 1) * width * 3)
        rgb[out.start: out.stop: 3] = high.translate(red)
        rgb[out.start + 1: out.stop: 3] = (
            int.from_bytes(high.translate(green_high), "big")
            | int.from_bytes(low.translate(green_low), "big")).to_bytes(width, "big")
        rgb[out.start + 2: out.stop: 3] = low.translate(blue)
    return Image(width, height, bytes(rgb))


def _byte_offset(mask, step, order):
    for index in range(step):
        shift = 8 * (index if order == "little" else step - 1 - index)
        if mask == 0xFF << shift:
            return index
    raise ValueError(f"unsupported channel mask {mask:#x}")
