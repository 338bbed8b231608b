"""What a terminal shows after the sixel images dampplot sent it, decoded by libsixel's
sixel2png (not the program's own code).

An image in display mode (DECSDM set, `ESC[?80h`) is anchored at the screen's top-left corner;
one in scrolling mode (`ESC[?80l`) at the cursor, which dampplot puts on the first column of a
text row (`ESC[r;1H`) before each such image: its first band starts at that row's top, in cells
of xterm's 13 pixels. Images leave the pixels they do not set as they were, so images sent one
after another whose first bands lie on the same six-row grid show what one image shows whose
every band holds the bands of all of them in turn. Such runs of images are joined so (a colour
selected in one band stays selected in the next, so each band's part takes its colour along)
and decoded by sixel2png as one; since sixel2png shows unset pixels black, each joined image
is decoded a second time with every colour white, which tells the pixels it sets, and only
those are laid over what the images before it showed.
"""

import os
import re
import subprocess
import tempfile

from images import Image, read_png

WIDTH, HEIGHT = 640, 480
QUESTIONS = b"\x1b[14t\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c"
ENTER_GRAPHICS = b"\x1b[?1049h\x1b[?25l\x1b[?80h"
LEAVE_GRAPHICS = b"\x1b[?80l\x1b[?25h\x1b[?1049l"
# What Debian's xterm answers in VT340 mode with a 660x520 text area of 6x13 cells.
XTERM_ANSWERS = b"\x1b[4;520;660t\x1b[6;13;6t\x1b[?63;1;2;4;6;9;15;16;22;28c"
CELL_WIDTH, CELL_HEIGHT, TEXT_ROWS = 6, 13, 40
BAND = 6
_PLACEMENT = re.compile(rb"\x1b\[\?80([hl])|\x1b\[(\d+);(\d+)H")

_IMAGE = re.compile(rb"\x1bP0;1;0q\"1;1;(\d+);(\d+)((?:#\d+;2;\d+;\d+;\d+)*)(.*?)\x1b\\", re.S)
DECODE_TIMEOUT = 30.0


def images(stream):
    """The complete sixel images in `stream`, each as sent (from ESC P to ST)."""
    return [m.group(0) for m in _IMAGE.finditer(stream)]


def as_shown(colour):
    """An RGB colour as the terminal shows it: sixel colours are whole percent."""
    return tuple((round(c * 100 / 255) * 255 + 50) // 100 for c in colour)


def reference_as_shown(reference):
    """The reference picture in the colours a sixel terminal can show."""
    table = {}
    out = bytearray(reference.rgb)
    for i in range(0, len(out), 3):
        colour = bytes(out[i: i + 3])
        if colour not in table:
            table[colour] = bytes(as_shown(colour))
        out[i: i + 3] = table[colour]
    return Image(reference.width, reference.height, bytes(out))


def placed(stream):
    """(top, image match) of each image of `stream` in order, `top` the screen row its first
    band starts at; the stream starts in display mode, as graphics mode is entered."""
    display, cursor, at, found = True, None, 0, []
    for m in _IMAGE.finditer(stream):
        for p in _PLACEMENT.finditer(stream, at, m.start()):
            if p.group(1):
                display = p.group(1) == b"h"
            else:
                cursor = (int(p.group(2)), int(p.group(3)))
        at = m.end()
        if display:
            found.append((0, m))
            continue
        if cursor is None:
            raise AssertionError("an image in scrolling mode with the cursor not placed")
        row, column = cursor
        if column != 1:
            raise AssertionError(f"an image placed at column {column}, not the first")
        top = (row - 1) * CELL_HEIGHT
        bottom_row = (top + int(m.group(2)) - 1) // CELL_HEIGHT
        if bottom_row + 1 >= TEXT_ROWS:
            raise AssertionError(f"an image placed at row {row} down to text row "
                                 f"{bottom_row + 1}: the cursor below it scrolls the screen")
        found.append((top, m))
        cursor = None  # the image moved it
    return found


def joined(images, top):
    """Images whose first bands lie on the grid from screen row `top` (each given as its own
    top and match) as one image, 640 pixels wide, each band holding theirs in the order sent."""
    height = 0
    definitions = {}
    bands = []
    for image_top, m in images:
        w, h = int(m.group(1)), int(m.group(2))
        skip = (image_top - top) // BAND
        if w > WIDTH or image_top + h > HEIGHT:
            raise AssertionError(f"an image of {w}x{h} pixels from row {image_top}, beyond the "
                                 "screen")
        height = max(height, image_top - top + h)
        for d in re.finditer(rb"#(\d+);2;[^#]*", m.group(3)):
            if definitions.setdefault(d.group(1), d.group(0)) != d.group(0):
                raise AssertionError(f"colour {d.group(1)} defined two ways")
        selected = None  # a colour stays selected from band to band
        for k, band in enumerate(m.group(4).split(b"-")):
            while len(bands) <= skip + k:
                bands.append([])
            if not band:
                continue
            if not band.startswith(b"#"):
                if selected is None:
                    raise AssertionError("a band painted before any colour is selected")
                band = b"#" + selected + band  # joined after another image's band
            selected = re.findall(rb"#(\d+)", band)[-1]
            bands[skip + k].append(band)
    body = b"-".join(b"$".join(parts) for parts in bands)
    return (b'\x1bP0;1;0q"1;1;%d;%d' % (WIDTH, height), b"".join(definitions.values()), body)


def decode(image, work_dir):
    """One image through sixel2png: an Image of its raster's size."""
    with tempfile.NamedTemporaryFile(dir=work_dir, suffix=".six", delete=False) as f:
        f.write(image)
        source = f.name
    target = source[:-4] + ".png"
    try:
        subprocess.run(["sixel2png", "-i", source, "-o", target], check=True,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=DECODE_TIMEOUT)
        return read_png(target)
    finally:
        for path in (source, target):
            if os.path.exists(path):
                os.remove(path)


def shown_after(stream, work_dir):
    """The 640x480 pixels at the terminal's top-left corner after the images of `stream`, the
    first of which must cover them all."""
    found = placed(stream)
    if not found:
        raise AssertionError("no sixel image in the stream")
    runs = []  # (top of the grid, [(top, match), ...])
    for image_top, m in found:
        grid = image_top % BAND
        if runs and runs[-1][0] == grid:
            runs[-1][1].append((image_top, m))
        else:
            runs.append((grid, [(image_top, m)]))
    screen = bytearray(WIDTH * HEIGHT * 3)
    painted_everywhere = False
    stride = WIDTH * 3
    for grid, images in runs:
        head, definitions, body = joined(images, grid)
        colours = decode(head + definitions + body + b"\x1b\\", work_dir)
        white = b"#0;2;100;100;100"
        mask = decode(head + white + re.sub(rb"#\d+", b"#0", body) + b"\x1b\\", work_dir)
        rows = min(colours.height, HEIGHT - grid)
        start, end = grid * stride, (grid + rows) * stride
        size = (end - start) * 8
        new = int.from_bytes(colours.rgb[:end - start], "big")
        keep = int.from_bytes(mask.rgb[:end - start], "big")
        old = int.from_bytes(screen[start:end], "big")
        full = (1 << size) - 1
        screen[start:end] = ((new & keep) | (old & (full ^ keep))).to_bytes(end - start, "big")
        if not painted_everywhere:
            if grid != 0 or rows != HEIGHT or mask.rgb != b"\xff" * (WIDTH * HEIGHT * 3):
                raise AssertionError("the first images do not cover the screen")
            painted_everywhere = True
    return Image(WIDTH, HEIGHT, bytes(screen))
