"""What a terminal shows after the sixel images dampplot sent it, decoded by libsixel's
sixel2png (not the program's own code).

Every image is anchored at the screen's top-left corner and leaves the pixels it does not set
as they were, so images sent one after another show what one image shows whose every band holds
the bands of all of them in turn: a later colour painted in a band covers what an earlier one
painted there. The images of a phase are joined so, and sixel2png decodes the one image.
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


def joined(stream):
    """The images of `stream` as one image, each band holding theirs in the order sent."""
    found = list(_IMAGE.finditer(stream))
    if not found:
        raise AssertionError("no sixel image in the stream")
    width = height = 0
    definitions = {}
    bands = []
    for m in found:
        w, h = int(m.group(1)), int(m.group(2))
        if w > WIDTH or h > HEIGHT:
            raise AssertionError(f"an image of {w}x{h} pixels, beyond the screen")
        width, height = max(width, w), max(height, h)
        for d in re.finditer(rb"#(\d+);2;[^#]*", m.group(3)):
            if definitions.setdefault(d.group(1), d.group(0)) != d.group(0):
                raise AssertionError(f"colour {d.group(1)} defined two ways")
        for k, band in enumerate(m.group(4).split(b"-")):
            if k == len(bands):
                bands.append([])
            if band:
                bands[k].append(band)
    body = b"-".join(b"$".join(parts) for parts in bands)
    return (b'\x1bP0;1;0q"1;1;%d;%d' % (width, height) + b"".join(definitions.values()) + body
            + b"\x1b\\")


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
    shown = decode(joined(stream), work_dir)
    if (shown.width, shown.height) != (WIDTH, HEIGHT):
        raise AssertionError(f"the images cover {shown.width}x{shown.height} pixels")
    return shown
