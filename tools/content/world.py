"""Play-world textures (Textures/TD/): obstacle body and face, coin, dead line, hints, particles, near wall."""
import random

from hl import raster as R
from hl.out import write_canvas
from blocks import facet_base

H = R.hexcol
WHITE = (1.0, 1.0, 1.0, 1.0)


def obstacle_body():
    c = R.Canvas(128, 128, H("2a2a33"))
    facet_base(c, H("2a2a33"), random.Random(7), cells=3, spread=0.35)
    c.fill(R.rrect_frame(0, 0, 128, 128, 4, 8), H("44444f"))
    c.fill(R.rect(0, 120, 128, 128), H("16161c"))
    return c


def obstacle_face():
    """Greyscale: the game tints it white, sky blue, pink or green."""
    c = R.Canvas(128, 128)
    c.fill(R.rrect(6, 6, 122, 122, 18), H("e6e6e6"))
    c.fill(R.rrect(6, 6, 122, 112, 18), WHITE)
    # a low-poly gem facet in the middle
    c.fill(R.poly((64, 30), (98, 64), (64, 98), (30, 64)), H("f2f2f2"))
    c.fill(R.poly((64, 30), (98, 64), (64, 64)), H("d4d4d4"))
    c.fill(R.poly((30, 64), (64, 98), (64, 64)), H("c4c4c4"))
    return c


def coin(size=128, face="star"):
    c = R.Canvas(size, size)
    s = size / 128
    gold, dark, light = H("ffc61a"), H("e08a00"), H("fff0a0")
    c.fill(R.regular(64 * s, 66 * s, 58 * s, 12, 0), dark)
    c.fill(R.regular(64 * s, 62 * s, 58 * s, 12, 0), gold)
    c.fill(R.regular(64 * s, 62 * s, 44 * s, 12, 0), H("ffb000"))
    # facets: alternate light and dark wedges for the low-poly shine
    pts = R.regular(64 * s, 62 * s, 44 * s, 12, 0)[0]
    for i in range(12):
        a, b = pts[i], pts[(i + 1) % 12]
        col = light if i in (8, 9) else (H("ffd23f") if i % 2 else H("ffbe0b"))
        c.fill(R.poly((64 * s, 62 * s), a, b), col)
    if face == "star":
        c.fill(R.star(64 * s, 63 * s, 26 * s, 11 * s), H("e08a00"))
        c.fill(R.star(64 * s, 61 * s, 26 * s, 11 * s), H("fff6c8"))
    return c


def dead_line():
    """Tiles horizontally: a glowing hazard band, opaque core, soft top."""
    c = R.Canvas(256, 64)
    c.fill(R.rect(0, 0, 256, 64), R.linear(0, 0, 0, 64, [(0, H("ff3b6b", 0.0)), (0.55, H("ff3b6b", 0.55)),
                                                            (1, H("ff3b6b", 0.8))]))
    c.fill(R.rect(0, 36, 256, 52), H("ff2d55"))
    for k in range(-1, 9):
        x = k * 32
        c.fill(R.poly((x, 52), (x + 16, 36), (x + 32, 36), (x + 16, 52)), H("ffe14d"))
    c.fill(R.rect(0, 34, 256, 37), WHITE)
    c.fill(R.rect(0, 52, 256, 64), H("b3002d"))
    return c


def hand(c, cx, cy, s, rot=0.0, col=WHITE, outline=H("2b2233")):
    """A pointing hand: palm, index finger up, a folded thumb."""
    parts = (R.rrect(-16, -2, 20, 34, 12) + R.rrect(-8, -44, 6, 4, 7)
             + R.rrect(6, -16, 18, 6, 6) + R.rrect(-28, 2, -10, 16, 7) + R.rrect(14, -8, 26, 12, 6))
    sh = R.transform(parts, s, s, rot, cx, cy)
    for dx, dy in ((-3, 0), (3, 0), (0, -3), (0, 3), (2, 2), (-2, 2), (2, -2), (-2, -2)):
        c.fill(R.transform(sh, tx=dx, ty=dy), outline)
    c.fill(sh, col)


