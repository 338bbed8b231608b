#!/usr/bin/python3
"""Times of a typical dampplot run as a user sees them, measured from outside: the binary on a
pseudo-terminal and a private X server, as in the end-to-end cases.

    measure.py --binary build/driver/dampplot --reference-tool build/tools/dampplot-png [--runs 3]

Per run: last Enter to splash window visible; the sweep (its pace between the first and the last
shot of a partial curtain, over all 640 columns; and first shot of the curtain to first shot of
it across the whole screen); splash visible to key prompt shown; first stroke
to last; final key to process exit; VmHWM of the process, read just before the final key.
Screenshots are taken as fast as xwd allows, so times from shots are good to about one shot
interval (printed); window visibility is polled every 20 ms.
"""

import argparse
import os
import select
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import dialogue  # noqa: E402  (the harness the suites share)
from plot_progress import STROKES_PER_CURVE, PlotProgress, first_to_last_stroke  # noqa: E402
from session import PLOT_TITLE, PROMPT_AREA, SPLASH_TITLE, References, WIDTH  # noqa: E402
from terminal import TerminalProgram  # noqa: E402
from xserver import XServer, program_env  # noqa: E402


def vm_hwm_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def shoot(x, window):
    """(time in the middle of the shot, the 640x480 screen, the shot interval)."""
    before = time.monotonic()
    image = x.screenshot(window)
    after = time.monotonic()
    return (before + after) / 2, image.sampled(image.width // WIDTH), after - before


def one_run(options, refs):
    figures = {}
    with XServer() as x:
        with TerminalProgram([options.binary], program_env(x)) as term:
            keys = [dialogue.plain_keys(v) for v in dialogue.TYPICAL]
            for index, k in enumerate(keys[:-1]):
                dialogue.answer(term, index, k)
            term.wait_line(dialogue.PROMPT_ROWS[5], dialogue.PROMPTS[5])
            term.type(dialogue.TYPICAL[5])
            term.wait_line(dialogue.PROMPT_ROWS[5] + 1, dialogue.TYPICAL[5])
            enter = time.monotonic()
            term.type(dialogue.ENTER)
            splash = x.wait_window(SPLASH_TITLE, 10.0)
            figures["last Enter to splash visible"] = time.monotonic() - enter
            visible = time.monotonic()

            # The sweep: how far the white curtain has come along the top row. Its duration is
            # the pace between the first and the last shot of a partial curtain, over all 640
            # columns.
            white = refs.get("splash").palette[15]
            partial = []
            intervals = []
            deadline = time.monotonic() + 10.0
            while True:
                taken, screen, interval = shoot(x, splash)
                intervals.append(interval)
                columns = len(screen.mask(white).columns()) if screen.pixel(0, 0) == white else 0
                if columns == WIDTH:
                    break
                if columns > 0:
                    partial.append((taken, columns))
                if time.monotonic() > deadline:
                    raise RuntimeError("the sweep did not finish")
            (t0, c0), (t1, c1) = partial[0], partial[-1]
            figures["sweep (640 columns at the pace shot)"] = (t1 - t0) / (c1 - c0) * WIDTH
            figures["sweep: first to last shot of the curtain"] = taken - t0
            while screen.region(*PROMPT_AREA) != refs.get("splash").region(*PROMPT_AREA):
                taken, screen, interval = shoot(x, splash)
                if time.monotonic() > deadline:
                    raise RuntimeError("no key prompt")
            figures["splash visible to key prompt shown"] = taken - visible

            x.key("space")
            plot = x.wait_window(PLOT_TITLE, 10.0)
            progress = PlotProgress(refs.get("plot"))
            samples = []
            deadline = time.monotonic() + 20.0
            while not samples or samples[-1][1] < 3 * STROKES_PER_CURVE:
                taken, screen, interval = shoot(x, plot)
                intervals.append(interval)
                samples.append((taken, progress.strokes_done(screen)[0]))
                if time.monotonic() > deadline:
                    raise RuntimeError("the curves did not finish")
            figures["first stroke to last"] = first_to_last_stroke(samples)[0]

            figures["VmHWM (MiB)"] = vm_hwm_kib(term.pid) / 1024
            pidfd = os.pidfd_open(term.pid)
            try:
                pressed = time.monotonic()
                x.key("space")
                if not select.select([pidfd], [], [], 10.0)[0]:
                    raise RuntimeError("the program did not end after the final key")
                figures["final key to process exit"] = time.monotonic() - pressed
            finally:
                os.close(pidfd)
            status = term.wait_exit(5.0)
            if status != 0:
                raise RuntimeError(f"status {status}")
            figures["shot interval (median)"] = statistics.median(intervals)
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--reference-tool", required=True)
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        refs = References(options.reference_tool, work, dialogue.TYPICAL)
        runs = []
        for n in range(options.runs):
            runs.append(one_run(options, refs))
            print(f"run {n + 1}: " + "; ".join(f"{k} {v:.3f}" for k, v in runs[-1].items()),
                  flush=True)
    print()
    for key in runs[0]:
        values = [r[key] for r in runs]
        unit = "" if "MiB" in key else " s"
        print(f"{key:45s} median {statistics.median(values):8.3f}{unit}   "
              f"min {min(values):8.3f}   max {max(values):8.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
