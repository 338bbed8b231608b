#!/usr/bin/env python3
"""The typical run with its graphics on the terminal, measured from outside: dampplot on a
pseudo-terminal without an X display that answers its questions as Debian's xterm does in
VT340 mode (sixel), or as kitty 0.26 does (kitty's graphics protocol). Per run: the bytes
written to the terminal in all and from entering graphics mode for the splash to leaving it
after the plot, the images sent, the splash from its cleared screen to its key prompt (the
sweep, goal about 1 s), and the curve phase: from the image of the first stroke of the green
curve to the image of the last stroke of the yellow one, as the terminal receives them (goal
596 pauses of 14 ms, 8.344 s; the first pause comes before the first stroke), its bytes, the
bytes of the update images alone in it (kitty: those of the top layer, not the whole screens
or patches that stand for earlier updates, nor the deletions), and the ratio of the two.

    /usr/bin/python3 bench/terminal_graphics_run.py --binary build/driver/dampplot \
        [--runs 3] [--protocol sixel|kitty|both]

(Debian's python3, which has the python3-png module the test harness reads pictures with.)
"""

import argparse
import base64
import os
import re
import statistics
import sys
import time
import zlib

import png

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "harness"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "terminal_graphics"))
import dialogue  # noqa: E402  (the test harness)
import kitty_stream  # noqa: E402
import sixel_stream  # noqa: E402
from sixel_cases import Responder, xterm_answers  # noqa: E402
from terminal import TerminalProgram  # noqa: E402
from xserver import program_env  # noqa: E402

IMAGE = re.compile(rb"\x1bP0;1;0q\"1;1;(\d+);(\d+)((?:#\d+;2;\d+;\d+;\d+)*)", re.S)
PLOT_AREA_BOTTOM = 420  # the curves stay above the legend
CURVE_GOAL = 596 * 0.014
# A kitty transmission: where the cursor is put, the first command's keys and payload, the
# further chunks.
KITTY_IMAGE = re.compile(rb"(?:\x1b\[(\d+);\d+H|\x1b\[H)\x1b_G(a=T[^;]*);([^\x1b]*)\x1b\\"
                         rb"((?:\x1b_Gm=[01],q=2;[^\x1b]*\x1b\\)*)")
KITTY_CHUNK = re.compile(rb"\x1b_Gm=[01],q=2;([^\x1b]*)\x1b\\")
GREEN = bytes((0x55, 0xFF, 0x55))


def quiet(term, seconds, timeout=60.0):
    deadline = time.monotonic() + timeout
    last, since = -1, time.monotonic()
    while time.monotonic() < deadline:
        size = len(term.output)
        if size != last:
            last, since = size, time.monotonic()
        elif time.monotonic() - since >= seconds:
            return
        time.sleep(0.02)
    raise RuntimeError("the terminal was never quiet")


def arrival(term, offset):
    """When the byte at `offset` reached the terminal."""
    return next(t for t, end in term.arrivals if end > offset)


def kitty_rgb(keys, payload):
    """The RGB bytes of one kitty transmission."""
    data = base64.b64decode(payload)
    if b"o=z" in keys:
        data = zlib.decompress(data)
    if b"f=100" in keys:
        _w, _h, rows, _ = png.Reader(bytes=data).asRGB8()
        data = b"".join(bytes(r) for r in rows)
    return data


def sixel_images(stream, start, end):
    """(start, end, curve stroke colours or None, 0) of each image between start and end."""
    found = []
    for m in IMAGE.finditer(stream, start, end):
        colours = re.findall(rb"#(\d+);", m.group(3))
        stroke = int(m.group(2)) <= PLOT_AREA_BOTTOM + 6 and colours
        found.append((m.start(), stream.index(b"\x1b\\", m.end()) + 2,
                      b"10" in colours if stroke else None, 0))
    return found


