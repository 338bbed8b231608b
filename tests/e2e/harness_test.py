#!/usr/bin/python3
"""The harness on its own: the terminal model, the picture formats and the X helpers that both
suites share, and this suite's shell wrapper check of the terminal and stroke timing, each shown
able to fail where it must."""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import png

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
import images  # noqa: E402  (the harness the suites share)
import session  # noqa: E402
import weston  # noqa: E402
import xserver  # noqa: E402
from plot_progress import first_to_last_stroke  # noqa: E402
from processes import kill_group  # noqa: E402
from terminal import ScreenModel, TerminalProgram  # noqa: E402


class ScreenModelTest(unittest.TestCase):
    CASES = [
        # (bytes written, the rows expected (from row 1), cursor (row, column) from 0)
        (b"ab\r\ncd", ["ab", "cd"], (1, 2)),
        (b"ab\ncd", ["ab", "  cd"], (1, 4)),  # LF alone keeps the column
        (b"abc\b\bX", ["aXc"], (0, 2)),
        (b"abc\b \b", ["ab"], (0, 2)),  # how a line editor rubs out a character
        (b"\b\bx", ["x"], (0, 1)),  # BS stops at the left edge
        (b"old\x1b[2J\x1b[Hnew", ["new"], (0, 3)),
        (b"old\x1b[H\x1b[Jn", ["n"], (0, 1)),
        (b"abcdef\x1b[1;3H\x1b[K", ["ab"], (0, 2)),
        (b"\x1b[3;5Hx\x1b[?25l", ["", "", "    x"], (2, 5)),
        (b"x" * 80, ["x" * 80], (0, 79)),  # the last column leaves the cursor there
        (b"x" * 80 + b"y", ["x" * 80, "y"], (1, 1)),  # and the next character wraps
        (b"x" * 80 + b"\r\n", ["x" * 80], (1, 0)),  # a line end after it does not wrap twice
        (b"\x1b[31mred\x1b[0m", ["red"], (0, 3)),
        # A sixel image is no text; the alternate screen keeps the main one as it was.
        (b"a\x1bP0;1;0q\"1;1;6;6#0;2;0;0;0#0!6~-\x1b\\b", ["ab"], (0, 2)),
        (b"text\x1b[?1049h\x1b[2Jpic\x1b[?1049lX", ["textX"], (0, 5)),
        (b"text\x1b[?1049hpic", ["    pic", ""], (0, 7)),  # blank, the cursor kept
    ]

    def test_sequences(self):
        for data, rows, cursor in self.CASES:
            with self.subTest(data=data):
                screen = ScreenModel()
                screen.feed(data)
                self.assertEqual(screen.lines()[: len(rows)], rows)
                self.assertEqual(screen.lines()[len(rows):], [""] * (25 - len(rows)))
                self.assertEqual(screen.cursor(), cursor)
                self.assertEqual(screen.unknown, [])

    def test_questions_to_the_terminal_are_no_text(self):
        model = ScreenModel()
        model.feed(b"a\x1b[14t\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[cb")
        self.assertEqual((model.lines()[0], model.questions, model.unknown),
                         ("ab", ["CSI 14t", "CSI 16t", "APC Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA",
                                 "CSI c"], []))

    def test_image_commands_go_to_the_graphics_handler_with_the_cursor(self):
        model = ScreenModel()
        seen = []
        model.graphics = lambda text, row, col: seen.append((text, row, col))
        model.feed(b"\x1b[3;5Hx\x1b_Ga=T,f=100,m=1;QUJD\x1b")
        model.feed(b"\\\x1b_Gm=0,q=2;RA==\x1b\\y\x1b\\")
        self.assertEqual(seen, [("Ga=T,f=100,m=1;QUJD", 2, 5), ("Gm=0,q=2;RA==", 2, 5)])
        self.assertEqual((model.lines()[2], model.unknown), ("    xy", []))

    def test_cursor_visibility_and_alternate_screen(self):
        model = ScreenModel()
        model.feed(b"\x1b[?1049h\x1b[?25l")
        self.assertEqual((model.alternate, model.cursor_visible), (True, False))
        model.feed(b"\x1b[?25h\x1b[?1049l")
        self.assertEqual((model.alternate, model.cursor_visible), (False, True))
        self.assertEqual(model.unknown, [])

    def test_scrolls_at_the_bottom(self):
        screen = ScreenModel()
        screen.feed(b"".join(b"line %d\r\n" % i for i in range(1, 27)))
        self.assertEqual(screen.lines()[0], "line 3")
        self.assertEqual(screen.lines()[23], "line 26")
        self.assertEqual(screen.cursor(), (24, 0))

    def test_sequences_split_across_reads(self):
        screen = ScreenModel()
        for byte in b"ab\x1b[2J\x1b[1;2Hc\xc3\xa9":
            screen.feed(bytes([byte]))
        self.assertEqual(screen.lines()[0], " c\u00e9")

    def test_keeps_what_it_does_not_understand(self):
        screen = ScreenModel()
        screen.feed(b"\x1b[5ia\x01")
        self.assertEqual(screen.unknown, ["CSI 5i", "'\\x01'"])
        self.assertIn("uninterpreted", screen.dump())


class PictureTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_indexed_png_read_through_its_palette(self):
        palette = [(0, 0, 0), (0, 0, 170), (170, 0, 0), (255, 255, 85)] + [(9, 9, 9)] * 12
        indices = [[(x * 7 + y * 3) % 16 for x in range(13)] for y in range(5)]
        for depth in (4, 8):
            with self.subTest(depth=depth):
                with open(self.path("i.png"), "wb") as f:
                    png.Writer(13, 5, palette=palette, bitdepth=depth).write(f, indices)
                image = images.read_png(self.path("i.png"))
                self.assertEqual((image.width, image.height), (13, 5))
                for y in range(5):
                    for x in range(13):
                        self.assertEqual(image.pixel(x, y), palette[indices[y][x]])
                self.assertEqual(image.palette[3], (255, 255, 85))

    def test_rgb_png_round_trip(self):
        rgb = bytes((i * 37) % 256 for i in range(7 * 3 * 3))
        images.write_png(images.Image(7, 3, rgb), self.path("c.png"))
        self.assertEqual(images.read_png(self.path("c.png")).rgb, rgb)

    def test_masks_and_differences(self):
        red, black = (170, 0, 0), (0, 0, 0)
        a = images.Image(4, 2, bytes(black * 3 + red + red + black * 3))
        b = images.Image(4, 2, bytes(black * 8))
        self.assertEqual(a.mask(red).count(), 2)
        self.assertEqual(a.mask(red).columns(), [0, 3])
        self.assertEqual(a.mask(red).first(), [(3, 0), (0, 1)])
        box = images.PixelMask.rectangle(4, 2, 1, 0, 3, 0)
        self.assertEqual((a.mask(red) & box).first(), [(3, 0)])
        self.assertEqual((a.mask(red) - box).first(), [(0, 1)])
        count, first, bounds = images.differences(a, b)
        self.assertEqual((count, bounds), (2, (0, 0, 3, 1)))
        self.assertEqual(first[0], (3, 0, red, black))
        self.assertEqual(a.region(3, 0, 3, 1), bytes(red + black))

    def test_mismatch_report(self):
        """Both pictures written beside the report, which names them and the pixels."""
        red, black = (170, 0, 0), (0, 0, 0)
        shown = images.Image(4, 2, bytes(black * 3 + red + red + black * 3))
        expected = images.Image(4, 2, bytes(black * 8))
        report = images.mismatch_report(shown, expected, self.path(""), "plot")
        self.assertEqual(report.splitlines(), [
            f"2 pixels differ within (0, 0, 3, 1); first (x, y, shown, expected): "
            f"[(3, 0, {red}, {black}), (0, 1, {red}, {black})]",
            f"  shown: {self.path('plot-shown.png')}",
            f"  expected: {self.path('plot-expected.png')}"])
        self.assertEqual(images.read_png(self.path("plot-shown.png")), shown)
        self.assertEqual(images.read_png(self.path("plot-expected.png")), expected)

    def test_xwd_dump_of_a_true_colour_window(self):
        width, height = 3, 2
        pixels = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)], [(1, 2, 3), (4, 5, 6), (7, 8, 9)]]
        name = b"win\0"
        header = struct.pack(">25I", 100 + len(name), 7, 2, 24, width, height, 0, 0, 32, 0, 32,
                             32, 16, 4, 0xFF0000, 0xFF00, 0xFF, 8, 256, 1, width, height, 0, 0,
                             0)
        colour = struct.pack(">IHHHBx", 0, 0, 0, 0, 0)
        body = b"".join(
            b"".join(bytes((b, g, r, 0)) for r, g, b in row) + b"\xee" * 4 for row in pixels)
        image = xserver.parse_xwd(header + name + colour + body)
        self.assertEqual((image.width, image.height), (width, height))
        for y in range(height):
            for x in range(width):
                self.assertEqual(image.pixel(x, y), pixels[y][x])

    def test_xwd_dump_of_a_16_bit_window(self):
        # 5-6-5 pixels, both byte orders: each channel comes out in its top bits, as
        # Image.reduced gives a picture the display cannot show exactly.
        colours = [(0xAA, 0x55, 0xFF), (0xFF, 0xFF, 0xFF), (0x00, 0xAA, 0x55), (0, 0, 0)]
        reference = images.Image(2, 2, bytes(sum(colours, ())))
        name = b"win\0"
        for byte_order in (0, 1):
            header = struct.pack(">25I", 100 + len(name), 7, 2, 16, 2, 2, 0, byte_order, 32, 0,
                                 32, 16, 6, 4, 0xF800, 0x07E0, 0x001F, 6, 64, 0, 2, 2, 0, 0, 0)
            order = "little" if byte_order == 0 else "big"
            packed = [((r >> 3) << 11 | (g >> 2) << 5 | b >> 3).to_bytes(2, order)
                      for r, g, b in colours]
            body = packed[0] + packed[1] + b"\xee\xee" + packed[2] + packed[3] + b"\xee\xee"
            image = xserver.parse_xwd(header + name + body)
            self.assertEqual(image, reference.reduced((5, 6, 5)), f"byte order {byte_order}")
            self.assertEqual(image.pixel(0, 0), (0xA8, 0x54, 0xF8))

    def test_a_picture_found_within_a_screen(self):
        rgb = bytes((x * 7 + y * 13) % 251 for y in range(6) for x in range(8) for _ in range(3))
        screen = images.Image(8, 6, rgb)
        picture = images.Image(3, 2, screen.region(4, 3, 6, 4))
        self.assertEqual(weston.find_picture(screen, picture), (4, 3))
        elsewhere = images.Image(3, 2, bytes(b ^ 1 for b in picture.rgb))
        self.assertIsNone(weston.find_picture(screen, elsewhere))


