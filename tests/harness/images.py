"""RGB pictures: read from PNG files (indexed or true colour), written to PNG for failure
reports, compared pixel by pixel."""

import os

import png

# The standard 16-colour palette, by the numbers the program draws with.
BLACK, BLUE, RED, LIGHT_GREY, LIGHT_GREEN, YELLOW, WHITE = 0, 1, 4, 7, 10, 14, 15


class Image:
    def __init__(self, width, height, rgb, palette=None):
        if len(rgb) != width * height * 3:
            raise ValueError("pixel data does not match the size")
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 a pixel, rows top to bottom
        self.palette = palette  # the RGB colours by index, when read from an indexed PNG

    def mask(self, colour):
        """A PixelMask of the pixels of RGB `colour`."""
        result = None
        for channel, value in enumerate(colour):
            table = bytes(1 if v == value else 0 for v in range(256))
            bits = int.from_bytes(self.rgb[channel::3].translate(table), "big")
            result = bits if result is None else result & bits
        return PixelMask(self.width, self.height, result)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i: i + 3])

    def region(self, x0, y0, x1, y1):
        """The RGB bytes of the rectangle x0..x1, y0..y1 (inclusive), row after row."""
        w = self.width
        return b"".join(self.rgb[(y * w + x0) * 3: (y * w + x1 + 1) * 3] for y in range(y0, y1 + 1))

    def scaled(self, n):
        """Every pixel as an n x n block."""
        if n == 1:
            return self
        out = []
        for y in range(self.height):
            row = self.rgb[y * self.width * 3: (y + 1) * self.width * 3]
            wide = b"".join(row[i: i + 3] * n for i in range(0, len(row), 3))
            out.append(wide * n)
        return Image(self.width * n, self.height * n, b"".join(out), self.palette)

    def reduced(self, bits):
        """Each channel cut to its top bits[channel] bits, the others zero."""
        rgb = bytearray(self.rgb)
        for channel, kept in enumerate(bits):
            table = bytes(v & (0xFF << (8 - kept)) & 0xFF for v in range(256))
            rgb[channel::3] = self.rgb[channel::3].translate(table)
        return Image(self.width, self.height, bytes(rgb), self.palette)

    def sampled(self, n):
        """Every n-th pixel of every n-th row, from the top-left one: the picture an n-times
        scaled window shows, at its own size (for following the drawing, not for exactness)."""
        if n == 1:
            return self
        width, height = self.width // n, self.height // n
        out = bytearray(width * height * 3)
        for y in range(height):
            row = self.rgb[y * n * self.width * 3: (y * n * self.width + width * n) * 3]
            for channel in range(3):
                out[y * width * 3 + channel: (y + 1) * width * 3: 3] = row[channel::3 * n]
        return Image(width, height, bytes(out), self.palette)

    def __eq__(self, other):
        return (self.width, self.height, self.rgb) == (other.width, other.height, other.rgb)


class PixelMask:
    """A set of pixels, one byte (0 or 1) of a big integer each, so that set operations run at
    the speed of integer arithmetic."""

    def __init__(self, width, height, bits):
        self.width = width
        self.height = height
        self.bits = bits

    @classmethod
    def rectangle(cls, width, height, x0, y0, x1, y1):
        """The pixels x0..x1, y0..y1, both ends included."""
        row = bytes(1 if x0 <= x <= x1 else 0 for x in range(width))
        blank = bytes(width)
        data = b"".join(row if y0 <= y <= y1 else blank for y in range(height))
        return cls(width, height, int.from_bytes(data, "big"))

    def _same(self, bits):
        return PixelMask(self.width, self.height, bits)

    def __and__(self, other):
        return self._same(self.bits & other.bits)

    def __or__(self, other):
        return self._same(self.bits | other.bits)

    def __sub__(self, other):
        return self._same(self.bits & ~other.bits)

    def count(self):
        return bin(self.bits).count("1")

    def __bool__(self):
        return self.bits != 0

    def columns(self):
        """The x of every column holding a pixel of the set, in order."""
        data = self.bits.to_bytes(self.width * self.height, "big")
        seen = 0
        for y in range(self.height):
            seen |= int.from_bytes(data[y * self.width: (y + 1) * self.width], "big")
        row = seen.to_bytes(self.width, "big")
        return [x for x in range(self.width) if row[x]]

    def first(self, limit=5):
        """A few of its pixels as (x, y), for failure reports."""
        data = self.bits.to_bytes(self.width * self.height, "big")
        found, pos = [], data.find(1)
        while pos >= 0 and len(found) < limit:
            found.append((pos % self.width, pos // self.width))
            pos = data.find(1, pos + 1)
        return found


def differences(actual, expected, limit=10):
    """(count of differing pixels, a few of them as (x, y, actual, expected), bounding box)."""
    if (actual.width, actual.height) != (expected.width, expected.height):
        raise AssertionError(f"size {actual.width}x{actual.height}, "
                             f"expected {expected.width}x{expected.height}")
    count, first, box = 0, [], None
    w = actual.width
    for y in range(actual.height):
        a_row = actual.rgb[y * w * 3: (y + 1) * w * 3]
        e_row = expected.rgb[y * w * 3: (y + 1) * w * 3]
        if a_row == e_row:
            continue
        for x in range(w):
            a, e = a_row[x * 3: x * 3 + 3], e_row[x * 3: x * 3 + 3]
            if a != e:
                count += 1
                if len(first) < limit:
                    first.append((x, y, tuple(a), tuple(e)))
                box = (x, y, x, y) if box is None else (
                    min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
    return count, first, box


def mismatch_report(shown, expected, folder, name):
    """How a picture shown differs from the one expected, for a failure: both written into
    `folder` as NAME-shown.png and NAME-expected.png, and a text of the differing pixels and
    where the two files are, to follow what the caller says of them."""
    count, first, box = differences(shown, expected)
    paths = [os.path.join(folder, f"{name}-{which}.png") for which in ("shown", "expected")]
    write_png(shown, paths[0])
    write_png(expected, paths[1])
    return (f"{count} pixels differ within {box}; first (x, y, shown, expected): {first}\n"
            f"  shown: {paths[0]}\n  expected: {paths[1]}")


# --- PNG, with Debian's python3-png -----------------------------------------------------------

def read_png(path):
    """An Image from a PNG file; one with a palette keeps it. Grey and RGB pictures are read at
    8 bits a channel."""
    width, height, rows, info = png.Reader(filename=path).read()
    if "palette" not in info:
        width, height, rows, _info = png.Reader(filename=path).asRGB8()
        return Image(width, height, b"".join(bytes(row) for row in rows))
    indices = b"".join(bytes(row) for row in rows)
    palette = [tuple(entry[:3]) for entry in info["palette"]]
    # One channel of every pixel at a time, through a table from index to that channel.
    rgb = bytearray(width * height * 3)
    for channel in range(3):
        table = bytes(colour[channel] for colour in palette).ljust(256, b"\0")
        rgb[channel::3] = indices.translate(table)
    return Image(width, height, bytes(rgb), palette)


def write_png(image, path):
    """An 8-bit RGB PNG of `image`."""
    stride = image.width * 3
    rows = (image.rgb[y * stride: (y + 1) * stride] for y in range(image.height))
    with open(path, "wb") as f:
        png.Writer(image.width, image.height, greyscale=False, bitdepth=8).write(f, rows)
