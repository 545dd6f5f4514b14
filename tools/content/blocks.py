"""Wall block textures (Textures/Block/) and the background colour records (Data/Bg/)."""
import math
import random

from hl import raster as R
from hl.out import write_canvas, write_json
import monsters

SIZE = 128

# name: (base, accent, motif). Blocks are light so the record's wallColor tints them.
BLOCKS = {
    "Facet":  ("f4f4f4", "d8d8d8", "facet"),
    "Brick":  ("f6efe8", "c9b8a8", "brick"),
    "Stone":  ("eeeeea", "bdbdb5", "stone"),
    "Tile":   ("f8f8f8", "c8d0d8", "tile"),
    "Wood":   ("f7eadb", "cfae8a", "wood"),
    "Ice":    ("f2fbff", "b5dcef", "ice"),
    "Leaf":   ("effaea", "a9d69a", "leaf"),
    "Candy":  ("fff3f8", "f4a6c6", "candy"),
    "Metal":  ("f0f2f4", "aeb6bf", "metal"),
    "Cloud":  ("ffffff", "dfe8f5", "cloud"),
    "Scale":  ("f3fff8", "9fdcc0", "scale"),
    "Hex":    ("fbf8ec", "d9c98f", "hex"),
    "Wave":   ("eef8ff", "9cc9ec", "wave"),
    "Dots":   ("fffbef", "f0cc7a", "dots"),
    "Check":  ("f7f3ff", "c3b3ea", "check"),
    "Star":   ("f4f1ff", "b9b0e8", "star"),
    # the texture the authoring sample record names; a plain stone for fallbacks
    "white":  ("ffffff", "e0e0e0", "plain"),
}


def facet_base(c, base, rng, cells=4, spread=0.10):
    """Low-poly shading: a jittered grid that wraps at the edges, two flat triangles per cell."""
    step = SIZE / cells
    jit = [[(rng.uniform(-0.28, 0.28) * step, rng.uniform(-0.28, 0.28) * step) for _ in range(cells)]
           for _ in range(cells)]

    def vert(i, j):
        jx, jy = jit[j % cells][i % cells]
        return (i * step + jx, j * step + jy)
    for j in range(-1, cells + 1):
        for i in range(-1, cells + 1):
            a, b, d, e = vert(i, j), vert(i + 1, j), vert(i, j + 1), vert(i + 1, j + 1)
            for t, tri in enumerate(((a, b, e), (a, e, d))):
                f = (hash_int(i % cells, j % cells, t) % 1000) / 999.0
                col = R.shade(base, (f - 0.5) * spread * 2)
                for ox in (-SIZE, 0, SIZE):
                    for oy in (-SIZE, 0, SIZE):
                        pts = [(p[0] + ox, p[1] + oy) for p in tri]
                        if max(p[0] for p in pts) < 0 or min(p[0] for p in pts) > SIZE:
                            continue
                        if max(p[1] for p in pts) < 0 or min(p[1] for p in pts) > SIZE:
                            continue
                        # grow each triangle a hair so neighbours leave no hairline seams
                        cx = sum(p[0] for p in pts) / 3
                        cy = sum(p[1] for p in pts) / 3
                        pts = [(cx + (p[0] - cx) * 1.04, cy + (p[1] - cy) * 1.04) for p in pts]
                        c.fill([pts], col)


