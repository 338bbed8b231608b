"""RGB pictures: read from PNG files (indexed or true colour), written to PNG for failure
reports, compared pixel by pixel."""

import struct
import zlib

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


# --- PNG ---------------------------------------------------------------------------------------

_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_png(path):
    """An Image from a non-interlaced PNG: palette (1, 2, 4 or 8 bits), grey or RGB (8 bits)."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(_SIGNATURE):
        raise ValueError(f"{path}: not a PNG file")
    pos, chunks, idat = len(_SIGNATURE), {}, []
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8: pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat.append(body)
        else:
            chunks.setdefault(kind, body)
        if kind == b"IEND":
            break
    width, height, depth, colour_type, _comp, _filter, interlace = struct.unpack(
        ">IIBBBBB", chunks[b"IHDR"])
    if interlace != 0:
        raise ValueError(f"{path}: interlaced PNG not supported")
    channels = {0: 1, 2: 3, 3: 1}.get(colour_type)
    if channels is None or (colour_type != 3 and depth != 8):
        raise ValueError(f"{path}: colour type {colour_type} at {depth} bits not supported")
    rows = _unfilter(zlib.decompress(b"".join(idat)), width, height, channels * depth)
    out, colours = bytearray(), None
    if colour_type == 3:
        palette = chunks[b"PLTE"]
        colours = [palette[i * 3: i * 3 + 3] for i in range(len(palette) // 3)]
        per_byte = 8 // depth
        mask = (1 << depth) - 1
        for row in rows:
            for x in range(width):
                byte = row[x // per_byte]
                index = (byte >> (8 - depth * (x % per_byte + 1))) & mask
                out += colours[index]
    elif colour_type == 0:
        for row in rows:
            for v in row[:width]:
                out += bytes((v, v, v))
    else:
        for row in rows:
            out += row[: width * 3]
    palette = [tuple(c) for c in colours] if colours is not None else None
    return Image(width, height, bytes(out), palette)


def _unfilter(raw, width, height, bits_per_pixel):
    stride = (width * bits_per_pixel + 7) // 8
    bpp = max(1, bits_per_pixel // 8)
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1: pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                up_left = previous[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, up, up_left)) & 0xFF
            elif kind != 0:
                raise ValueError(f"bad PNG filter {kind}")
        rows.append(bytes(line))
        previous = line
    return rows


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def write_png(image, path):
    """An 8-bit RGB PNG of `image`."""
    raw = b"".join(b"\0" + image.rgb[y * image.width * 3: (y + 1) * image.width * 3]
                   for y in range(image.height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(_SIGNATURE
                + chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6))
                + chunk(b"IEND", b""))
