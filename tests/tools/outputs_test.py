#!/usr/bin/env python3
"""dampplot-png's outputs as other programs read them: the table with Python's csv module, the
'#' lines skipped as gnuplot and pandas skip them; the PNG's text chunks, chunk by chunk.

outputs_test.py TOOL
"""

import csv
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

TOOL = None
TYPICAL = ["--start=0", "--end=10", "-A", "2", "-a", "0.5", "-b", "0", "-c", "3"]
PARAMETERS = ["start", "end", "A", "a", "b", "c"]


def run(args):
    return subprocess.run([TOOL, *args], capture_output=True, timeout=60)


def table(args):
    done = run([*args, "--table"])
    assert done.returncode == 0, done.stderr
    return done.stdout.decode("ascii").splitlines()


def text_chunks(png):
    """The tEXt chunks of a PNG file, in order, each chunk's CRC checked."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "a PNG signature"
    position, texts, seen_image = 8, [], False
    while position < len(png):
        length, kind = struct.unpack(">I4s", png[position:position + 8])
        body = png[position + 8:position + 8 + length]
        (crc,) = struct.unpack(">I", png[position + 8 + length:position + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"CRC of {kind}"
        if kind == b"tEXt":
            assert not seen_image, "text chunks come before the image data"
            keyword, _, text = body.partition(b"\0")
            texts.append((keyword.decode("latin-1"), text.decode("latin-1")))
        seen_image |= kind == b"IDAT"
        position += 12 + length
    return texts


class Table(unittest.TestCase):
    def test_a_csv_reader_finds_the_header_and_200_rows_of_4_numbers(self):
        lines = table(TYPICAL)
        comments = [line for line in lines if line.startswith("#")]
        self.assertEqual(lines[:len(comments)], comments, "the comment lines come first")
        rows = list(csv.reader((line for line in lines if not line.startswith("#")),
                               delimiter="\t"))
        self.assertEqual(rows[0], ["x", "f1", "f2", "f3"])
        self.assertEqual(len(rows), 1 + 200)
        self.assertEqual({len(row) for row in rows}, {4})
        samples = [[float(field) for field in row] for row in rows[1:]]
        self.assertEqual(samples[0][0], 0.0)
        self.assertAlmostEqual(samples[-1][0], 10.0, places=6)
        self.assertEqual(samples[0][3], 0.0, "the integral starts at 0")

        named = dict(line[2:].split("\t") for line in comments[1:])
        self.assertEqual(list(named), PARAMETERS + ["YMin", "YMax"])
        self.assertEqual([float(named[p]) for p in PARAMETERS], [0, 10, 2, 0.5, 0, 3])
        for name, value in named.items():
            self.assertEqual(len(value), 17, f"{name}: the labels' 17-character form")
        # The range is that of the three tables, written as the rows write their values.
        fields = [field for row in rows[1:] for field in row[1:]]
        self.assertEqual(named["YMin"], min(fields, key=float))
        self.assertEqual(named["YMax"], max(fields, key=float))
        self.assertTrue(comments[0].startswith("# dampplot-png "), comments[0])

    def test_the_values_are_those_given(self):
        lines = table(["--start=-1", "--end", "1", "-A-2", "-a", "-0.5", "-b", "1e-1", "-c", "3"])
        named = dict(line[2:].split("\t") for line in lines if line.startswith("# ") and
                     "\t" in line)
        self.assertEqual(named["start"], "-1.0000000000E+00")
        self.assertEqual(named["A"], "-2.0000000000E+00")
        self.assertEqual(named["a"], "-5.0000000000E-01")
        self.assertEqual(named["b"], " 1.0000000000E-01")


class PictureTexts(unittest.TestCase):
    def picture(self, args):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "picture.png")
            done = run([*args, "-o", path])
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(path, "rb") as picture:
                return picture.read()

    def test_the_plot_names_the_program_and_carries_the_six_values(self):
        texts = text_chunks(self.picture(TYPICAL))
        version = run(["--version"]).stdout.decode().splitlines()[0]
        self.assertEqual(texts[0], ("Software", version))
        # The plot window's title, with the run's values.
        self.assertEqual(texts[1], ("Title", "dampplot: 2*exp(-0.5*x+0)*sin(3*x), x from 0 to 10"))
        named = dict(line[2:].split("\t") for line in table(TYPICAL)[1:7])
        self.assertEqual(texts[2:], [(p, named[p]) for p in PARAMETERS])

    def test_the_splash_needs_no_values_and_carries_none(self):
        texts = text_chunks(self.picture(["--splash"]))
        self.assertEqual([keyword for keyword, _ in texts], ["Software", "Title"])
        self.assertIn("splash", texts[1][1])
        # Values given anyway change nothing in the picture.
        self.assertEqual(self.picture(["--splash"]), self.picture(["--splash", *TYPICAL]))


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main(verbosity=2)
