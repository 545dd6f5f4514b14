"""A small anti-aliased vector rasteriser: polygons with exact horizontal and 4x vertical coverage.

Colours are (r, g, b, a) floats 0..1; pixels are kept premultiplied. Coordinates are pixels,
origin top-left, y down. Everything is plain float maths, so output is the same on every run.
"""
import math

SUBROWS = 5


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def hexcol(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def mix(c0, c1, t):
    return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(4))


def shade(c, f):
    """f > 0 lightens toward white, f < 0 darkens toward black."""
    if f >= 0:
        return (c[0] + (1 - c[0]) * f, c[1] + (1 - c[1]) * f, c[2] + (1 - c[2]) * f, c[3])
    f = -f
    return (c[0] * (1 - f), c[1] * (1 - f), c[2] * (1 - f), c[3])


def with_alpha(c, a):
    return (c[0], c[1], c[2], a)


# ---------------------------------------------------------------- shapes (lists of contours)

def area(contour):
    a = 0.0
    for i in range(len(contour)):
        x0, y0 = contour[i]
        x1, y1 = contour[(i + 1) % len(contour)]
        a += x0 * y1 - x1 * y0
    return a / 2


def positive(contour):
    """Orients a contour like every other filled piece, so overlapping pieces unite instead of cancelling."""
    return contour if area(contour) >= 0 else list(reversed(contour))


def rect(x0, y0, x1, y1):
    return [[(x0, y0), (x1, y0), (x1, y1), (x0, y1)]]


def ellipse_pts(cx, cy, rx, ry, n=0, start=0.0):
    if n <= 0:
        n = max(24, int(max(rx, ry) * 1.2))
    return [(cx + rx * math.cos(start + 2 * math.pi * i / n), cy + ry * math.sin(start + 2 * math.pi * i / n))
            for i in range(n)]


def circle(cx, cy, r, n=0):
    return [ellipse_pts(cx, cy, r, r, n)]


def ellipse(cx, cy, rx, ry, n=0):
    return [ellipse_pts(cx, cy, rx, ry, n)]


def ring(cx, cy, r_out, r_in, n=0):
    return [ellipse_pts(cx, cy, r_out, r_out, n), list(reversed(ellipse_pts(cx, cy, r_in, r_in, n)))]


def rrect_pts(x0, y0, x1, y1, r, seg=8):
    r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)
    pts = []
    for (cx, cy, a0) in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(seg + 1):
            a = math.radians(a0 + 90 * i / seg)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rrect(x0, y0, x1, y1, r, seg=8):
    return [rrect_pts(x0, y0, x1, y1, r, seg)]


def rrect_frame(x0, y0, x1, y1, r, w, seg=8):
    return [rrect_pts(x0, y0, x1, y1, r, seg),
            list(reversed(rrect_pts(x0 + w, y0 + w, x1 - w, y1 - w, max(0.0, r - w), seg)))]


def poly(*pts):
    return [positive(list(pts))]


def regular(cx, cy, r, n, rot=-90.0):
    return [[(cx + r * math.cos(math.radians(rot + 360.0 * i / n)),
              cy + r * math.sin(math.radians(rot + 360.0 * i / n))) for i in range(n)]]


def star(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180.0 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [pts]


def line(x0, y0, x1, y1, w, caps=True):
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / ln * w / 2, dx / ln * w / 2
    shape = [positive([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])]
    if caps:
        shape += circle(x0, y0, w / 2) + circle(x1, y1, w / 2)
    return shape


def polyline(pts, w):
    shape = []
    for i in range(len(pts) - 1):
        shape += line(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], w)
    return shape