def ripple(c, cx, cy, r, col, a=0.9):
    c.fill(R.ring(cx, cy, r, r - 6), R.with_alpha(col, a))
    c.fill(R.ring(cx, cy, r * 0.6, r * 0.6 - 5), R.with_alpha(col, a * 0.7))


def hint(kind):
    c = R.Canvas(256, 256)
    pink, sky = H("ff4f8b"), H("3ec1ff")
    if kind == "left":
        c.fill(R.polyline([(150, 70), (80, 70)], 16) + R.poly((46, 70), (86, 44), (86, 96)), pink)
        ripple(c, 139, 124, 46, pink)
        hand(c, 140, 190, 1.5)
    elif kind == "right":
        c.fill(R.polyline([(106, 70), (176, 70)], 16) + R.poly((210, 70), (170, 44), (170, 96)), sky)
        ripple(c, 139, 124, 46, sky)
        hand(c, 140, 190, 1.5)
    else:
        # one tap: a zigzag path and a single tap
        c.fill(R.polyline([(40, 200), (110, 120), (60, 70), (140, 20)], 12), H("ffc61a"))
        ripple(c, 181, 114, 52, H("ffc61a"))
        hand(c, 182, 180, 1.5)
    return c


def particle(kind):
    c = R.Canvas(64, 64)
    if kind == "soft":
        c.fill(R.circle(32, 32, 31), R.radial(32, 32, 31, [(0, WHITE), (0.5, (1, 1, 1, 0.7)), (1, (1, 1, 1, 0))]))
    elif kind == "shard":
        c.fill(R.poly((32, 4), (58, 52), (8, 44)), (0.85, 0.85, 0.85, 1))
        c.fill(R.poly((32, 4), (58, 52), (34, 36)), WHITE)
    elif kind == "spark":
        c.fill(R.circle(32, 32, 30), R.radial(32, 32, 30, [(0, (1, 1, 1, 0.6)), (1, (1, 1, 1, 0))]))
        c.fill(R.star(32, 32, 30, 6, 4, 0), WHITE)
    elif kind == "sparkle":
        c.fill(R.star(32, 32, 30, 9, 4, -90), WHITE)
        c.fill(R.circle(32, 32, 8), WHITE)
    elif kind == "ring":
        c.fill(R.ring(32, 32, 30, 24), WHITE)
    elif kind == "cube":
        c.fill(R.poly((32, 6), (56, 18), (32, 30), (8, 18)), WHITE)
        c.fill(R.poly((8, 18), (32, 30), (32, 58), (8, 46)), (0.8, 0.8, 0.8, 1))
        c.fill(R.poly((56, 18), (32, 30), (32, 58), (56, 46)), (0.65, 0.65, 0.65, 1))
    return c


def near_wall():
    c = R.Canvas(128, 128, H("f4f4f4"))
    facet_base(c, H("f4f4f4"), random.Random(3), cells=2, spread=0.12)
    return c


WORLD = {
    "ObstacleBody": obstacle_body,
    "ObstacleFace": obstacle_face,
    "Coin": coin,
    "DeadLine": dead_line,
    "HintLeft": lambda: hint("left"),
    "HintRight": lambda: hint("right"),
    "HintOneTap": lambda: hint("onetap"),
    "PS_JumpBurst": lambda: particle("soft"),
    "PS_JumpShard": lambda: particle("shard"),
    "PS_WallHit": lambda: particle("spark"),
    "PS_DeathBurst": lambda: particle("cube"),
    "PS_CoinBurst": lambda: particle("sparkle"),
    "PS_CoinRing": lambda: particle("ring"),
    "PS_Tail": lambda: particle("soft"),
    "WallNear": near_wall,
}


def build(root):
    for name in sorted(WORLD):
        write_canvas(root, f"Textures/TD/{name}.png", WORLD[name]())
