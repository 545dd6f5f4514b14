"""Pictures of the maker's three sibling games (Textures/CrossPromo/): two screenshots and an icon each."""
import math
import random

from hl import raster as R
from hl.out import write_canvas

H = R.hexcol
W, HH = 512, 288
WHITE = (1, 1, 1, 1)
INK = H("2b2233")


def hills(c, base_y, amp, period, phase, col, w=W, h=HH):
    pts = [(x, base_y + amp * math.sin(2 * math.pi * x / period + phase)) for x in range(0, w + 16, 16)]
    c.fill([R.positive(pts + [(w, h), (0, h)])], col)


def bike(c, x, y, s, col=INK, rider=H("fc1368")):
    c.fill(R.ring(x - 28 * s, y, 18 * s, 13 * s) + R.ring(x + 28 * s, y, 18 * s, 13 * s), col)
    c.fill(R.polyline([(x - 28 * s, y), (x - 4 * s, y - 26 * s), (x + 20 * s, y - 26 * s), (x + 28 * s, y),
                       (x, y), (x - 4 * s, y - 26 * s)], 5 * s), col)
    c.fill(R.polyline([(x - 4 * s, y - 30 * s), (x + 4 * s, y - 56 * s), (x + 22 * s, y - 30 * s)], 9 * s), rider)
    c.fill(R.circle(x + 6 * s, y - 68 * s, 10 * s), H("ffd23f"))


def veltrip(variant):
    c = R.Canvas(W, HH)
    sky = [(0, H("5ec8ff")), (1, H("e8f9ff"))] if variant == 0 else [(0, H("ff7e5f")), (1, H("feb47b"))]
    c.fill(R.rect(0, 0, W, HH), R.linear(0, 0, 0, HH, sky))
    c.fill(R.circle(400 if variant == 0 else 120, 70, 34), H("fff3b0"))
    hills(c, 170, 26, 300, 0.5 + variant, H("7bd389") if variant == 0 else H("b5838d"))
    hills(c, 210, 20, 220, 2.0 + variant, H("3fa34d") if variant == 0 else H("6d597a"))
    for k in range(6):
        tx = 40 + k * 85 + variant * 30
        ty = 200 + 14 * math.sin(k * 1.7)
        c.fill(R.poly((tx, ty - 46), (tx + 18, ty), (tx - 18, ty)), H("2d6a4f") if variant == 0 else H("355070"))
    hills(c, 250, 10, 400, 1.0, H("f4e285") if variant == 0 else H("e56b6f"))
    bike(c, 250 if variant == 0 else 330, 236, 1.2)
    return c


def starfield(c, seed, n=70, w=W, h=HH):
    rnd = random.Random(seed)
    for _ in range(n):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(0.8, 2.4)
        c.fill(R.circle(x, y, r), (1, 1, 1, rnd.uniform(0.4, 1.0)))


def planet(c, x, y, r, col, ring=False):
    c.fill(R.circle(x, y, r), col)
    c.fill(R.circle(x - r * 0.3, y - r * 0.3, r * 0.55), R.with_alpha(R.shade(col, 0.3), 0.5))
    if ring:
        c.fill(R.transform(R.ring(x, y, r * 1.7, r * 1.45), sy=0.32, rot=-18, ox=x, oy=y), H("ffe066"))


def orbanet(variant):
    c = R.Canvas(W, HH)
    c.fill(R.rect(0, 0, W, HH), R.linear(0, 0, W, HH, [(0, H("140f3c")), (1, H("3a1f6e"))]))
    starfield(c, 11 + variant)
    spots = [(120, 180, 60, H("4cc9f0"), False), (330, 90, 44, H("f72585"), True), (450, 220, 28, H("80ffdb"), False)]
    if variant:
        spots = [(400, 170, 70, H("ff9f1c"), True), (150, 80, 36, H("4cc9f0"), False), (90, 230, 24, H("c77dff"), False)]
    for (x, y, r, col, ring) in spots:
        c.fill(R.ring(x, y, r + 26, r + 22), (1, 1, 1, 0.25))
        planet(c, x, y, r, col, ring)
    cx, cy = (220, 120) if variant == 0 else (260, 110)
    c.fill(R.polyline([(spots[0][0], spots[0][1] - spots[0][2]), (cx, cy - 20),
                       (spots[1][0] - spots[1][2], spots[1][1])], 3), (1, 1, 1, 0.5))
    c.fill(R.rrect(cx - 16, cy - 16, cx + 16, cy + 16, 6), H("ffd23f"))
    c.fill(R.ellipse(cx - 6, cy - 3, 3, 4) + R.ellipse(cx + 6, cy - 3, 3, 4), INK)
    return c