def hash_int(*v):
    h = 2166136261
    for x in v:
        h = ((h ^ (int(x) & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    return h


def tiled(c, shape_fn, period_x, period_y, col):
    """Draws shape_fn(ox, oy) on a lattice, wrapped so the texture tiles."""
    for y in range(-1, int(SIZE / period_y) + 2):
        for x in range(-1, int(SIZE / period_x) + 2):
            c.fill(shape_fn(x * period_x, y * period_y, x, y), col)


def block(name):
    base_h, acc_h, motif = BLOCKS[name]
    base, acc = R.hexcol(base_h), R.hexcol(acc_h)
    rng = random.Random(hash_int(*map(ord, name)))
    c = R.Canvas(SIZE, SIZE, base)
    facet_base(c, base, rng, spread=0.06 if motif != "facet" else 0.14)
    S = SIZE
    if motif == "brick":
        for row in range(4):
            y = row * 32
            c.fill(R.rect(0, y, S, y + 4), acc)
            off = 0 if row % 2 == 0 else 32
            for k in range(3):
                x = off + k * 64
                c.fill(R.rect(x % S, y, x % S + 4, y + 32), acc)
    elif motif == "stone":
        for shape in ([(0, 44), (60, 52), (40, 100), (0, 96)], [(60, 52), (128, 44), (128, 96), (84, 108), (40, 100)],
                      [(0, 0), (70, 0), (60, 52), (0, 44)], [(70, 0), (128, 0), (128, 44), (60, 52)],
                      [(0, 96), (40, 100), (84, 108), (128, 96), (128, 128), (0, 128)]):
            c.fill(R.transform([shape], 0.9, 0.9, 0, 0, 0, sum(p[0] for p in shape) / len(shape),
                               sum(p[1] for p in shape) / len(shape)), R.shade(base, -0.02), 1.0)
        for (a, b) in (((0, 44), (60, 52)), ((60, 52), (128, 44)), ((60, 52), (70, 0)), ((60, 52), (40, 100)),
                       ((40, 100), (0, 96)), ((40, 100), (84, 108)), ((84, 108), (128, 96))):
            c.fill(R.line(a[0], a[1], b[0], b[1], 4), acc)
    elif motif == "tile":
        for k in (0, 64):
            c.fill(R.rect(k, 0, k + 3, S), acc)
            c.fill(R.rect(0, k, S, k + 3), acc)
        c.fill(R.regular(32, 32, 10, 4, 0), acc, 0.6)
        c.fill(R.regular(96, 96, 10, 4, 0), acc, 0.6)
    elif motif == "wood":
        for k in range(8):
            y = k * 16 + 4
            pts = [(x, y + 3 * math.sin(2 * math.pi * x / S * 2 + k)) for x in range(0, S + 8, 8)]
            c.fill(R.polyline(pts, 2.5), acc)
        c.fill(R.ellipse(90, 70, 9, 5), acc)
    elif motif == "ice":
        for (a, b) in (((0, 20), (128, 70)), ((30, 128), (90, 0)), ((0, 100), (70, 128)), ((128, 100), (100, 128))):
            c.fill(R.line(a[0], a[1], b[0], b[1], 3), acc)
        c.fill(R.regular(40, 40, 14, 3, 20), R.with_alpha(acc, 0.5))
    elif motif == "leaf":
        def leaf(ox, oy, i, j):
            return R.transform(R.ellipse(ox + 32, oy + 32, 20, 9), rot=45 if (i + j) % 2 else -45,
                               ox=ox + 32, oy=oy + 32)
        tiled(c, leaf, 64, 64, acc)
    elif motif == "candy":
        for k in range(-2, 6):
            x = k * 42
            c.fill(R.poly((x, 0), (x + 20, 0), (x + 20 + S, S), (x + S, S)), R.with_alpha(acc, 0.8))
    elif motif == "metal":
        c.fill(R.rrect_frame(4, 4, 124, 124, 10, 5), acc)
        for (x, y) in ((16, 16), (112, 16), (16, 112), (112, 112)):
            c.fill(R.circle(x, y, 5), acc)
    elif motif == "cloud":
        def puff(ox, oy, i, j):
            sx = 32 if j % 2 else 0
            return (R.circle(ox + sx + 20, oy + 36, 14) + R.circle(ox + sx + 36, oy + 30, 17)
                    + R.circle(ox + sx + 50, oy + 38, 12))
        tiled(c, puff, 64, 64, acc)
    elif motif == "scale":
        def sc(ox, oy, i, j):
            sx = 16 if j % 2 else 0
            return R.arc_band(ox + sx + 16, oy + 16, 16, 12, 0, 180)
        tiled(c, sc, 32, 16, acc)
    elif motif == "hex":
        def hx(ox, oy, i, j):
            cx = ox + (32 if j % 2 else 0)
            return [R.regular(cx, oy, 19, 6, 0)[0], list(reversed(R.regular(cx, oy, 15, 6, 0)[0]))]
        tiled(c, hx, 64, 32, acc)
    elif motif == "wave":
        for k in range(5):
            y = k * 32 + 8
            pts = [(x, y + 7 * math.sin(2 * math.pi * x / 64)) for x in range(-4, S + 8, 4)]
            c.fill(R.polyline(pts, 5), acc)
    elif motif == "dots":
        def dt(ox, oy, i, j):
            return R.circle(ox + (16 if j % 2 else 0), oy, 7)
        tiled(c, dt, 32, 32, acc)
    elif motif == "check":
        for j in range(4):
            for i in range(4):
                if (i + j) % 2 == 0:
                    c.fill(R.rect(i * 32, j * 32, i * 32 + 32, j * 32 + 32), R.with_alpha(acc, 0.7))
    elif motif == "star":
        def st(ox, oy, i, j):
            return R.star(ox + (32 if j % 2 else 0) + 16, oy + 16, 13, 5.5)
        tiled(c, st, 64, 64, acc)
    # a soft bevel so stacked blocks read as separate stones
    c.fill(R.rrect_frame(0, 0, S, S, 6, 4), R.with_alpha(R.shade(base, -0.25), 0.35))
    return c


def col(h, a=1.0):
    r, g, b, a = R.hexcol(h, a)
    return {"r": round(r, 7), "g": round(g, 7), "b": round(b, 7), "a": a}


def record(sky_top, sky_btm, wall, near_em, near_fog, far_em, far_fog, tex, fog=50.0,
           near_metal=0.0, near_smooth=0.5, far_metal=0.3, far_smooth=0.5):
    return {
        "skyTop": col(sky_top), "skyBtm": col(sky_btm), "wallColor": col(wall),
        "wallHeightFogDist": fog,
        "wallFarTop": col(far_em), "wallFarBtm": col(far_fog), "wallFarMetal": far_metal, "wallFarSmooth": far_smooth,
        "wallNearTop": col(near_em), "wallNearBtm": col(near_fog), "wallNearMetal": near_metal,
        "wallNearSmooth": near_smooth,
        "wallTexName": tex, "wallTexPath": "",
    }


# The four category backgrounds: each clearly its own time of day.
CATEGORY_BG = {
    "Pattern": record("2f7fe0", "bfe9ff", "ffe08a", "3a2a08", "bfe9ff", "1c4f9a", "e8f7ff", "Facet"),
    "Flag":    record("e0463c", "ffd8a8", "fff1e0", "3a1408", "ffd8a8", "802418", "fff0dc", "Brick", fog=45.0),
    "Monster": record("3b2a8c", "ff9fcf", "c9b6ff", "1a0f40", "ff9fcf", "5a2a9c", "ffd6ec", "Star", fog=55.0,
                      far_metal=0.5),
    "Tail":    record("0f8a7a", "d6fff0", "b8f0d8", "052a24", "d6fff0", "0c5a50", "efffff", "Wave", fog=50.0),
}


def records():
    out = dict(CATEGORY_BG)
    for m in monsters.MONSTERS:
        b = m["bg"]
        out["Mon/" + m["name"]] = record(*b)
    return out


def build(root):
    for name in sorted(BLOCKS):
        write_canvas(root, f"Textures/Block/{name}.png", block(name))
    for key, rec in sorted(records().items()):
        write_json(root, f"Data/Bg/{key}.json", rec)