def kitty_images(stream, start, end):
    """(start, end, green or None for the whole screen, layer) of each image."""
    found = []
    for m in KITTY_IMAGE.finditer(stream, start, end):
        payload = m.group(3) + b"".join(KITTY_CHUNK.findall(m.group(4)))
        layer = int(re.search(rb"z=(\d+)", m.group(2)).group(1))
        placed = m.group(1) is not None  # at a cell, not the whole screen at the corner
        green = False
        if placed:
            rgb = kitty_rgb(m.group(2), payload)
            green = any(rgb[i:i + 3] == GREEN for i in range(0, len(rgb), 3))
        found.append((m.start(), m.end(), green if placed else None, layer))
    return found


PROTOCOLS = {
    "sixel": (xterm_answers, sixel_stream.ENTER_GRAPHICS, sixel_stream.LEAVE_GRAPHICS,
              sixel_images, (25, 80)),
    "kitty": (lambda _n: kitty_stream.ANSWERS, kitty_stream.ENTER_GRAPHICS,
              kitty_stream.LEAVE_GRAPHICS, kitty_images, (kitty_stream.ROWS, kitty_stream.COLS)),
}


def one_run(binary, protocol):
    answers, enter, leave, find_images, (rows, cols) = PROTOCOLS[protocol]
    term = TerminalProgram([binary], program_env(None), rows=rows, cols=cols)
    if protocol == "kitty":
        term.screen.graphics = lambda *_: None
    responder = Responder(term, answers)
    try:
        dialogue.answer_all(term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
        quiet(term, 0.6)
        term.type(" ")
        time.sleep(0.5)
        quiet(term, 1.0)
        term.type(" ")
        term.wait_exit(10.0)
        stream = bytes(term.output)
        splash_start = stream.index(enter)
        splash_end = stream.index(leave, splash_start)
        splash_images = find_images(stream, splash_start, splash_end)
        plot_start = stream.index(enter, splash_start + 1)
        plot_images = find_images(stream, plot_start, len(stream))
        strokes = [(at, end, green) for at, end, green, _layer in plot_images
                   if green is not None]
        first = next(at for at, _end, green in strokes if green)
        last_start, last_end = strokes[-1][0], strokes[-1][1]
        graphics = stream[splash_start:stream.rindex(leave)]
        # The updates themselves, the floor of what the curves cost: the images of the top
        # layer (for sixel, every image).
        top = max(layer for _at, _end, _green, layer in plot_images)
        update_bytes = sum(end - at for at, end, _green, layer in plot_images
                           if layer == top and first <= at < last_end)
        return {
            "bytes in all": len(stream),
            "bytes of graphics": len(graphics),
            "images": len(splash_images) + len(plot_images),
            "splash s": arrival(term, splash_images[-1][0]) - arrival(term, splash_images[0][0]),
            "curve phase s": arrival(term, last_start) - arrival(term, first),
            "curve phase bytes": last_end - first,
            "curve update bytes": update_bytes,
            "curve bytes/updates": (last_end - first) / update_bytes,
        }
    finally:
        responder.stop()
        term.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--protocol", choices=("sixel", "kitty", "both"), default="both")
    options = parser.parse_args()
    protocols = ("sixel", "kitty") if options.protocol == "both" else (options.protocol,)
    for protocol in protocols:
        runs = [one_run(options.binary, protocol) for _ in range(options.runs)]
        print(f"== {protocol}")
        for name in runs[0]:
            values = [r[name] for r in runs]
            shown = ", ".join(f"{v:.3f}" if isinstance(v, float) else str(v) for v in values)
            print(f"{name:20} median {statistics.median(values):.3f}   runs: {shown}")
    print(f"{'curve phase goal s':20} {CURVE_GOAL:.3f}; goals: sixel curve phase 50000 bytes, "
          f"sixel run 115000 bytes, kitty run 200000 bytes, kitty curve bytes/updates 1.5")


if __name__ == "__main__":
    main()
