"""What a terminal that speaks kitty's graphics protocol shows after the commands dampplot sent
it, decoded here from the protocol's own rules (not with the program's code): transmissions
in chunks (m=1 ... m=0), raw RGB (f=24, s, v, zlib with o=z) or PNG (f=100), each placed at
the cursor's cell shifted by X and Y pixels, above the others by z and then by id; deletions of
one image (d=I), of a layer (d=Z, d=z) or of all shown (d=A, d=a). Whatever breaks those
rules, or would have the terminal answer or move its cursor, is an error kept in `errors`."""

import base64
import zlib

import png

from images import Image

WIDTH, HEIGHT = 640, 480
# What kitty 0.26 answers, here with a text area of 100x30 cells of 10x20 pixels.
CELL = (10, 20)
ROWS, COLS = 30, 100
ANSWERS = (b"\x1b[4;%d;%dt\x1b[6;%d;%dt\x1b_Gi=31;OK\x1b\\\x1b[?62;c"
           % (ROWS * CELL[1], COLS * CELL[0], CELL[1], CELL[0]))
ENTER_GRAPHICS = b"\x1b[?1049h\x1b[?25l"
LEAVE_GRAPHICS = b"\x1b_Ga=d,d=A,q=2\x1b\\\x1b[?25h\x1b[?1049l"


class KittyScreen:
    """The images a kitty terminal keeps and shows, fed each command with the cursor's cell."""

    def __init__(self, cell=CELL):
        self.cell = cell
        self.images = {}  # id -> (x, y, z, Image)
        self.errors = []
        self.transmissions = 0
        self.most_live = 0
        self._pending = None  # (keys, [payload chunks], cell) of a chunked transmission

    def command(self, text, row, col):
        if not text.startswith("G"):
            self.errors.append(f"not a graphics command: {text[:40]!r}")
            return
        head, _, payload = text[1:].partition(";")
        try:
            keys = dict(pair.split("=", 1) for pair in head.split(",") if pair)
        except ValueError:
            self.errors.append(f"keys not as key=value: {head!r}")
            return
        if keys.get("q") != "2":
            self.errors.append(f"a command the terminal would answer: {head!r}")
        if len(payload) > 4096:
            self.errors.append(f"a chunk of {len(payload)} bytes, more than 4096")
        if self._pending is not None:
            first, chunks, at = self._pending
            if set(keys) - {"m", "q"}:
                self.errors.append(f"a later chunk with keys of its own: {head!r}")
            chunks.append(payload)
            if keys.get("m", "0") == "0":
                self._pending = None
                self._transmit(first, "".join(chunks), at)
            return
        action = keys.get("a", "t")
        if action == "T":
            if keys.get("m") == "1":
                self._pending = (keys, [payload], (row, col))
            else:
                self._transmit(keys, payload, (row, col))
        elif action == "d":
            self._delete(keys)
        else:
            self.errors.append(f"an action this model does not know: {head!r}")

    def _delete(self, keys):
        what = keys.get("d", "a")
        if what in ("a", "A"):
            self.images.clear()
        elif what in ("i", "I"):
            if self.images.pop(int(keys.get("i", "0")), None) is None:
                self.errors.append(f"deleted image {keys.get('i')}, which is not there")
        elif what in ("z", "Z"):
            layer = int(keys.get("z", "0"))
            doomed = [i for i, (_x, _y, z, _image) in self.images.items() if z == layer]
            if not doomed:
                self.errors.append(f"deleted layer {layer}, which holds no image")
            for image_id in doomed:
                del self.images[image_id]
        else:
            self.errors.append(f"a deletion this model does not know: d={what}")

    def _transmit(self, keys, payload, at):
        self.transmissions += 1
        data = base64.b64decode(payload)
        fmt = keys.get("f", "32")
        if keys.get("o") == "z":
            data = zlib.decompress(data)
        if fmt == "100":
            width, height, rows, _ = png.Reader(bytes=data).asRGB8()
            image = Image(width, height, b"".join(bytes(r) for r in rows))
        elif fmt == "24":
            width, height = int(keys["s"]), int(keys["v"])
            if len(data) != width * height * 3:
                self.errors.append(f"{len(data)} bytes of RGB for {width}x{height}")
                return
            image = Image(width, height, data)
        else:
            self.errors.append(f"a pixel format this model does not know: f={fmt}")
            return
        if keys.get("C") != "1":
            self.errors.append("an image placed that moves the cursor (no C=1)")
        offset_x, offset_y = int(keys.get("X", "0")), int(keys.get("Y", "0"))
        if not (0 <= offset_x < self.cell[0] and 0 <= offset_y < self.cell[1]):
            self.errors.append(f"offsets X={offset_x} Y={offset_y} outside the cell")
        x = at[1] * self.cell[0] + offset_x
        y = at[0] * self.cell[1] + offset_y
        image_id = int(keys.get("i", "0"))
        if image_id == 0:
            self.errors.append("an image without an id cannot be deleted by it")
        self.images[image_id] = (x, y, int(keys.get("z", "0")), image)
        self.most_live = max(self.most_live, len(self.images))

    def shown(self):
        """The 640x480 pixels at the screen's top-left corner, or an AssertionError when any of
        them shows no image."""
        rgb = bytearray(WIDTH * HEIGHT * 3)
        covered = bytearray(WIDTH * HEIGHT)
        for image_id, (x, y, _z, image) in sorted(self.images.items(),
                                                  key=lambda item: (item[1][2], item[0])):
            for row in range(image.height):
                if not 0 <= y + row < HEIGHT:
                    continue
                left, right = max(0, x), min(WIDTH, x + image.width)
                if left >= right:
                    continue
                source = (row * image.width + left - x) * 3
                target = ((y + row) * WIDTH + left) * 3
                rgb[target: target + (right - left) * 3] = \
                    image.rgb[source: source + (right - left) * 3]
                start = (y + row) * WIDTH + left
                covered[start: start + right - left] = b"\x01" * (right - left)
        if not all(covered):
            raise AssertionError(f"{covered.count(0)} pixels show no image "
                                 f"({len(self.images)} images live)")
        return Image(WIDTH, HEIGHT, bytes(rgb))
