"""Head-cube skins: pattern pairs (Pattern/), national flags (Flag/) and trail textures (Tail/)."""
import math

from hl import raster as R
from hl.out import write_canvas

H = R.hexcol
S = 128

# ------------------------------------------------------------------ patterns
# (motif, background, foreground, accent). The second texture of a pair is the blink frame:
# faces close their eyes, repeating motifs shift by half a period or swap colours.
PATTERNS = [
    ("face", "ffd23f", "2b2233", "ff7aa2"),     # 00: the default smiley
    ("stripes", "ff5d73", "ffffff", ""),
    ("checks", "3ec1d3", "ffffff", ""),
    ("dots", "7b5cff", "ffe45c", ""),
    ("zigzag", "2ec4b6", "fffbe6", ""),
    ("face", "8fd14f", "1f3b1f", "ffffff"),
    ("waves", "3a86ff", "bde0fe", ""),
    ("stars", "22223b", "ffd60a", ""),
    ("hearts", "ffafcc", "e5383b", ""),
    ("diamonds", "ff9f1c", "fff3e0", ""),
    ("face", "ff6b6b", "ffffff", "2d2d2d"),
    ("diagonal", "06d6a0", "073b4c", ""),
    ("rings", "f72585", "ffd6ec", ""),
    ("triangles", "4361ee", "4cc9f0", ""),
    ("plaid", "d62828", "f77f00", "fcbf49"),
    ("face", "bde0fe", "1d3557", "ff8fab"),
    ("bolts", "3d405b", "f2cc8f", ""),
    ("crosses", "ffffff", "ef233c", ""),
    ("flowers", "c1fba4", "ff70a6", "ffd670"),
    ("dots", "1b998b", "f8f32b", ""),
    ("face", "c77dff", "240046", "ffffff"),
    ("stripes", "14213d", "fca311", ""),
    ("checks", "ffbe0b", "fb5607", ""),
    ("zigzag", "8338ec", "ff006e", ""),
    ("waves", "f4a261", "e76f51", ""),
    ("face", "ffffff", "222222", "ff4d6d"),
    ("stars", "4895ef", "ffffff", ""),
    ("hearts", "6a4c93", "ffca3a", ""),
    ("diamonds", "2a9d8f", "e9c46a", ""),
    ("triangles", "ff595e", "ffca3a", ""),
    ("rings", "00b4d8", "caf0f8", ""),
    ("plaid", "264653", "2a9d8f", "e9c46a"),
]


def face(c, bg, fg, acc, blink):
    c.fill(R.rect(0, 0, S, S), bg)
    c.fill(R.rrect_frame(0, 0, S, S, 10, 6), R.shade(bg, -0.12))
    if blink:
        for x in (40, 88):
            c.fill(R.arc_band(x, 52, 12, 6.5, 10, 170), fg)
    else:
        for x in (40, 88):
            c.fill(R.ellipse(x, 54, 10, 14), fg)
            c.fill(R.circle(x + 3, 49, 3.5), (1, 1, 1, 1))
    c.fill(R.arc_band(64, 72, 24, 17, 20, 160), fg)
    c.fill(R.ellipse(26, 80, 10, 6), acc, 0.7)
    c.fill(R.ellipse(102, 80, 10, 6), acc, 0.7)


def lattice(c, n, fn):
    step = S / n
    for j in range(-1, n + 1):
        for i in range(-1, n + 1):
            fn(i * step, j * step, step, i, j)