def dragon(c, x, y, s, col=H("8ac926")):
    c.fill(R.poly((x - 50 * s, y + 6 * s), (x + 30 * s, y - 10 * s), (x + 40 * s, y + 12 * s)), col)
    c.fill(R.poly((x - 10 * s, y - 4 * s), (x + 10 * s, y - 60 * s), (x + 24 * s, y - 8 * s)), R.shade(col, -0.2))
    c.fill(R.poly((x + 30 * s, y - 10 * s), (x + 62 * s, y - 16 * s), (x + 46 * s, y + 8 * s)), col)
    c.fill(R.circle(x + 50 * s, y - 10 * s, 3 * s), INK)
    c.fill(R.poly((x + 62 * s, y - 12 * s), (x + 100 * s, y - 22 * s), (x + 96 * s, y + 2 * s)), H("ffb703"))


def cindral(variant):
    c = R.Canvas(W, HH)
    c.fill(R.rect(0, 0, W, HH), R.linear(0, 0, 0, HH, [(0, H("1b0a14")), (1, H("5a1520"))]))
    rnd = random.Random(21 + variant)
    for k in range(12):
        x = k * 46 + rnd.uniform(-8, 8)
        c.fill(R.poly((x - 22, 0), (x + 22, 0), (x + rnd.uniform(-4, 4), rnd.uniform(40, 90))), H("3a1626"))
        c.fill(R.poly((x, HH - 40), (x + 24, HH - 40), (x + 12, HH - 40 - rnd.uniform(20, 60))), H("3a1626"))
    c.fill(R.rect(0, HH - 44, W, HH), R.linear(0, HH - 44, 0, HH, [(0, H("ff9f1c")), (1, H("d00000"))]))
    for k in range(8):
        x = rnd.uniform(0, W)
        c.fill(R.circle(x, HH - 50 - rnd.uniform(0, 120), rnd.uniform(2, 5)), H("ffd166"))
    dragon(c, 200 if variant == 0 else 300, 140 if variant == 0 else 110, 1.6,
           H("8ac926") if variant == 0 else H("4cc9f0"))
    return c


def app_icon(kind):
    """Each game's own icon: its hero on its colours, in a rounded square."""
    c = R.Canvas(192, 192)
    box = R.rrect(0, 0, 192, 192, 42)
    if kind == "Veltrip":
        c.fill(box, R.linear(0, 0, 0, 192, [(0, H("5ec8ff")), (1, H("e8f9ff"))]))
        c.fill(R.circle(150, 44, 22), H("fff3b0"))
        sub = R.Canvas(192, 192)
        hills(sub, 120, 14, 200, 0.3, H("3fa34d"), 192, 192)
        sub.fill(R.rect(0, 150, 192, 192), H("f4e285"))
        bike(sub, 96, 146, 1.25)
    elif kind == "Orbanet":
        c.fill(box, R.linear(0, 0, 192, 192, [(0, H("140f3c")), (1, H("3a1f6e"))]))
        sub = R.Canvas(192, 192)
        starfield(sub, 5, 24, 192, 192)
        planet(sub, 96, 104, 48, H("f72585"), True)
        sub.fill(R.rrect(124, 26, 156, 58, 7), H("ffd23f"))
        sub.fill(R.ellipse(134, 40, 3, 4) + R.ellipse(146, 40, 3, 4), INK)
    else:
        c.fill(box, R.linear(0, 0, 0, 192, [(0, H("1b0a14")), (1, H("5a1520"))]))
        sub = R.Canvas(192, 192)
        sub.fill(R.rect(0, 160, 192, 192), R.linear(0, 160, 0, 192, [(0, H("ff9f1c")), (1, H("d00000"))]))
        dragon(sub, 66, 104, 1.05)
    # keep the picture inside the rounded corners
    mask = R.Canvas(192, 192)
    mask.fill(box, WHITE)
    for i in range(0, len(sub.px), 4):
        a = mask.px[i + 3]
        for k in range(4):
            sub.px[i + k] *= a
    c.blit(sub, 0, 0)
    c.fill(R.rrect_frame(0, 0, 192, 192, 42, 6), (1, 1, 1, 0.6))
    return c


GAMES = {"Veltrip": veltrip, "Orbanet": orbanet, "Cindral": cindral}


def build(root):
    for name in sorted(GAMES):
        write_canvas(root, f"Textures/CrossPromo/{name}_Landscape_L.png", GAMES[name](0))
        write_canvas(root, f"Textures/CrossPromo/{name}_Landscape_R.png", GAMES[name](1))
        write_canvas(root, f"Textures/CrossPromo/{name}_AppIcon.png", app_icon(name))