class StrokeTimingTest(unittest.TestCase):
    def test_first_shot_moved_back_by_its_strokes(self):
        # 10 ms a stroke; the earliest shot already shows 3 strokes.
        samples = [(1.0, 3), (2.0, 103), (6.94, 597)]
        duration, first, pace = first_to_last_stroke(samples)
        self.assertAlmostEqual(pace, 0.01)
        self.assertAlmostEqual(duration, 5.96)
        self.assertEqual(first, 3)

    def test_shots_that_miss_the_end_are_refused(self):
        with self.assertRaises(AssertionError):
            first_to_last_stroke([(1.0, 3), (2.0, 400)])


class ShellWrapperTest(unittest.TestCase):
    """The check that the terminal is usable after a run, on stand-ins for the program."""

    def run_wrapped(self, script, status):
        with tempfile.NamedTemporaryFile("w", suffix=".sh", delete=False) as f:
            f.write("#!/bin/sh\n" + script)
        os.chmod(f.name, 0o755)
        try:
            with TerminalProgram(["sh", "-c", session.WRAPPER, f.name], dict(os.environ)) as t:
                session.expect_end(t, status, 1)
        finally:
            os.unlink(f.name)

    def test_program_that_restores_the_terminal(self):
        self.run_wrapped("saved=$(stty -g); stty raw -echo; stty \"$saved\"; exit 3", 3)

    def test_program_that_leaves_the_terminal_raw(self):
        with self.assertRaisesRegex(AssertionError, "terminal settings not restored"):
            self.run_wrapped("stty raw -echo; exit 0", 0)

    def test_status_is_checked(self):
        with self.assertRaisesRegex(AssertionError, "ended with status 2, expected 1"):
            self.run_wrapped("exit 2", 1)


@unittest.skipUnless(os.path.exists("/usr/bin/xlogo"), "x11-apps not installed")
class XServerTest(unittest.TestCase):
    TITLE = "t(e)st: f(x)=A*exp(-a*x+b)*sin(c*x) - splash"
    close_tool = None  # the x_close_window binary, from the command line

    def test_window_found_by_exact_title_and_closed_like_a_window_manager_does(self):
        with xserver.XServer(close_tool=self.close_tool) as x:
            app = subprocess.Popen(["xlogo", "-title", self.TITLE, "-geometry", "64x48+0+0"],
                                   env=x.env(), stdin=subprocess.DEVNULL, start_new_session=True)
            try:
                window = x.wait_window(self.TITLE, 10.0)
                self.assertEqual(x.visible_windows(self.TITLE[:-1]), [])
                self.assertEqual(x.visible_windows("X" + self.TITLE), [])
                shot = x.screenshot(window)
                self.assertEqual((shot.width, shot.height), (64, 48))
                x.close_window(window)
                self.assertEqual(app.wait(10.0), 0)
                x.wait_no_window(self.TITLE, 5.0)
            finally:
                kill_group(app)
            server = x.proc
        self.assertIsNotNone(server.poll())


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--close-window", required=True, help="the x_close_window binary")
    XServerTest.close_tool = parser.parse_args().close_window
    unittest.main(argv=[sys.argv[0], "-v"])
