"""Draws text with a TrueType (glyf) font through the rasteriser: enough for review labels."""
import struct

from . import cmap as cmapmod
from . import raster as R


class Font:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.d = d = f.read()
        n = struct.unpack(">H", d[4:6])[0]
        self.t = {}
        for i in range(n):
            tag, _, off, ln = struct.unpack(">4sIII", d[12 + 16 * i:28 + 16 * i])
            self.t[tag.decode("latin-1")] = (off, ln)
        head = self.t["head"][0]
        self.upem = struct.unpack(">H", d[head + 18:head + 20])[0]
        self.loca_long = struct.unpack(">h", d[head + 50:head + 52])[0] == 1
        maxp = self.t["maxp"][0]
        self.nglyphs = struct.unpack(">H", d[maxp + 4:maxp + 6])[0]
        hhea = self.t["hhea"][0]
        self.nhm = struct.unpack(">H", d[hhea + 34:hhea + 36])[0]
        self.gid = self._cmap()
        self.cache = {}

    def _cmap(self):
        # reuse the cmap reader's parsing by mapping code points through format 4/12 again, keeping ids
        out = {}
        d = self.d
        cm = self.t["cmap"][0]
        n = struct.unpack(">H", d[cm + 2:cm + 4])[0]
        for i in range(n):
            pid, eid, off = struct.unpack(">HHI", d[cm + 4 + 8 * i:cm + 12 + 8 * i])
            o = cm + off
            if struct.unpack(">H", d[o:o + 2])[0] != 4 or pid not in (0, 3):
                continue
            segx2 = struct.unpack(">H", d[o + 6:o + 8])[0]
            seg = segx2 // 2
            ends = struct.unpack(f">{seg}H", d[o + 14:o + 14 + segx2])
            starts = struct.unpack(f">{seg}H", d[o + 16 + segx2:o + 16 + 2 * segx2])
            deltas = struct.unpack(f">{seg}h", d[o + 16 + 2 * segx2:o + 16 + 3 * segx2])
            rp = o + 16 + 3 * segx2
            ranges = struct.unpack(f">{seg}H", d[rp:rp + segx2])
            for s in range(seg):
                for cp in range(starts[s], min(ends[s], 0x2FFF) + 1):
                    if ranges[s] == 0:
                        g = (cp + deltas[s]) & 0xFFFF
                    else:
                        p = rp + 2 * s + ranges[s] + 2 * (cp - starts[s])
                        g = struct.unpack(">H", d[p:p + 2])[0]
                        g = (g + deltas[s]) & 0xFFFF if g else 0
                    if g:
                        out[cp] = g
            break
        return out

    def advance(self, g):
        hm = self.t["hmtx"][0]
        i = min(g, self.nhm - 1)
        return struct.unpack(">H", self.d[hm + 4 * i:hm + 4 * i + 2])[0]

    def _glyph_range(self, g):
        lo = self.t["loca"][0]
        if self.loca_long:
            a, b = struct.unpack(">II", self.d[lo + 4 * g:lo + 4 * g + 8])
        else:
            a, b = struct.unpack(">HH", self.d[lo + 2 * g:lo + 2 * g + 4])
            a, b = a * 2, b * 2
        return self.t["glyf"][0] + a, b - a

    def contours(self, g):
        """Glyph outline as point lists in font units (y up), quadratic curves flattened."""
        if g in self.cache:
            return self.cache[g]
        off, ln = self._glyph_range(g)
        out = []
        if ln > 0:
            d = self.d
            nc = struct.unpack(">h", d[off:off + 2])[0]
            if nc >= 0:
                out = self._simple(off, nc)
            else:
                p = off + 10
                while True:
                    flags, sub = struct.unpack(">HH", d[p:p + 4])
                    p += 4
                    if flags & 1:
                        dx, dy = struct.unpack(">hh", d[p:p + 4])
                        p += 4
                    else:
                        dx, dy = struct.unpack(">bb", d[p:p + 2])
                        p += 2
                    if flags & 8:
                        p += 2
                    elif flags & 0x40:
                        p += 4
                    elif flags & 0x80:
                        p += 8
                    for c in self.contours(sub):
                        out.append([(x + dx, y + dy) for x, y in c])
                    if not flags & 0x20:
                        break
        self.cache[g] = out
        return out

    def _simple(self, off, nc):
        d = self.d
        ends = struct.unpack(f">{nc}H", d[off + 10:off + 10 + 2 * nc])
        npts = ends[-1] + 1 if nc else 0
        p = off + 10 + 2 * nc
        il = struct.unpack(">H", d[p:p + 2])[0]
        p += 2 + il
        flags = []
        while len(flags) < npts:
            f = d[p]
            p += 1
            flags.append(f)
            if f & 8:
                r = d[p]
                p += 1
                flags += [f] * r
        xs, ys = [], []
        for coords, short, same in ((xs, 2, 16), (ys, 4, 32)):
            v = 0
            for f in flags:
                if f & short:
                    dv = d[p]
                    p += 1
                    v += dv if f & same else -dv
                elif not f & same:
                    v += struct.unpack(">h", d[p:p + 2])[0]
                    p += 2
                coords.append(v)
        out = []
        start = 0
        for e in ends:
            pts = [(xs[i], ys[i], flags[i] & 1) for i in range(start, e + 1)]
            start = e + 1
            out.append(flatten(pts))
        return out

    def shape(self, text, x, y, size):
        """Shape for text with its baseline at y (pixels, y down). Returns (shape, width)."""
        s = size / self.upem
        pen = x
        shape = []
        for ch in text:
            g = self.gid.get(ord(ch), 0)
            for c in self.contours(g):
                shape.append([(pen + px * s, y - py * s) for px, py in c])
            pen += self.advance(g) * s
        return shape, pen - x


def flatten(pts):
    """Quadratic TrueType contour (points with on-curve flags) to a polyline."""
    if not pts:
        return []
    # make implied on-curve points explicit
    full = []
    n = len(pts)
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        full.append(a)
        if not a[2] and not b[2]:
            full.append(((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 1))
    k = next((i for i, p in enumerate(full) if p[2]), None)
    if k is None:
        return [(p[0], p[1]) for p in full]
    full = full[k:] + full[:k]
    out = []
    i = 0
    m = len(full)
    while i < m:
        p0 = full[i]
        p1 = full[(i + 1) % m]
        if p1[2]:
            out.append((p0[0], p0[1]))
            i += 1
            continue
        p2 = full[(i + 2) % m]
        for t in range(6):
            u = t / 6
            out.append(((1 - u) ** 2 * p0[0] + 2 * u * (1 - u) * p1[0] + u * u * p2[0],
                        (1 - u) ** 2 * p0[1] + 2 * u * (1 - u) * p1[1] + u * u * p2[1]))
        i += 2
    return out


del cmapmod, R
