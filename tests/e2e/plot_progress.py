"""How far the curves of a plot screen are drawn, read from a screenshot against the finished
plot of the same run.

Each curve is 199 strokes from x 140 to its last vertex; the vertices of stroke i (i = 2..200) lie
at x 140 + trunc((i - 1) * 460 / 199), the last one where the finished plot's last yellow column
is. The strokes of a curve go left to right, so the rightmost column of the curve's colour tells
how many of its strokes are drawn.
"""

from images import PixelMask

PLOT_AREA = (140, 20, 600, 420)  # x0, y0, x1, y1 of the area the curves are drawn in
STROKES_PER_CURVE = 199
CURVE_COLOURS = (10, 4, 14)  # light green f1, red f2, yellow f3, in the order drawn


def differing_pixels(a, b):
    """The PixelMask of the pixels where two images of one size differ."""
    mask = 0
    for channel in range(3):
        x = int.from_bytes(a.rgb[channel::3], "big") ^ int.from_bytes(b.rgb[channel::3], "big")
        # One byte a pixel: any nonzero byte becomes 1.
        table = bytes([0] + [1] * 255)
        mask |= int.from_bytes(x.to_bytes(a.width * a.height, "big").translate(table), "big")
    return PixelMask(a.width, a.height, mask)


class PlotProgress:
    def __init__(self, finished):
        """`finished`: the plot screen after the last curve, an indexed picture."""
        if finished.palette is None:
            raise ValueError("the finished plot must carry its palette")
        self.finished = finished
        self.w, self.h = finished.width, finished.height
        self.colours = [finished.palette[c] for c in CURVE_COLOURS]
        self.black, self.white = finished.palette[0], finished.palette[15]
        self.area = PixelMask.rectangle(self.w, self.h, *PLOT_AREA)
        self.final = [finished.mask(c) & self.area for c in self.colours]
        self.any_curve = self.final[0] | self.final[1] | self.final[2]
        yellow_columns = self.final[2].columns()
        if not yellow_columns:
            raise ValueError("the finished plot has no yellow curve")
        self.last_x = yellow_columns[-1]
        self.vertex_x = [140 + (i - 1) * 460 // 199 for i in range(2, 200)] + [self.last_x]

    def strokes_done(self, shot):
        """(strokes drawn of all three curves, 0..597; the curve masks of the shot)."""
        masks = [shot.mask(c) & self.area for c in self.colours]
        for curve in (2, 1, 0):
            if masks[curve]:
                x = masks[curve].columns()[-1]
                done = sum(1 for vx in self.vertex_x if vx <= x)
                return curve * STROKES_PER_CURVE + done, masks
        return 0, masks

    def partial_state_problems(self, shot, masks, curve):
        """What in `shot` does not fit 'curves before `curve` complete, `curve` partly drawn
        from the left, later curves not begun'; empty when it fits."""
        problems = []
        diff = differing_pixels(shot, self.finished)
        outside = diff - self.area
        if outside:
            problems.append(f"outside the plot area differs from the finished plot at "
                            f"{outside.first()}")
        if diff - self.any_curve:
            problems.append("inside the plot area differs where the finished plot has no curve, "
                            f"at {(diff - self.any_curve).first()}")
        for later in range(curve + 1, 3):
            if masks[later]:
                problems.append(f"curve {later + 1} already begun at {masks[later].first()}")
        for earlier in range(curve):
            missing = self.final[earlier] - masks[earlier]
            if missing:
                problems.append(f"curve {earlier + 1} not complete: missing at {missing.first()}")
            if masks[earlier].columns()[-1] != self.last_x:
                problems.append(f"curve {earlier + 1} does not reach its last vertex")
        pen_x = masks[curve].columns()[-1] if masks[curve] else None
        if pen_x is None:
            problems.append(f"curve {curve + 1} not begun")
        else:
            if pen_x >= self.last_x:
                problems.append(f"curve {curve + 1} already complete")
            left = PixelMask.rectangle(self.w, self.h, PLOT_AREA[0], PLOT_AREA[1], pen_x - 1,
                                       PLOT_AREA[3])
            missing = (self.final[curve] & left) - masks[curve]
            if missing:
                problems.append(f"curve {curve + 1} left of its pen (x {pen_x}) lacks pixels "
                                f"of the finished curve at {missing.first()}")
        drawn = masks[0] | masks[1] | masks[2]
        if drawn - self.any_curve:
            problems.append(f"curve pixels where the finished plot has none, at "
                            f"{(drawn - self.any_curve).first()}")
        untouched = diff - drawn
        background = shot.mask(self.black) | shot.mask(self.white)
        if untouched - background:
            problems.append("pixels not yet drawn by a curve are neither background nor axis, at "
                            f"{(untouched - background).first()}")
        return problems


def first_to_last_stroke(samples):
    """From [(time, strokes done)] of shots taken while the curves were drawn: the time from the
    first stroke to the last, 597th. The last stroke is placed at the first shot that shows it;
    the first at the earliest shot showing a stroke, moved back by the strokes it already shows
    at the pace measured between those two shots."""
    total = 3 * STROKES_PER_CURVE
    first = next(((t, n) for t, n in samples if n > 0), None)
    last = next(((t, n) for t, n in samples if n == total), None)
    if first is None or last is None or last[0] <= first[0]:
        raise AssertionError(f"the shots do not cover the drawing: {samples!r}")
    pace = (last[0] - first[0]) / (total - first[1])
    return last[0] - first[0] + (first[1] - 1) * pace, first[1], pace
