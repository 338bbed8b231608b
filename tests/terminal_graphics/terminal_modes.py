#!/usr/bin/env python3
"""Asks the terminal on standard input and output whether the text cursor is shown, whether
the alternate screen is on and whether it reports the pointer (any-event tracking, the SGR form,
pixels) (DECRQM), and writes one line with the answers and the exit status given to the file
given:

    terminal_modes.py REPORT STATUS
        ->  "status=0 cursor=shown alternate=off any-event=off sgr=off pixels=off"
"""

import os
import re
import select
import sys
import termios
import time
import tty

ANSWER = re.compile(rb"\x1b\[\?(\d+);(\d)\$y")
ON_OFF = {b"1": "on", b"2": "off"}
MODES = {b"25": ("cursor", {b"1": "shown", b"2": "hidden"}),
         b"1049": ("alternate", ON_OFF),
         b"1003": ("any-event", ON_OFF),
         b"1006": ("sgr", ON_OFF),
         b"1016": ("pixels", ON_OFF)}


def main():
    report, status = sys.argv[1], sys.argv[2]
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    try:
        os.write(1, b"".join(b"\x1b[?" + mode + b"$p" for mode in MODES))
        data, deadline = b"", time.monotonic() + 2.0
        while len(ANSWER.findall(data)) < len(MODES) and time.monotonic() < deadline:
            if select.select([0], [], [], 0.05)[0]:
                data += os.read(0, 256)
    finally:
        termios.tcsetattr(0, termios.TCSANOW, saved)
    words = [f"status={status}"]
    for mode, value in ANSWER.findall(data):
        name, values = MODES.get(mode, (mode.decode(), {}))
        words.append(f"{name}={values.get(value, value.decode())}")
    with open(report + ".part", "w") as f:
        f.write(" ".join(words) + "\n")
    os.rename(report + ".part", report)


if __name__ == "__main__":
    main()
