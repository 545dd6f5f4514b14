"""The game's application icon (Textures/App/): the default smiley cube on the game's sky.

Drawn from shapes at every size the desktop's icon theme asks for, so small sizes stay crisp instead of
being shrunk from a large picture; the smallest sizes drop the coin, star and cheeks that would blur.
The window uses the 256 px one; the installer copies each size into the hicolor theme.
"""
from hl import raster as R
from hl.out import write_canvas
from world import coin

H = R.hexcol
SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
INK = H("2b2233")
FACE = H("ffd23f")
CHEEK = H("ff7aa2")


def icon(size):
    k = size / 256.0
    detailed = size >= 32
    c = R.Canvas(size, size)
    c.fill(R.rrect(0, 0, size, size, 56 * k), R.linear(0, 0, 0, size, [(0, H("2f7fe0")), (1, H("bfe9ff"))]))
    x0, y0 = 64 * k, 56 * k
    side = 128 * k

    def at(x, y):
        return x0 + x * k, y0 + y * k

    c.fill(R.rrect(58 * k, 66 * k, 198 * k, 206 * k, 22 * k), (0, 0, 0, 0.2))
    c.fill(R.rrect(x0, y0, x0 + side, y0 + side, 10 * k), FACE)
    c.fill(R.rrect_frame(x0, y0, x0 + side, y0 + side, 10 * k, max(1.0, 6 * k)), R.shade(FACE, -0.12))
    for ex in (40, 88):
        cx, cy = at(ex, 54)
        c.fill(R.ellipse(cx, cy, 10 * k, 14 * k), INK)
        if detailed:
            hx, hy = at(ex + 3, 49)
            c.fill(R.circle(hx, hy, 3.5 * k), (1, 1, 1, 1))
    mx, my = at(64, 72)
    c.fill(R.arc_band(mx, my, 24 * k, 17 * k, 20, 160), INK)
    if detailed:
        for ex in (26, 102):
            cx, cy = at(ex, 80)
            c.fill(R.ellipse(cx, cy, 10 * k, 6 * k), CHEEK, 0.7)
        c.fill(R.star(210 * k, 50 * k, 26 * k, 10 * k), (1, 1, 1, 1))
        c.blit(coin(int(round(64 * k))), int(round(20 * k)), int(round(170 * k)))
    if detailed:
        c.fill(R.rrect_frame(x0, y0, x0 + side, y0 + side, 12 * k, 6 * k), R.with_alpha(INK, 0.4))
    return c


def build(root):
    for size in SIZES:
        write_canvas(root, f"Textures/App/hoplark_{size}.png", icon(size))
