"""A tiny stroke alphabet for logos and titles: each letter is polylines on a 4 x 6 grid."""
import math

from . import raster as R


def _arc(cx, cy, rx, ry, a0, a1, n=10):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# y grows downward, 0 top, 6 baseline; widths in grid units
GLYPHS = {
    "A": (4, [[(0, 6), (2, 0), (4, 6)], [(0.8, 3.8), (3.2, 3.8)]]),
    "D": (3.8, [[(0, 0), (1.6, 0)] + _arc(1.6, 3, 2.2, 3, -90, 90, 14) + [(0, 6), (0, 0)]]),
    "E": (3.4, [[(3.4, 0), (0, 0), (0, 6), (3.4, 6)], [(0, 3), (2.8, 3)]]),
    "H": (3.6, [[(0, 0), (0, 6)], [(3.6, 0), (3.6, 6)], [(0, 3), (3.6, 3)]]),
    "K": (3.6, [[(0, 0), (0, 6)], [(3.6, 0), (0.2, 3.4)], [(1.2, 2.4), (3.6, 6)]]),
    "L": (3.2, [[(0, 0), (0, 6), (3.2, 6)]]),
    "O": (4, [_arc(2, 3, 2, 3, 0, 360, 28)]),
    "P": (3.4, [[(0, 6), (0, 0), (2, 0)] + _arc(2, 1.6, 1.4, 1.6, -90, 90, 10) + [(0, 3.2)]]),
    "R": (3.6, [[(0, 6), (0, 0), (2, 0)] + _arc(2, 1.6, 1.4, 1.6, -90, 90, 10) + [(0, 3.2)],
                [(1.8, 3.2), (3.6, 6)]]),
    "S": (3.4, [_arc(1.7, 1.55, 1.6, 1.55, -20, -270, 12) + _arc(1.7, 4.45, 1.7, 1.55, -90, 160, 12)]),
    "T": (3.6, [[(0, 0), (3.6, 0)], [(1.8, 0), (1.8, 6)]]),
    " ": (2, []),
}


def text_shape(text, x, y, height, weight=0.18, spacing=1.1, grow=0.0):
    """Returns (shape, width): strokes of thickness weight*height, cap height `height`, top-left at (x, y).
    grow thickens the strokes without moving the letters (for outlines)."""
    u = height / 6.0
    w = height * weight
    shape = []
    cx = x + w / 2
    for ch in text:
        adv, strokes = GLYPHS[ch]
        for st in strokes:
            pts = [(cx + px * u, y + w / 2 + py * (height - w) / 6.0) for px, py in st]
            shape += R.polyline(pts, w + grow)
        cx += adv * u + spacing * u + w
    return shape, cx - x - spacing * u - w / 2


def text_width(text, height, weight=0.18, spacing=1.1):
    return text_shape(text, 0, 0, height, weight, spacing)[1]
