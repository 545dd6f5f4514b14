"""The game's own house adverts (Textures/Ads/): for each promotion a banner strip (640 x 100, the
320 x 50 banner at 2x), a medium rectangle (600 x 500) and a full-screen picture (540 x 960). The
sibling games reuse their cross-promotion art; the coin pack and the characters are drawn here."""
import crosspromo as CP
from hl import raster as R
from hl.out import write_canvas

H = R.hexcol
WHITE = (1, 1, 1, 1)
INK = H("2b2233")
SIZES = {"Banner": (640, 100), "MRec": (600, 500), "Full": (540, 960)}

THEMES = {
    "Veltrip": (H("5ec8ff"), H("e8f9ff"), H("ff7b00")),
    "Orbanet": (H("140f3c"), H("3a1f6e"), H("f72585")),
    "Cindral": (H("1b0a14"), H("5a1520"), H("ff9f1c")),
    "Coins": (H("ffb703"), H("fff3b0"), H("fb8500")),
    "Characters": (H("8338ec"), H("c8b6ff"), H("06d6a0")),
}


def coin(c, x, y, r):
    c.fill(R.circle(x, y + r * 0.12, r), H("b7791f"))
    c.fill(R.circle(x, y, r), R.radial(x - r * 0.3, y - r * 0.3, r * 1.4, [(0, H("fff1a8")), (1, H("f4a300"))]))
    c.fill(R.ring(x, y, r * 0.78, r * 0.66), (1, 1, 1, 0.55))
    c.fill(R.rect(x - r * 0.12, y - r * 0.42, x + r * 0.12, y + r * 0.42), (1, 1, 1, 0.7))


def cube_character(c, x, y, s, body, eye=INK):
    c.fill(R.rrect(x - s, y - s + s * 0.18, x + s, y + s + s * 0.18, s * 0.25), R.shade(body, 0.6))
    c.fill(R.rrect(x - s, y - s, x + s, y + s, s * 0.25), body)
    c.fill(R.ellipse(x - s * 0.38, y - s * 0.1, s * 0.16, s * 0.22) + R.ellipse(x + s * 0.38, y - s * 0.1, s * 0.16, s * 0.22), eye)
    c.fill(R.rrect(x - s * 0.35, y + s * 0.38, x + s * 0.35, y + s * 0.5, s * 0.06), eye)


def play_button(c, x, y, r, col):
    c.fill(R.circle(x, y + r * 0.1, r), R.shade(col, 0.6))
    c.fill(R.circle(x, y, r), col)
    c.fill(R.poly((x - r * 0.3, y - r * 0.45), (x + r * 0.5, y), (x - r * 0.3, y + r * 0.45)), WHITE)


def hero(c, name, x, y, s):
    """The promotion's picture, centred at (x, y), about 2s across."""
    if name == "Coins":
        for dx, dy, k in ((-0.9, 0.35, 0.55), (0.85, 0.4, 0.5), (0.0, -0.15, 0.8), (-0.45, -0.7, 0.45), (0.6, -0.65, 0.4)):
            coin(c, x + dx * s, y + dy * s, k * s)
    elif name == "Characters":
        for dx, dy, k, col in ((-1.0, 0.3, 0.42, H("ef476f")), (1.0, 0.3, 0.42, H("118ab2")), (0, -0.1, 0.6, H("ffd166"))):
            cube_character(c, x + dx * s, y + dy * s, k * s, col)
    else:
        icon = CP.app_icon(name)
        scale = max(1, int(round(192 / (2 * s))))
        c.blit(icon, int(x - 96 / scale), int(y - 96 / scale), scale)


def advert(name, kind):
    w, h = SIZES[kind]
    top, bottom, accent = THEMES[name]
    c = R.Canvas(w, h)
    c.fill(R.rect(0, 0, w, h), R.linear(0, 0, 0, h, [(0, top), (1, bottom)]))
    if kind == "Banner":
        hero(c, name, 60, 50, 40)
        c.fill(R.rrect(130, 30, 470, 42, 6) + R.rrect(130, 58, 400, 70, 6), (1, 1, 1, 0.75))
        play_button(c, 580, 50, 32, accent)
    elif kind == "MRec":
        if name in CP.GAMES:
            c.blit(CP.GAMES[name](0), 44, 40)
        else:
            hero(c, name, 300, 200, 130)
        c.fill(R.rrect(44, 350, 420, 372, 10) + R.rrect(44, 392, 330, 414, 10), (1, 1, 1, 0.75))
        play_button(c, 512, 400, 50, accent)
    else:
        if name in CP.GAMES:
            c.blit(CP.GAMES[name](1), 14, 150)
            hero(c, name, 270, 600, 96)
        else:
            hero(c, name, 270, 420, 200)
        c.fill(R.rrect(90, 760, 450, 790, 14) + R.rrect(140, 812, 400, 840, 14), (1, 1, 1, 0.75))
        play_button(c, 270, 890, 48, accent)
    c.fill(R.rrect_frame(0, 0, w, h, 0, 4), (1, 1, 1, 0.35))
    return c


def build(root):
    for name in sorted(THEMES):
        for kind in sorted(SIZES):
            write_canvas(root, f"Textures/Ads/{name}_{kind}.png", advert(name, kind))