def arc_band(cx, cy, r_out, r_in, a0, a1, n=32):
    """A thick arc from angle a0 to a1 (degrees, clockwise on screen)."""
    outer = [(cx + r_out * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
              cy + r_out * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
    inner = [(cx + r_in * math.cos(math.radians(a1 - (a1 - a0) * i / n)),
              cy + r_in * math.sin(math.radians(a1 - (a1 - a0) * i / n))) for i in range(n + 1)]
    return [positive(outer + inner)]


def transform(shape, sx=1.0, sy=1.0, rot=0.0, tx=0.0, ty=0.0, ox=0.0, oy=0.0):
    """Scale and rotate (degrees) about (ox, oy), then translate."""
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    out = []
    for contour in shape:
        pts = []
        for (x, y) in contour:
            x, y = (x - ox) * sx, (y - oy) * sy
            pts.append((ox + x * c - y * s + tx, oy + x * s + y * c + ty))
        out.append(pts)
    return out


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, w, h, bg=None):
        self.w, self.h = w, h
        self.px = [0.0] * (w * h * 4)
        if bg is not None:
            self.fill(rect(0, 0, w, h), bg)

    def coverage(self, shape, evenodd=False):
        """Returns (x0, y0, bw, rows) with rows[y][x] in 0..1 for the shape's bounding box."""
        xs = [p[0] for c in shape for p in c]
        ys = [p[1] for c in shape for p in c]
        if not xs:
            return 0, 0, 0, []
        x0 = max(0, int(math.floor(min(xs))))
        x1 = min(self.w, int(math.ceil(max(xs))) + 1)
        y0 = max(0, int(math.floor(min(ys))))
        y1 = min(self.h, int(math.ceil(max(ys))) + 1)
        if x1 <= x0 or y1 <= y0:
            return 0, 0, 0, []
        bw = x1 - x0
        edges = []
        for c in shape:
            n = len(c)
            for i in range(n):
                ax, ay = c[i]
                bx, by = c[(i + 1) % n]
                if ay == by:
                    continue
                d = 1
                if ay > by:
                    ax, ay, bx, by, d = bx, by, ax, ay, -1
                edges.append((ay, by, ax, (bx - ax) / (by - ay), d))
        rows = []
        inv = 1.0 / SUBROWS
        for py in range(y0, y1):
            acc = [0.0] * (bw + 1)
            dif = [0.0] * (bw + 2)
            for k in range(SUBROWS):
                sy = py + (k + 0.5) * inv
                xs_ = []
                for (ay, by, ax, slope, d) in edges:
                    if ay <= sy < by:
                        xs_.append((ax + (sy - ay) * slope, d))
                if not xs_:
                    continue
                xs_.sort()
                wind = 0
                for i in range(len(xs_) - 1):
                    wind = (wind + 1) % 2 if evenodd else wind + xs_[i][1]
                    if wind == 0:
                        continue
                    xa = xs_[i][0] - x0
                    xb = xs_[i + 1][0] - x0
                    if xa < 0:
                        xa = 0.0
                    if xb > bw:
                        xb = float(bw)
                    if xb <= xa:
                        continue
                    pa, pb = int(xa), int(xb)
                    if pa == pb:
                        acc[pa] += (xb - xa) * inv
                    else:
                        acc[pa] += (pa + 1 - xa) * inv
                        dif[pa + 1] += inv
                        dif[pb] -= inv
                        if pb < bw:
                            acc[pb] += (xb - pb) * inv
            run = 0.0
            row = acc
            for x in range(bw):
                run += dif[x]
                v = row[x] + run
                row[x] = 1.0 if v > 1.0 else v
            rows.append(row)
        return x0, y0, bw, rows

    def fill(self, shape, paint, opacity=1.0, evenodd=False, erase=False):
        x0, y0, bw, rows = self.coverage(shape, evenodd)
        px = self.px
        w = self.w
        fn = paint if callable(paint) else None
        if fn is None:
            r, g, b, a = paint
        for j, row in enumerate(rows):
            y = y0 + j
            base = (y * w + x0) * 4
            for i in range(bw):
                cv = row[i]
                if cv <= 0.0:
                    continue
                o = base + i * 4
                if erase:
                    k = 1.0 - cv * opacity
                    px[o] *= k; px[o + 1] *= k; px[o + 2] *= k; px[o + 3] *= k
                    continue
                if fn is not None:
                    r, g, b, a = fn(x0 + i + 0.5, y + 0.5)
                sa = a * cv * opacity
                if sa <= 0.0:
                    continue
                k = 1.0 - sa
                px[o] = r * sa + px[o] * k
                px[o + 1] = g * sa + px[o + 1] * k
                px[o + 2] = b * sa + px[o + 2] * k
                px[o + 3] = sa + px[o + 3] * k

    def paint_all(self, fn):
        """Composites fn(x, y) -> colour over every pixel."""
        self.fill(rect(0, 0, self.w, self.h), fn)

    def blit(self, src, dx, dy, scale=1, opacity=1.0):
        """Composites another canvas; scale is an integer down-sample factor (box filter) or 1."""
        sw, sh = src.w // scale, src.h // scale
        sp = src.px
        n = scale * scale
        for y in range(sh):
            ty = dy + y
            if ty < 0 or ty >= self.h:
                continue
            for x in range(sw):
                tx = dx + x
                if tx < 0 or tx >= self.w:
                    continue
                r = g = b = a = 0.0
                for yy in range(scale):
                    for xx in range(scale):
                        o = ((y * scale + yy) * src.w + x * scale + xx) * 4
                        r += sp[o]; g += sp[o + 1]; b += sp[o + 2]; a += sp[o + 3]
                r, g, b, a = r / n * opacity, g / n * opacity, b / n * opacity, a / n * opacity
                if a <= 0.0:
                    continue
                o = (ty * self.w + tx) * 4
                k = 1.0 - a
                self.px[o] = r + self.px[o] * k
                self.px[o + 1] = g + self.px[o + 1] * k
                self.px[o + 2] = b + self.px[o + 2] * k
                self.px[o + 3] = a + self.px[o + 3] * k

    def to_rgba8(self):
        out = bytearray(self.w * self.h * 4)
        px = self.px
        for i in range(0, len(px), 4):
            a = px[i + 3]
            if a <= 0.0:
                continue
            if a > 1.0:
                a = 1.0
            inv = 1.0 / a
            out[i] = int(clamp01(px[i] * inv) * 255.0 + 0.5)
            out[i + 1] = int(clamp01(px[i + 1] * inv) * 255.0 + 0.5)
            out[i + 2] = int(clamp01(px[i + 2] * inv) * 255.0 + 0.5)
            out[i + 3] = int(a * 255.0 + 0.5)
        return out

    @staticmethod
    def from_rgba8(w, h, data):
        c = Canvas(w, h)
        px = c.px
        for i in range(0, len(data), 4):
            a = data[i + 3] / 255.0
            px[i] = data[i] / 255.0 * a
            px[i + 1] = data[i + 1] / 255.0 * a
            px[i + 2] = data[i + 2] / 255.0 * a
            px[i + 3] = a
        return c


# ---------------------------------------------------------------- paints

def linear(x0, y0, x1, y1, stops):
    """stops: list of (t, colour), sorted."""
    dx, dy = x1 - x0, y1 - y0
    dd = dx * dx + dy * dy or 1.0

    def fn(x, y):
        t = clamp01(((x - x0) * dx + (y - y0) * dy) / dd)
        return sample_stops(stops, t)
    return fn


def radial(cx, cy, r, stops):
    def fn(x, y):
        return sample_stops(stops, clamp01(math.hypot(x - cx, y - cy) / r))
    return fn


def sample_stops(stops, t):
    if t <= stops[0][0]:
        return stops[0][1]
    for i in range(1, len(stops)):
        if t <= stops[i][0]:
            t0, c0 = stops[i - 1]
            t1, c1 = stops[i]
            return mix(c0, c1, (t - t0) / ((t1 - t0) or 1.0))
    return stops[-1][1]
