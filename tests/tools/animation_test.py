#!/usr/bin/python3
"""dampplot-png --animation read by an independent reader, Pillow's APNG support (Debian's
python3-pil, for Debian's own interpreter): the frames are what the window shows, at its times.

animation_test.py TOOL
"""

import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops

TOOL = None
TYPICAL = ["--start=0", "--end=10", "-A", "2", "-a", "0.5", "-b", "0", "-c", "3"]
# The curves' pauses: 3 curves of 199 strokes, 14 ms before each.
CURVES_SECONDS = 3 * 199 * 0.014
KEY_PRESS_SECONDS = 1.0  # how long a screen that waits for a key is held
# Viewers show a frame of 10 ms or less for 100 ms.
SHORTEST_FRAME_MS = 11
CURVE_COLOURS = {(0x55, 0xFF, 0x55), (0xAA, 0x00, 0x00), (0xFF, 0xFF, 0x55)}
BLUE = (0x00, 0x00, 0xAA)


def run(args):
    return subprocess.run([TOOL, *args], capture_output=True, timeout=60)


def picture(args, folder, name):
    """A still picture of the tool, as RGB."""
    path = os.path.join(folder, name)
    done = run([*args, "-o", path])
    assert done.returncode == 0, done.stderr
    with Image.open(path) as image:
        return image.convert("RGB")


class Show:
    """The frames of an animated picture as Pillow composes them, with their durations (ms):
    frame 0 is the still picture of viewers without animation."""

    def __init__(self, path):
        with Image.open(path) as image:
            self.is_animated = image.is_animated
            self.plays = image.info.get("loop")
            self.frames, self.durations = [], []
            for index in range(image.n_frames):
                image.seek(index)
                self.frames.append(image.convert("RGB"))
                self.durations.append(image.info.get("duration"))

    def frames_like(self, expected):
        return [i for i, frame in enumerate(self.frames) if same(frame, expected)]

    def first_with_curves(self, after):
        return next((i for i in range(after + 1, len(self.frames))
                     if curve_pixels(self.frames[i])), None)


def same(a, b):
    return a.size == b.size and ImageChops.difference(a, b).getbbox() is None


def curve_pixels(frame):
    """The curves' colours inside the plot's frame (the splash's prompt is red too)."""
    inside = frame.crop((141 * frame.width // 640, 21 * frame.height // 480,
                         600 * frame.width // 640, 420 * frame.height // 480))
    return {colour for _, colour in inside.getcolors(1 << 24)} & CURVE_COLOURS


class TheShow(unittest.TestCase):
    def test_the_frames_are_the_splash_then_the_plot_at_the_windows_times(self):
        for scale in (1, 2):
            with self.subTest(scale=scale), tempfile.TemporaryDirectory() as folder:
                scaled = [f"--scale={scale}"]
                splash = picture(["--splash", *scaled], folder, "splash.png")
                plot = picture([*TYPICAL, *scaled], folder, "plot.png")
                path = os.path.join(folder, "show.png")
                done = run([*TYPICAL, *scaled, "--animation", "-o", path])
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                show = Show(path)

                self.assertTrue(show.is_animated)
                self.assertEqual(show.plays, 1, "played once")
                self.assertTrue(same(show.frames[0], splash),
                                "a viewer without animation shows the finished splash")
                held = [i for i in show.frames_like(splash) if i > 0]
                self.assertEqual(len(held), 1, "the animation shows the finished splash once")
                self.assertAlmostEqual(show.durations[held[0]] / 1000, KEY_PRESS_SECONDS,
                                       delta=0.05, msg="held as for a key press")
                self.assertTrue(same(show.frames[-1], plot), "it ends on the finished plot")
                self.assertAlmostEqual(show.durations[-1] / 1000, KEY_PRESS_SECONDS, delta=0.05)

                # The curves appear from the moment the plot screen stands finished (the frame
                # before the first stroke) to the last stroke (the last frame).
                first = show.first_with_curves(after=held[0])
                self.assertIsNotNone(first)
                self.assertEqual(curve_pixels(show.frames[first - 1]), set())
                drawing = sum(show.durations[first - 1:-1]) / 1000
                self.assertAlmostEqual(drawing, CURVES_SECONDS, delta=0.01 * CURVES_SECONDS)
                self.assertGreaterEqual(min(show.durations[1:]), SHORTEST_FRAME_MS,
                                        "no frame so short that viewers stretch it")

    def test_a_run_time_error_ends_the_show_where_the_window_stops(self):
        # (what, the six values, the screen's last state: the plot's frame drawn, curves drawn)
        cases = [
            ("f1 and f2 all 0: the plot screen stops after the border and the vertical axis",
             ["--start=0", "--end=10", "-A", "0", "-a", "0.5", "-b", "0", "-c", "3"], False),
            ("an empty interval: the curves stop before their first stroke",
             ["--start=1", "--end=1", "-A", "2", "-a", "0.5", "-b", "0", "-c", "3"], True),
        ]
        for what, values, framed in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                still = run([*values, "-o", os.path.join(folder, "plot.png")])
                self.assertNotEqual(still.returncode, 0)
                path = os.path.join(folder, "show.png")
                done = run([*values, "--animation", "-o", path])
                self.assertEqual((done.returncode, done.stderr), (still.returncode, still.stderr),
                                 "the status and the reason of the still picture")
                show = Show(path)
                splash = picture(["--splash"], folder, "splash.png")
                self.assertTrue(show.frames_like(splash)[1:], "the splash was shown")
                last = show.frames[-1]
                self.assertEqual(last.getpixel((0, 0)), BLUE, "the border is drawn")
                self.assertEqual(last.getpixel((139, 19)) == BLUE, framed, "the plot's frame")
                self.assertEqual(curve_pixels(last), set())
                self.assertAlmostEqual(show.durations[-1] / 1000, KEY_PRESS_SECONDS, delta=0.05)

    def test_a_run_that_fails_before_any_screen_writes_nothing(self):
        values = ["--start=0", "--end=10", "-A", "2", "-a", "-100", "-b", "0", "-c", "3"]
        with tempfile.TemporaryDirectory() as folder:
            still = run([*values, "-o", os.path.join(folder, "plot.png")])
            done = run([*values, "--animation", "-o", os.path.join(folder, "show.png")])
            self.assertEqual(done.returncode, 205)
            self.assertEqual((done.returncode, done.stderr), (still.returncode, still.stderr))
            self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