def pattern(desc, frame):
    motif, bg_h, fg_h, acc_h = desc
    bg, fg = H(bg_h), H(fg_h)
    acc = H(acc_h) if acc_h else R.shade(fg, -0.2)
    c = R.Canvas(S, S, bg)
    if motif == "face":
        face(c, bg, fg, acc, frame == 1)
        return c
    shift = frame == 1
    if motif == "stripes":
        for k in range(8):
            if (k % 2 == 0) != shift:
                c.fill(R.rect(0, k * 16, S, k * 16 + 16), fg)
    elif motif == "checks":
        lattice(c, 4, lambda x, y, s, i, j: c.fill(R.rect(x, y, x + s, y + s), fg) if (i + j) % 2 == shift else None)
    elif motif == "dots":
        lattice(c, 4, lambda x, y, s, i, j: c.fill(R.circle(x + s / 2 + (s / 2 if shift else 0), y + s / 2, s * 0.28), fg))
    elif motif == "zigzag":
        off = 16 if shift else 0
        for k in range(-1, 5):
            y = k * 32 + off
            pts = [(x, y + (0 if (x // 16) % 2 == 0 else 14)) for x in range(-16, S + 32, 16)]
            c.fill(R.polyline(pts, 8), fg)
    elif motif == "waves":
        off = 32 if shift else 0
        for k in range(5):
            y = k * 28 + 6
            pts = [(x, y + 8 * math.sin(2 * math.pi * (x + off) / 64)) for x in range(-4, S + 8, 4)]
            c.fill(R.polyline(pts, 10), fg)
    elif motif == "stars":
        lattice(c, 3, lambda x, y, s, i, j: c.fill(
            R.star(x + s / 2 + (s / 2 if (j % 2) != shift else 0), y + s / 2, s * 0.34, s * 0.14,
                   rot=-90 + (36 if shift else 0)), fg))
    elif motif == "hearts":
        def heart(x, y, s, i, j):
            cx = x + s / 2 + (s / 2 if (j % 2) != shift else 0)
            cy = y + s / 2
            r = s * 0.18
            c.fill(R.circle(cx - r * 0.9, cy - r * 0.3, r) + R.circle(cx + r * 0.9, cy - r * 0.3, r)
                   + R.poly((cx - r * 1.85, cy), (cx + r * 1.85, cy), (cx, cy + r * 2.2)), fg)
        lattice(c, 3, heart)
    elif motif == "diamonds":
        lattice(c, 4, lambda x, y, s, i, j: c.fill(
            R.regular(x + s / 2, y + s / 2, s * 0.45, 4, 0), fg if (i + j) % 2 == shift else acc))
    elif motif == "diagonal":
        off = 16 if shift else 0
        for k in range(-4, 9):
            x = k * 32 + off
            c.fill(R.poly((x, 0), (x + 16, 0), (x + 16 + S, S), (x + S, S)), fg)
    elif motif == "rings":
        for k, r in enumerate(range(90, 0, -14)):
            c.fill(R.circle(64, 64, r), fg if (k % 2 == 0) != shift else bg)
    elif motif == "triangles":
        lattice(c, 4, lambda x, y, s, i, j: c.fill(
            R.poly((x, y + s), (x + s / 2, y), (x + s, y + s)) if (i + j + shift) % 2 == 0
            else R.poly((x, y), (x + s, y), (x + s / 2, y + s)), fg))
    elif motif == "plaid":
        off = 16 if shift else 0
        for k in range(4):
            c.fill(R.rect(0, k * 32 + off, S, k * 32 + off + 12), R.with_alpha(fg, 0.6))
            c.fill(R.rect(k * 32 + off, 0, k * 32 + off + 12, S), R.with_alpha(fg, 0.6))
            c.fill(R.rect(0, k * 32 + off + 20, S, k * 32 + off + 23), acc)
            c.fill(R.rect(k * 32 + off + 20, 0, k * 32 + off + 23, S), acc)
    elif motif == "bolts":
        def bolt(x, y, s, i, j):
            cx = x + (s / 2 if (j % 2) != shift else 0)
            c.fill(R.poly((cx + s * 0.55, y + s * 0.05), (cx + s * 0.25, y + s * 0.55), (cx + s * 0.5, y + s * 0.55),
                          (cx + s * 0.35, y + s * 0.98), (cx + s * 0.8, y + s * 0.4), (cx + s * 0.55, y + s * 0.4),
                          (cx + s * 0.75, y + s * 0.05)), fg)
        lattice(c, 3, bolt)
    elif motif == "crosses":
        def cross(x, y, s, i, j):
            cx, cy = x + s / 2 + (s / 2 if shift else 0), y + s / 2
            c.fill(R.rect(cx - s * 0.3, cy - s * 0.1, cx + s * 0.3, cy + s * 0.1)
                   + R.rect(cx - s * 0.1, cy - s * 0.3, cx + s * 0.1, cy + s * 0.3), fg)
        lattice(c, 4, cross)
    elif motif == "flowers":
        def flower(x, y, s, i, j):
            cx, cy = x + s / 2 + (s / 2 if (j % 2) != shift else 0), y + s / 2
            rot = 36 if shift else 0
            petals = []
            for k in range(5):
                a = math.radians(rot + k * 72 - 90)
                petals += R.circle(cx + math.cos(a) * s * 0.2, cy + math.sin(a) * s * 0.2, s * 0.15)
            c.fill(petals, fg)
            c.fill(R.circle(cx, cy, s * 0.12), acc)
        lattice(c, 3, flower)
    return c


# ------------------------------------------------------------------ flags
RED, WHITE, BLUE, GREEN, YELLOW, BLACK = H("d52b1e"), H("ffffff"), H("0a3a8c"), H("0e8a3e"), H("fcd116"), H("111111")


def hstripes(c, cols, weights=None):
    weights = weights or [1] * len(cols)
    tot = sum(weights)
    y = 0.0
    for col, w in zip(cols, weights):
        h = S * w / tot
        c.fill(R.rect(0, y, S, y + h + 0.01), col)
        y += h


def vstripes(c, cols):
    w = S / len(cols)
    for i, col in enumerate(cols):
        c.fill(R.rect(i * w, 0, (i + 1) * w + 0.01, S), col)


def nordic(c, bg, cross, inner=None):
    c.fill(R.rect(0, 0, S, S), bg)
    c.fill(R.rect(0, 52, S, 76) + R.rect(32, 0, 56, S), cross)
    if inner:
        c.fill(R.rect(0, 58, S, 70) + R.rect(38, 0, 50, S), inner)


def star(c, cx, cy, r, col, rot=-90.0):
    c.fill(R.star(cx, cy, r, r * 0.382, 5, rot), col)


def flag_china(c):
    c.fill(R.rect(0, 0, S, S), RED)
    u = S / 20
    star(c, 5 * u, 5 * u, 3 * u, YELLOW)
    for (x, y) in ((10, 2), (12, 4), (12, 7), (10, 9)):
        a = math.degrees(math.atan2(5 - y, 5 - x))
        star(c, x * u, y * u, 1 * u, YELLOW, rot=a)


def flag_korea(c):
    c.fill(R.rect(0, 0, S, S), WHITE)
    cx, cy, r = 64, 64, 28
    tilt = math.degrees(math.atan2(2, 3))
    red, blue = H("cd2e3a"), H("0047a0")
    c.fill(R.circle(cx, cy, r), blue)
    c.fill(R.transform(R.arc_band(cx, cy, r, 0.001, 180, 360, 48), rot=tilt, ox=cx, oy=cy), red)
    ax, ay = math.cos(math.radians(tilt)) * r / 2, math.sin(math.radians(tilt)) * r / 2
    c.fill(R.circle(cx - ax, cy - ay, r / 2), red)
    c.fill(R.circle(cx + ax, cy + ay, r / 2), blue)
    # trigrams: heaven, water, fire, earth; True = unbroken bar
    bars = {(-1, -1): (True, True, True), (1, -1): (False, True, False),
            (-1, 1): (True, False, True), (1, 1): (False, False, False)}
    for (sx, sy), kind in bars.items():
        ang = math.degrees(math.atan2(sy * 2, sx * 3))
        dist = 46
        bx, by = cx + math.cos(math.radians(ang)) * dist, cy + math.sin(math.radians(ang)) * dist
        shape = []
        for k, solid in enumerate(kind):
            off = (k - 1) * 7
            if solid:
                shape += R.rect(-12, off - 2.5, 12, off + 2.5)
            else:
                shape += R.rect(-12, off - 2.5, -1.5, off + 2.5) + R.rect(1.5, off - 2.5, 12, off + 2.5)
        c.fill(R.transform(shape, rot=ang + 90, tx=bx, ty=by), BLACK)


def flag_uk(c):
    blue, red = H("012169"), H("c8102e")
    c.fill(R.rect(0, 0, S, S), blue)
    c.fill(R.line(0, 0, S, S, 26, False) + R.line(S, 0, 0, S, 26, False), WHITE)
    c.fill(R.line(0, 0, S, S, 9, False) + R.line(S, 0, 0, S, 9, False), red)
    c.fill(R.rect(0, 47, S, 81) + R.rect(47, 0, 81, S), WHITE)
    c.fill(R.rect(0, 54, S, 74) + R.rect(54, 0, 74, S), red)


def flag_usa(c):
    red, blue = H("b22234"), H("3c3b6e")
    hstripes(c, [red if i % 2 == 0 else WHITE for i in range(13)])
    c.fill(R.rect(0, 0, 58, S * 7 / 13), blue)
    for row in range(9):
        n = 6 if row % 2 == 0 else 5
        for k in range(n):
            x = 5 + k * 9.6 + (0 if row % 2 == 0 else 4.8)
            star(c, x, 4.5 + row * 7.3, 2.6, WHITE)


def flag_turkey(c):
    red = H("e30a17")
    c.fill(R.rect(0, 0, S, S), red)
    c.fill(R.circle(50, 64, 30), WHITE)
    c.fill(R.circle(57.5, 64, 24), red)
    star(c, 86, 64, 12, WHITE, rot=180)


def flag_israel(c):
    blue = H("0038b8")
    c.fill(R.rect(0, 0, S, S), WHITE)
    c.fill(R.rect(0, 14, S, 32) + R.rect(0, 96, S, 114), blue)
    for rot in (-90, 90):
        outer = R.regular(64, 64, 26, 3, rot)[0]
        inner = list(reversed(R.regular(64, 64, 19, 3, rot)[0]))
        c.fill([outer, inner], blue)


def flag_brazil(c):
    c.fill(R.rect(0, 0, S, S), H("009c3b"))
    c.fill(R.poly((10, 64), (64, 12), (118, 64), (64, 116)), H("ffdf00"))
    c.fill(R.circle(64, 64, 28), H("002776"))
    c.fill(R.transform(R.arc_band(64, 100, 44, 39, 235, 305), rot=0), WHITE)
    for (x, y) in ((56, 76), (70, 82), (64, 70), (76, 72), (50, 84)):
        star(c, x, y, 2.5, WHITE)


def flag_greece(c):
    blue = H("0d5eaf")
    hstripes(c, [blue if i % 2 == 0 else WHITE for i in range(9)])
    c.fill(R.rect(0, 0, S * 5 / 9, S * 5 / 9), blue)
    u = S / 9
    c.fill(R.rect(0, 2 * u, 5 * u, 3 * u) + R.rect(2 * u, 0, 3 * u, 5 * u), WHITE)


def flag_seychelles(c):
    cols = [H("003f87"), H("fcd856"), H("d62828"), WHITE, H("007a3d")]
    pts = [(0, 0), (S * 2 / 3, 0), (S, 0), (S, S / 3), (S, S * 2 / 3), (S, S)]
    edge = [(0, 0), (S / 3, 0), (S * 2 / 3 + 20, 0), (S, S / 3), (S, S * 2 / 3), (S, S)]
    del pts
    for i, col in enumerate(cols):
        c.fill(R.poly((0, S), edge[i], edge[i + 1]) if i < 4 else R.poly((0, S), edge[4], edge[5]), col)
    c.fill(R.poly((0, S), (0, 0), edge[1]), cols[0])


def flag_panama(c):
    red, blue = H("da121a"), H("072357")
    c.fill(R.rect(0, 0, S, S), WHITE)
    c.fill(R.rect(64, 0, S, 64), red)
    c.fill(R.rect(0, 64, 64, S), blue)
    star(c, 32, 32, 13, blue)
    star(c, 96, 96, 13, red)


def flag_jamaica(c):
    c.fill(R.rect(0, 0, S, S), H("009b3a"))
    c.fill(R.poly((0, 0), (64, 64), (0, S)) + R.poly((S, 0), (64, 64), (S, S)), BLACK)
    c.fill(R.line(0, 0, S, S, 18, False) + R.line(S, 0, 0, S, 18, False), H("fed100"))


def flag_czechia(c):
    hstripes(c, [WHITE, H("d7141a")])
    c.fill(R.poly((0, 0), (64, 64), (0, S)), H("11457e"))


def flag_cuba(c):
    blue = H("002a8f")
    hstripes(c, [blue, WHITE, blue, WHITE, blue])
    c.fill(R.poly((0, 0), (60, 64), (0, S)), H("cf142b"))
    star(c, 21, 64, 13, WHITE)


def flag_chile(c):
    hstripes(c, [WHITE, H("d52b1e")])
    c.fill(R.rect(0, 0, 50, 64), H("0039a6"))
    star(c, 25, 32, 12, WHITE)


def flag_kuwait(c):
    hstripes(c, [H("007a3d"), WHITE, H("ce1126")])
    c.fill(R.poly((0, 0), (36, 43), (36, 85), (0, S)), BLACK)


def flag_switzerland(c):
    c.fill(R.rect(0, 0, S, S), H("da291c"))
    c.fill(R.rect(52, 24, 76, 104) + R.rect(24, 52, 104, 76), WHITE)


def flag_disc(bg, disc, dx=0.0, r=32):
    def f(c):
        c.fill(R.rect(0, 0, S, S), H(bg))
        c.fill(R.circle(64 + dx, 64, r), H(disc))
    return f


def flag_hs(cols, weights=None):
    return lambda c: hstripes(c, [H(x) for x in cols], weights)


def flag_vs(cols):
    return lambda c: vstripes(c, [H(x) for x in cols])


def flag_star(bg, col, cols=None):
    def f(c):
        if cols:
            hstripes(c, [H(x) for x in cols])
        else:
            c.fill(R.rect(0, 0, S, S), H(bg))
        star(c, 64, 64, 26, H(col))
    return f


def flag_laos(c):
    hstripes(c, [H("ce1126"), H("002868"), H("ce1126")], [1, 2, 1])
    c.fill(R.circle(64, 64, 20), WHITE)


def flag_botswana(c):
    c.fill(R.rect(0, 0, S, S), H("6da9d2"))
    c.fill(R.rect(0, 50, S, 78), WHITE)
    c.fill(R.rect(0, 55, S, 73), BLACK)


def flag_benin(c):
    hstripes(c, [H("fcd116"), H("e8112d")])
    c.fill(R.rect(0, 0, 51, S), H("008751"))


FLAGS = {
    "Austria": flag_hs(["c8102e", "ffffff", "c8102e"]),
    "Bangladesh": flag_disc("006a4e", "f42a41", dx=-6, r=30),
    "Belgium": flag_vs(["111111", "fdda24", "ef3340"]),
    "Benin": flag_benin,
    "Botswana": flag_botswana,
    "Brazil": flag_brazil,
    "Bulgaria": flag_hs(["ffffff", "00966e", "d62612"]),
    "Chad": flag_vs(["002664", "fecb00", "c60c30"]),
    "Chile": flag_chile,
    "China": flag_china,
    "Colombia": flag_hs(["fcd116", "003893", "ce1126"], [2, 1, 1]),
    "Cuba": flag_cuba,
    "Czechia": flag_czechia,
    "Denmark": lambda c: nordic(c, H("c8102e"), WHITE),
    "Estonia": flag_hs(["0072ce", "111111", "ffffff"]),
    "Finland": lambda c: nordic(c, WHITE, H("002f6c")),
    "France": flag_vs(["002654", "ffffff", "ed2939"]),
    "Germany": flag_hs(["111111", "dd0000", "ffce00"]),
    "Ghana": lambda c: (hstripes(c, [H("ce1126"), H("fcd116"), H("006b3f")]), star(c, 64, 64, 20, BLACK)),
    "Greece": flag_greece,
    "Hungary": flag_hs(["ce2939", "ffffff", "477050"]),
    "Iceland": lambda c: nordic(c, H("02529c"), WHITE, H("dc1e35")),
    "Indonesia": flag_hs(["ce1126", "ffffff"]),
    "Ireland": flag_vs(["169b62", "ffffff", "ff883e"]),
    "Israel": flag_israel,
    "Italy": flag_vs(["009246", "ffffff", "ce2b37"]),
    "Jamaica": flag_jamaica,
    "Japan": flag_disc("ffffff", "bc002d", r=30),
    "Kuwait": flag_kuwait,
    "Laos": flag_laos,
    "Lithuania": flag_hs(["fdb913", "006a44", "c1272d"]),
    "Netherlands": flag_hs(["ae1c28", "ffffff", "21468b"]),
    "Nigeria": flag_vs(["008751", "ffffff", "008751"]),
    "Norway": lambda c: nordic(c, H("ba0c2f"), WHITE, H("00205b")),
    "Palau": flag_disc("4aadd6", "ffde00", dx=-8, r=28),
    "Panama": flag_panama,
    "Poland": flag_hs(["ffffff", "dc143c"]),
    "Romania": flag_vs(["002b7f", "fcd116", "ce1126"]),
    "Russia": flag_hs(["ffffff", "0039a6", "d52b1e"]),
    "Seychelles": flag_seychelles,
    "Somalia": flag_star("4189dd", "ffffff"),
    "SouthKorea": flag_korea,
    "Sweden": lambda c: nordic(c, H("006aa7"), H("fecc00")),
    "Switzerland": flag_switzerland,
    "Thailand": flag_hs(["a51931", "f4f5f8", "2d2a4a", "f4f5f8", "a51931"], [1, 1, 2, 1, 1]),
    "Turkey": flag_turkey,
    "Ukraine": flag_hs(["0057b7", "ffd700"]),
    "UnitedKingdom": flag_uk,
    "UnitedStates": flag_usa,
    "Vietnam": flag_star("da251d", "ffcd00"),
}


def flag(name):
    c = R.Canvas(S, S)
    FLAGS[name](c)
    # a faint edge keeps white flags readable on a white cell
    c.fill(R.rrect_frame(0, 0, S, S, 4, 3), (0, 0, 0, 0.12))
    return c


# ------------------------------------------------------------------ tails
# Trails stretch along u (x), so the looks are bands across v (y) with soft edges.
TAILS = [
    ("soft", ["ffffff"]),
    ("bands", ["ff595e", "ffca3a", "8ac926", "1982c4", "6a4c93"]),
    ("soft", ["ffd166", "ef476f"]),
    ("soft", ["caf0f8", "0096c7"]),
    ("bands", ["ff70a6", "ffffff", "ff70a6"]),
    ("dashes", ["ffffff", "3a86ff"]),
    ("sparkle", ["ffe066", "ff9f1c"]),
    ("zigzag", ["06d6a0", "ffffff"]),
    ("bands", ["111111", "ffd60a", "111111"]),
    ("soft", ["b8f2e6", "5e60ce"]),
    ("dots", ["ff006e", "ffbe0b"]),
    ("bands", ["e63946", "f1faee", "457b9d"]),
    ("sparkle", ["ffffff", "7209b7"]),
    ("soft", ["80ffdb", "48bfe3"]),
    ("chevrons", ["fb5607", "ffbe0b"]),
    ("hearts", ["ff4d6d", "ffccd5"]),
    ("stars", ["ffd60a", "4361ee"]),
    ("bands", ["2a9d8f", "e9c46a", "f4a261", "e76f51"]),
    ("dashes", ["c77dff", "240046"]),
    ("soft", ["fff3b0", "e09f3e"]),
]


def edge_alpha(y):
    """Transparent at both edges of the trail, opaque in the middle."""
    t = abs(y - S / 2) / (S / 2)
    return R.clamp01((1.0 - t) * 2.2)


def tail(desc):
    kind, cols = desc
    cols = [H(x) for x in cols]
    c = R.Canvas(S, S)
    if kind == "soft":
        inner = cols[0]
        outer = cols[-1]
        c.paint_all(lambda x, y: R.with_alpha(R.mix(inner, outer, abs(y - S / 2) / (S / 2)), edge_alpha(y)))
    else:
        n = len(cols)
        base = cols[0] if kind != "bands" else None

        def band(x, y):
            if base is not None:
                colr = base
            else:
                k = min(n - 1, int((y - 8) / (S - 16) * n)) if 8 <= y < S - 8 else (0 if y < 8 else n - 1)
                colr = cols[k]
            return R.with_alpha(colr, edge_alpha(y))
        c.paint_all(band)
        fg = cols[-1]
        if kind == "dashes":
            for k in range(4):
                c.fill(R.rrect(k * 32 + 4, 56, k * 32 + 26, 72, 8), fg)
        elif kind == "sparkle":
            for (x, y, r) in ((16, 60, 10), (52, 76, 7), (84, 54, 11), (112, 70, 6), (36, 46, 4), (100, 86, 4)):
                c.fill(R.star(x, y, r, r * 0.3, 4), fg)
        elif kind == "zigzag":
            pts = [(x, 64 + (12 if (x // 16) % 2 else -12)) for x in range(-16, S + 32, 16)]
            c.fill(R.polyline(pts, 9), fg)
        elif kind == "dots":
            for k in range(4):
                c.fill(R.circle(k * 32 + 16, 64, 11), fg)
        elif kind == "chevrons":
            for k in range(4):
                x = k * 32
                c.fill(R.polyline([(x + 6, 44), (x + 22, 64), (x + 6, 84)], 8), fg)
        elif kind == "hearts":
            for k in range(4):
                cx, cy, r = k * 32 + 16, 62, 6
                c.fill(R.circle(cx - 5, cy - 2, r) + R.circle(cx + 5, cy - 2, r)
                       + R.poly((cx - 11, cy + 1), (cx + 11, cy + 1), (cx, cy + 13)), fg)
        elif kind == "stars":
            for k in range(4):
                c.fill(R.star(k * 32 + 16, 64, 13, 5.5), fg)
    return c


def build(root):
    for i, desc in enumerate(PATTERNS):
        write_canvas(root, f"Textures/Character/Pattern/{i:02d}.png", pattern(desc, 0))
        write_canvas(root, f"Textures/Character/Pattern/{i:02d}b.png", pattern(desc, 1))
    for name in sorted(FLAGS):
        write_canvas(root, f"Textures/Character/Flag/{name}.png", flag(name))
    for i, desc in enumerate(TAILS):
        write_canvas(root, f"Textures/Character/Tail/{i:02d}.png", tail(desc))
