#!/usr/bin/env python3
"""The typical run with its graphics on the terminal, measured from outside: dampplot on a
pseudo-terminal without an X display that answers its questions as Debian's xterm does in
VT340 mode. Per run: the bytes written to the terminal in all and from entering graphics mode
for the splash to leaving it after the plot, the images sent, the splash from its cleared
screen to its key prompt (the sweep, goal about 1 s), and the curve phase: from the
image of the first stroke of the green curve to the image of the last stroke of the yellow one,
as the terminal receives them (goal 596 pauses of 14 ms, 8.344 s; the first pause comes before
the first stroke).

    /usr/bin/python3 bench/terminal_graphics_run.py --binary build/driver/dampplot [--runs 3]

(Debian's python3, which has the python3-png module the test harness reads pictures with.)
"""

import argparse
import os
import re
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "harness"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "sixel"))
import dialogue  # noqa: E402  (the test harness)
import sixel_stream  # noqa: E402
from sixel_cases import Responder, xterm_answers  # noqa: E402
from terminal import TerminalProgram  # noqa: E402
from xserver import program_env  # noqa: E402

IMAGE = re.compile(rb"\x1bP0;1;0q\"1;1;(\d+);(\d+)((?:#\d+;2;\d+;\d+;\d+)*)", re.S)
PLOT_AREA_BOTTOM = 420  # the curves stay above the legend
CURVE_GOAL = 596 * 0.014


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


def one_run(binary):
    term = TerminalProgram([binary], program_env(None))
    responder = Responder(term, xterm_answers)
    try:
        dialogue.answer_all(term, [dialogue.plain_keys(v) for v in dialogue.TYPICAL])
        quiet(term, 0.6)
        term.type(" ")
        time.sleep(0.5)
        quiet(term, 1.0)
        term.type(" ")
        term.wait_exit(10.0)
        stream = bytes(term.output)
        splash_start = stream.index(sixel_stream.ENTER_GRAPHICS)
        splash_end = stream.index(sixel_stream.LEAVE_GRAPHICS, splash_start)
        splash_images = [m.start() for m in IMAGE.finditer(stream, splash_start, splash_end)]
        plot_start = stream.index(sixel_stream.ENTER_GRAPHICS,
                                  stream.index(sixel_stream.ENTER_GRAPHICS) + 1)
        strokes = []
        for m in IMAGE.finditer(stream, plot_start):
            colours = re.findall(rb"#(\d+);", m.group(3))
            if int(m.group(2)) <= PLOT_AREA_BOTTOM + 6 and colours:
                strokes.append((m.start(), colours))
        first = next(at for at, colours in strokes if b"10" in colours)
        last = strokes[-1][0]
        graphics = stream[stream.index(sixel_stream.ENTER_GRAPHICS):
                          stream.rindex(sixel_stream.LEAVE_GRAPHICS)]
        return {
            "bytes in all": len(stream),
            "bytes of graphics": len(graphics),
            "images": len(sixel_stream.images(stream)),
            "splash s": arrival(term, splash_images[-1]) - arrival(term, splash_images[0]),
            "curve phase s": arrival(term, last) - arrival(term, first),
        }
    finally:
        responder.stop()
        term.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    runs = [one_run(options.binary) for _ in range(options.runs)]
    for name in runs[0]:
        values = [r[name] for r in runs]
        shown = ", ".join(f"{v:.3f}" if isinstance(v, float) else str(v) for v in values)
        print(f"{name:20} median {statistics.median(values):.3f}   runs: {shown}")
    print(f"{'curve phase goal s':20} {CURVE_GOAL:.3f}; bytes goal under 2000000")


if __name__ == "__main__":
    main()
