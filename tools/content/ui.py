"""Screen art (Textures/UI/): logo, icons, buttons, frames, bars, coin packs, notification icon.

Sizes are the sizes shown on the 1080 x 1920 reference canvas, so they stay sharp on 2x screens.
Glyph icons are white with a soft shadow so the layout can tint them; coins, stars, locks and badges
keep their own colours. 9-sliced pictures carry a .sprite.json with their borders.
"""
import math

from hl import raster as R
from hl import letters
from hl.out import write_canvas
import characters
import monsters
import voxel
from world import coin, hand

H = R.hexcol
WHITE = (1.0, 1.0, 1.0, 1.0)
INK = H("2b2233")
PINK = H("fc1368")   # the game's "on" colour
SKY = H("3ec1ff")
GREEN = H("3ed37a")
GOLD = H("ffc61a")
RED = H("ff3b4f")
SHADOW = (0.0, 0.0, 0.0, 0.22)
S = 128


def glyph(shape, c=None, col=WHITE, shadow=True, evenodd=False):
    c = c or R.Canvas(S, S)
    if shadow:
        c.fill(R.transform(shape, tx=0, ty=5), SHADOW, evenodd=evenodd)
    c.fill(shape, col, evenodd=evenodd)
    return c


def nine(border, ppu=100):
    return {"border": list(border), "pixelsPerUnit": ppu}


# ------------------------------------------------------------------ glyph icons (white)
def i_play():
    return glyph(R.transform(R.poly((40, 22), (102, 64), (40, 106)), tx=0))


def i_pause():
    return glyph(R.rrect(30, 24, 54, 104, 6) + R.rrect(74, 24, 98, 104, 6))


def i_settings():
    sh = []
    for k in range(8):
        sh += R.transform(R.rrect(54, 10, 74, 34, 4), rot=45 * k, ox=64, oy=64)
    sh += R.circle(64, 64, 38)
    c = R.Canvas(S, S)
    c.fill(R.transform(sh, ty=5), SHADOW)
    c.fill(R.transform(R.circle(64, 64, 15), ty=5), SHADOW, erase=False)
    c.fill(sh, WHITE)
    c.fill(R.circle(64, 64, 15), (0, 0, 0, 1), erase=True)
    return c


def i_shop():
    sh = (R.poly((18, 30), (36, 30), (46, 82), (100, 82), (110, 42), (40, 42), (38, 30))
          + R.circle(52, 98, 9) + R.circle(94, 98, 9) + R.rect(18, 26, 40, 36))
    return glyph(sh)


def i_back():
    return glyph(R.polyline([(92, 64), (38, 64)], 18) + R.polyline([(64, 32), (34, 64), (64, 96)], 18))


def i_home():
    return glyph(R.poly((64, 16), (112, 58), (100, 58), (100, 108), (76, 108), (76, 80), (52, 80), (52, 108),
                        (28, 108), (28, 58), (16, 58)))


def i_leaderboard():
    return glyph(R.rrect(14, 58, 46, 108, 4) + R.rrect(48, 30, 80, 108, 4) + R.rrect(82, 72, 114, 108, 4)
                 + R.star(64, 16, 12, 5))


def i_achievements():
    sh = (R.poly((34, 18), (94, 18), (90, 56), (64, 76), (38, 56)) + R.rect(58, 72, 70, 92)
          + R.rrect(40, 92, 88, 108, 4)
          + R.ring(34, 38, 18, 10) + R.ring(94, 38, 18, 10))
    return glyph(sh)


def i_share():
    sh = (R.circle(92, 30, 15) + R.circle(36, 64, 15) + R.circle(92, 98, 15)
          + R.line(92, 30, 36, 64, 8) + R.line(36, 64, 92, 98, 8))
    return glyph(sh)


def i_daily_challenge():
    c = R.Canvas(S, S)
    sh = R.ring(64, 66, 48, 36) + R.ring(64, 66, 26, 16) + R.circle(64, 66, 7)
    glyph(sh, c)
    glyph(R.line(64, 66, 104, 22, 8) + R.poly((104, 22), (118, 20), (108, 34)), c)
    return c


def i_daily_reward():
    sh = (R.rrect(22, 52, 106, 110, 6) + R.rrect(14, 38, 114, 58, 6)
          + R.transform(R.ellipse(50, 28, 18, 10), rot=25, ox=50, oy=28)
          + R.transform(R.ellipse(78, 28, 18, 10), rot=-25, ox=78, oy=28))
    c = glyph(sh)
    c.fill(R.rect(58, 38, 70, 110), (0, 0, 0, 1), erase=True)
    return c


def i_characters():
    c = R.Canvas(S, S)
    glyph(R.rrect(20, 20, 108, 108, 18), c)
    c.fill(R.ellipse(48, 58, 7, 10) + R.ellipse(80, 58, 7, 10) + R.arc_band(64, 72, 20, 13, 20, 160), INK)
    return c


def i_remove_ads():
    c = R.Canvas(S, S)
    ad, _ = letters.text_shape("A", 28, 40, 48, 0.22)
    glyph(R.rrect(12, 28, 116, 100, 14), c)
    c.fill(R.transform(ad, tx=0), INK)
    c.fill(R.rrect(68, 40, 78, 88, 4) + R.ring(70, 64, 24, 14), INK)
    c.fill(R.rect(60, 36, 72, 92), WHITE)
    c.fill(R.ring(64, 64, 62, 52) + R.line(22, 106, 106, 22, 10, False), RED)
    return c


def i_music(on):
    sh = (R.ellipse(40, 96, 16, 12) + R.ellipse(92, 84, 16, 12) + R.rect(48, 24, 58, 96)
          + R.rect(100, 14, 110, 84) + R.poly((48, 24), (110, 12), (110, 30), (48, 42)))
    c = glyph(sh)
    if not on:
        c.fill(R.line(16, 16, 112, 112, 20, True), (0, 0, 0, 1), erase=True)
        glyph(R.line(20, 20, 108, 108, 10), c, RED)
    return c


def i_sound(on):
    sh = R.poly((16, 48), (40, 48), (70, 20), (70, 108), (40, 80), (16, 80))
    c = glyph(sh)
    if on:
        glyph(R.arc_band(70, 64, 24, 15, -50, 50) + R.arc_band(70, 64, 44, 35, -50, 50), c)
    else:
        glyph(R.line(86, 46, 114, 82, 10) + R.line(114, 46, 86, 82, 10), c, RED)
    return c


def i_ghost(on):
    # A sheet ghost: round head, wavy hem, two eyes cut through.
    sh = R.circle(64, 54, 40) + R.rect(24, 54, 104, 96)
    for x in (37.3, 64, 90.7):
        sh += R.circle(x, 96, 13.4)
    c = glyph(sh)
    c.fill(R.ellipse(50, 54, 7, 10) + R.ellipse(78, 54, 7, 10), (0, 0, 0, 1), erase=True)
    if not on:
        c.fill(R.line(16, 16, 112, 112, 20, True), (0, 0, 0, 1), erase=True)
        glyph(R.line(20, 20, 108, 108, 10), c, RED)
    return c


def i_video():
    c = glyph(R.rrect(14, 30, 90, 98, 12) + R.poly((86, 56), (116, 36), (116, 92), (86, 72)))
    c.fill(R.poly((42, 46), (66, 64), (42, 82)), INK)
    return c


def i_language():
    c = R.Canvas(S, S)
    glyph(R.circle(64, 64, 50), c)
    for sh in (R.ring(64, 64, 50, 43),):
        c.fill(sh, WHITE)
    c.fill(R.transform(R.ring(64, 64, 50, 43), sx=0.45, ox=64, oy=64) + R.rect(16, 60, 112, 68)
           + R.rect(60, 14, 68, 114) + R.rect(24, 36, 104, 42) + R.rect(24, 86, 104, 92), SKY)
    return c


def i_privacy():
    c = glyph(R.poly((64, 12), (108, 28), (104, 70), (64, 116), (24, 70), (20, 28)))
    c.fill(R.polyline([(44, 62), (58, 78), (86, 46)], 12), INK)
    return c


def i_restore():
    c = glyph(R.arc_band(64, 66, 44, 30, -40, 240, 40) + R.poly((92, 8), (112, 44), (74, 44)))
    return c


def i_close():
    return glyph(R.line(30, 30, 98, 98, 20) + R.line(98, 30, 30, 98, 20))


def i_time():
    c = glyph(R.circle(64, 64, 48))
    c.fill(R.line(64, 64, 64, 34, 10) + R.line(64, 64, 86, 76, 10), INK)
    return c


def i_bell():
    return glyph(R.poly((64, 16), (90, 32), (94, 80), (108, 94), (20, 94), (34, 80), (38, 32))
                 + R.circle(64, 102, 12) + R.circle(64, 16, 8))


def i_web():
    c = i_language()
    return c


def i_more_games():
    return glyph(R.rrect(16, 16, 58, 58, 10) + R.rrect(70, 16, 112, 58, 10) + R.rrect(16, 70, 58, 112, 10)
                 + R.rrect(70, 70, 112, 112, 10))


def i_like():
    return glyph(R.circle(44, 48, 26) + R.circle(84, 48, 26) + R.poly((20, 60), (108, 60), (64, 108)))


def i_rate():
    return glyph(R.star(64, 66, 54, 22))


def i_friends():
    return glyph(R.circle(44, 44, 18) + R.rrect(16, 66, 72, 110, 24) + R.circle(88, 38, 15)
                 + R.rrect(66, 58, 114, 100, 20))


def i_post():
    return glyph(R.rrect(12, 18, 116, 90, 22) + R.poly((30, 84), (58, 84), (26, 114)))


def i_arrow(up, col):
    c = R.Canvas(64, 64)
    sh = R.poly((32, 8), (58, 38), (42, 38), (42, 58), (22, 58), (22, 38), (6, 38))
    if not up:
        sh = R.transform(sh, sy=-1, oy=32)
        sh = [list(reversed(p)) for p in sh]
    c.fill(R.transform(sh, ty=3), SHADOW)
    c.fill(sh, col)
    return c


# ------------------------------------------------------------------ coloured icons
def i_coin():
    return coin(128)


def i_coin_small():
    return coin(64)


def i_lock():
    c = R.Canvas(S, S)
    c.fill(R.transform(R.ring(64, 50, 30, 18), ty=4), SHADOW)
    c.fill(R.ring(64, 50, 30, 18), H("c9ced8"))
    c.fill(R.rrect(22, 54, 106, 116, 14), H("8f98a8"))
    c.fill(R.rrect(22, 50, 106, 110, 14), H("ffc61a"))
    c.fill(R.circle(64, 74, 10) + R.rrect(59, 76, 69, 96, 4), H("8a5a00"))
    return c


def i_select():
    c = R.Canvas(S, S)
    c.fill(R.circle(64, 68, 54), SHADOW)
    c.fill(R.circle(64, 64, 54), GREEN)
    c.fill(R.polyline([(36, 66), (56, 86), (94, 44)], 16), WHITE)
    return c


def i_star(filled=True):
    c = R.Canvas(S, S)
    c.fill(R.star(64, 70, 58, 25), SHADOW)
    if filled:
        c.fill(R.star(64, 66, 58, 25), H("ffb000"))
        c.fill(R.star(64, 66, 46, 19), GOLD)
        c.fill(R.poly((64, 20), (64, 66), (26, 50)), H("ffe27a"))
    else:
        c.fill(R.star(64, 66, 58, 25), H("c9ced8"))
        c.fill(R.star(64, 66, 44, 18), H("e9ecf2"))
    return c


def i_badge():
    c = R.Canvas(48, 48)
    c.fill(R.circle(24, 24, 22), WHITE)
    c.fill(R.circle(24, 24, 18), RED)
    return c


def i_spinner():
    c = R.Canvas(S, S)
    for k in range(12):
        a = k * 30
        c.fill(R.transform(R.rrect(58, 10, 70, 38, 6), rot=a, ox=64, oy=64), (1, 1, 1, 0.25 + 0.75 * k / 11))
    return c


def i_medal(place):
    c = R.Canvas(S, S)
    col = [GOLD, H("cfd6e0"), H("e0915a")][place - 1]
    c.fill(R.poly((34, 8), (58, 8), (70, 50), (50, 58)) + R.poly((94, 8), (70, 8), (58, 50), (78, 58)),
           [PINK, SKY, GREEN][place - 1])
    c.fill(R.circle(64, 82, 40), SHADOW)
    c.fill(R.circle(64, 78, 40), R.shade(col, -0.2))
    c.fill(R.circle(64, 78, 32), col)
    sh, w = place_digit(place)
    c.fill(R.transform(sh, tx=64 - w / 2, ty=58), WHITE)
    return c


def place_digit(place):
    """1, 2 and 3 drawn as strokes (the stroke alphabet has no digits)."""
    if place == 1:
        pts = [[(4, 8), (12, 2), (12, 40)]]
    elif place == 2:
        pts = [[(0, 10), (4, 3), (12, 1), (20, 5), (20, 15), (0, 40), (22, 40)]]
    else:
        pts = [[(0, 4), (10, 0), (20, 6), (18, 16), (8, 20), (20, 26), (20, 36), (10, 41), (0, 37)]]
    sh = []
    for p in pts:
        sh += R.polyline(p, 7)
    return sh, 22 if place != 1 else 16


def i_challenge(kind):
    """Coloured icons for the five daily challenge kinds."""
    c = R.Canvas(S, S)
    c.fill(R.circle(64, 68, 56), SHADOW)
    bg = {"ScoreDailyTotal": SKY, "ScoreDailyBest": PINK, "CoinPlayTotal": H("ff8c42"),
          "ContinueDailyTotal": GREEN, "JumpDailyTotal": H("9b5de5")}[kind]
    c.fill(R.circle(64, 64, 56), bg)
    if kind == "ScoreDailyTotal":
        c.fill(R.rrect(30, 64, 48, 96, 4) + R.rrect(55, 46, 73, 96, 4) + R.rrect(80, 30, 98, 96, 4), WHITE)
    elif kind == "ScoreDailyBest":
        c.fill(R.star(64, 66, 36, 15), WHITE)
    elif kind == "CoinPlayTotal":
        c.blit(coin(96), 16, 16)
    elif kind == "ContinueDailyTotal":
        c.fill(R.arc_band(64, 66, 34, 22, -40, 240, 40) + R.poly((88, 24), (106, 54), (72, 52)), WHITE)
        c.fill(R.poly((56, 50), (80, 66), (56, 82)), WHITE)
    else:
        c.fill(R.rrect(46, 54, 82, 90, 8), WHITE)
        c.fill(R.polyline([(40, 104), (64, 96), (88, 104)], 7) + R.polyline([(64, 44), (64, 22)], 7)
               + R.poly((52, 30), (64, 14), (76, 30)), WHITE)
    return c


def gift(col=PINK, ribbon=GOLD):
    c = R.Canvas(256, 256)
    c.fill(R.rrect(40, 108, 216, 236, 14), R.shade(col, -0.2))
    c.fill(R.rrect(40, 108, 216, 228, 14), col)
    c.fill(R.rrect(26, 78, 230, 116, 12), R.shade(col, 0.15))
    c.fill(R.rect(114, 78, 142, 228), ribbon)
    c.fill(R.transform(R.ellipse(96, 58, 36, 18), rot=25, ox=96, oy=58)
           + R.transform(R.ellipse(160, 58, 36, 18), rot=-25, ox=160, oy=58), ribbon)
    c.fill(R.circle(128, 74, 14), R.shade(ribbon, -0.15))
    c.fill(R.star(214, 40, 22, 8) + R.star(40, 66, 14, 5), WHITE)
    return c


# ------------------------------------------------------------------ 9-sliced pieces
def button(col, w=160, h=160, r=48, lip=10):
    c = R.Canvas(w, h)
    c.fill(R.rrect(0, lip, w, h, r), R.shade(col, -0.28))
    c.fill(R.rrect(0, 0, w, h - lip, r), col)
    c.fill(R.rrect(8, 6, w - 8, (h - lip) * 0.45, r * 0.7), R.with_alpha(WHITE, 0.18))
    return c, nine((r + 4, r + lip, r + 4, r + 4))


def plain_rrect(w, h, r, col=WHITE):
    c = R.Canvas(w, h)
    c.fill(R.rrect(0, 0, w, h, r), col)
    return c, nine((r + 2, r + 2, r + 2, r + 2))


def panel():
    c = R.Canvas(192, 192)
    c.fill(R.rrect(0, 8, 192, 192, 56), (0, 0, 0, 0.12))
    c.fill(R.rrect(0, 0, 192, 184, 56), WHITE)
    return c, nine((60, 68, 60, 60))


def frame(w, h, r, t, col):
    c = R.Canvas(w, h)
    c.fill(R.rrect_frame(0, 0, w, h, r, t), col)
    return c, nine((r + 2, r + 2, r + 2, r + 2))


def tab(on):
    c = R.Canvas(128, 128)
    col = PINK if on else H("d9dde6")
    c.fill(R.rrect(0, 0, 128, 160, 36), col)
    return c, nine((40, 8, 40, 40))


def toggle(on):
    c = R.Canvas(160, 96)
    c.fill(R.rrect(0, 4, 160, 96, 46), R.shade(GREEN if on else H("c9ced8"), -0.2))
    c.fill(R.rrect(0, 0, 160, 92, 46), GREEN if on else H("c9ced8"))
    x = 114 if on else 46
    c.fill(R.circle(x, 50, 36), (0, 0, 0, 0.15))
    c.fill(R.circle(x, 46, 36), WHITE)
    return c


def slider_handle():
    c = R.Canvas(96, 96)
    c.fill(R.circle(48, 52, 42), SHADOW)
    c.fill(R.circle(48, 48, 42), PINK)
    c.fill(R.circle(48, 48, 30), WHITE)
    return c


def focus_glow():
    """Rotating rays plus a soft core, white so the layout can tint it."""
    c = R.Canvas(512, 512)
    c.fill(R.circle(256, 256, 250), R.radial(256, 256, 250, [(0, (1, 1, 1, 0.9)), (0.35, (1, 1, 1, 0.45)),
                                                              (1, (1, 1, 1, 0))]))
    rays = []
    for k in range(12):
        a = math.radians(k * 30)
        b = math.radians(k * 30 + 11)
        rays += R.poly((256, 256), (256 + 250 * math.cos(a), 256 + 250 * math.sin(a)),
                       (256 + 250 * math.cos(b), 256 + 250 * math.sin(b)))
    c.fill(rays, R.radial(256, 256, 250, [(0, (1, 1, 1, 0.6)), (1, (1, 1, 1, 0))]))
    return c


def focus_soft():
    c = R.Canvas(256, 256)
    c.fill(R.circle(128, 128, 127), R.radial(128, 128, 127, [(0, (1, 1, 1, 1)), (1, (1, 1, 1, 0))]))
    return c


def emphasis(kind):
    c = R.Canvas(256, 256)
    col = [GOLD, PINK, SKY][kind]
    c.fill(R.rrect_frame(8, 8, 248, 248, 48, 14), R.shade(col, -0.25))
    c.fill(R.rrect_frame(8, 4, 248, 244, 48, 14), col)
    for (x, y) in ((24, 24), (232, 24), (24, 232), (232, 232))[:kind + 2]:
        c.fill(R.star(x, y, 22, 9), WHITE)
        c.fill(R.star(x, y, 15, 6), col)
    return c, nine((64, 64, 64, 64))


def progress(fill):
    c = R.Canvas(96, 48)
    if fill:
        c.fill(R.rrect(0, 0, 96, 48, 24), GREEN)
        c.fill(R.rrect(6, 6, 90, 20, 8), R.with_alpha(WHITE, 0.35))
    else:
        c.fill(R.rrect(0, 0, 96, 48, 24), H("d9dde6"))
        c.fill(R.rrect(0, 0, 96, 14, 7), R.with_alpha(INK, 0.08))
    return c, nine((26, 24, 26, 24))


# ------------------------------------------------------------------ pictures
def play_mode(kind, frame_):
    """Frames of the play-mode buttons' little animation (hands tapping)."""
    c = R.Canvas(256, 256)
    c.fill(R.rrect(8, 8, 248, 248, 56), H("ffffff"))
    c.fill(R.rrect_frame(8, 8, 248, 248, 56, 8), SKY if kind == "LeftRight" else PINK)
    # the character cube climbing
    cube_y = 118 - frame_ * 18
    c.fill(R.rrect(104, cube_y, 152, cube_y + 48, 10), H("ffd23f"))
    c.fill(R.ellipse(118, cube_y + 20, 4, 6) + R.ellipse(138, cube_y + 20, 4, 6), INK)
    if kind == "LeftRight":
        side = -1 if frame_ == 0 else 1
        c.fill(R.polyline([(128, cube_y + 56), (128 + side * 70, cube_y + 10)], 10), R.with_alpha(SKY, 0.8))
        hx = 70 if frame_ == 0 else 186
        hand(c, hx, 212, 0.8)
    else:
        c.fill(R.polyline([(60, 210), (196, 140), (128, cube_y + 56)], 10), R.with_alpha(PINK, 0.8))
        hand(c, 128, 212 - frame_ * 6, 0.8)
        if frame_ == 1:
            c.fill(R.ring(128, 180, 26, 20), PINK)
    return c


def coin_pack(tier):
    c = R.Canvas(256, 256)
    one = coin(96)
    spots = {1: [(80, 100), (40, 130), (120, 130)],
             3: [(30, 150), (80, 150), (130, 150), (55, 110), (105, 110), (80, 70)],
             6: [(10, 160), (60, 160), (110, 160), (150, 160), (35, 120), (85, 120), (135, 120), (60, 80),
                 (110, 80), (85, 40)]}[tier]
    if tier == 6:
        c.fill(R.rrect(20, 120, 236, 240, 16), H("a0522d"))
        c.fill(R.rrect(20, 120, 236, 140, 8), H("7a3b1b"))
        c.fill(R.rrect(108, 150, 148, 190, 6), GOLD)
    for (x, y) in spots:
        c.blit(one, x, y)
    if tier == 3:
        c.fill(R.star(210, 60, 24, 9), WHITE)
    if tier == 6:
        c.fill(R.star(214, 44, 28, 10), WHITE)
        c.fill(R.star(40, 40, 18, 7), WHITE)
    return c


def remove_ads_picture():
    c = R.Canvas(384, 384)
    c.fill(R.circle(192, 200, 170), R.radial(192, 200, 170, [(0, H("fff0f6")), (1, H("ffd0e4"))]))
    c.fill(R.rrect(70, 120, 314, 280, 28), INK)
    c.fill(R.rrect(82, 132, 302, 268, 20), WHITE)
    sh, w = letters.text_shape("AD", 0, 0, 100, 0.2)
    c.fill(R.transform(sh, tx=192 - w / 2, ty=150), INK)
    c.fill(R.ring(192, 200, 160, 136) + R.line(80, 312, 304, 88, 24, False), RED)
    return c


def logo():
    """The maker's splash logo: a faceted kestrel wing over the studio name."""
    text = "KESTRO"
    hgt = 96
    sh, w = letters.text_shape(text, 0, 0, hgt, 0.2)
    W, Hh = 720, 360
    c = R.Canvas(W, Hh)
    cx = W / 2
    wing = [R.poly((cx - 120, 110), (cx, 20), (cx - 30, 110)), R.poly((cx, 20), (cx + 30, 110), (cx - 30, 110)),
            R.poly((cx, 20), (cx + 120, 110), (cx + 30, 110))]
    cols = [H("ff9f1c"), H("fc1368"), H("3ec1ff")]
    for s_, col in zip(wing, cols):
        c.fill(s_, col)
    c.fill(R.poly((cx - 30, 110), (cx + 30, 110), (cx, 140)), H("2b2233"))
    c.fill(R.transform(sh, tx=cx - w / 2, ty=190), INK)
    return c


def title():
    c = R.Canvas(880, 300)
    for (word, y, col) in (("HOP", 20, PINK), ("LARK", 160, SKY)):
        sh, w = letters.text_shape(word, 0, 0, 120, 0.24)
        out, _ = letters.text_shape(word, 0, 0, 120, 0.24, grow=16)
        c.fill(R.transform(out, tx=440 - w / 2, ty=y + 8), INK)
        c.fill(R.transform(out, tx=440 - w / 2, ty=y), INK)
        c.fill(R.transform(sh, tx=440 - w / 2, ty=y), col)
    return c


def noti_icon():
    """The reminder's large icon: the default smiley cube on the game's sky."""
    c = R.Canvas(256, 256)
    c.fill(R.rrect(0, 0, 256, 256, 56), R.linear(0, 0, 0, 256, [(0, H("2f7fe0")), (1, H("bfe9ff"))]))
    face = characters.pattern(characters.PATTERNS[0], 0)
    c.fill(R.rrect(58, 66, 198, 206, 22), (0, 0, 0, 0.2))
    c.blit(face, 64, 56)
    c.fill(R.rrect_frame(64, 56, 192, 184, 12, 6), R.with_alpha(INK, 0.4))
    c.fill(R.star(210, 50, 26, 10), WHITE)
    c.blit(coin(64), 20, 170)
    return c


def monster_preview():
    m = monsters.MONSTERS[0]
    return voxel.render(monsters.head(m, 0), 128)


ICONS = {
    "Icon_Play": i_play, "Icon_Pause": i_pause, "Icon_Settings": i_settings, "Icon_Shop": i_shop,
    "Icon_Back": i_back, "Icon_Home": i_home, "Icon_Leaderboard": i_leaderboard,
    "Icon_Achievements": i_achievements, "Icon_Share": i_share, "Icon_DailyChallenge": i_daily_challenge,
    "Icon_DailyReward": i_daily_reward, "Icon_Characters": i_characters, "Icon_RemoveAds": i_remove_ads,
    "Icon_MusicOn": lambda: i_music(True), "Icon_MusicOff": lambda: i_music(False),
    "Icon_SoundOn": lambda: i_sound(True), "Icon_SoundOff": lambda: i_sound(False),
    "Icon_GhostOn": lambda: i_ghost(True), "Icon_GhostOff": lambda: i_ghost(False),
    "Icon_Video": i_video, "Icon_Language": i_language, "Icon_Privacy": i_privacy, "Icon_Restore": i_restore,
    "Icon_Close": i_close, "Icon_Time": i_time, "Icon_Bell": i_bell, "Icon_Web": i_web,
    "Icon_MoreGames": i_more_games, "Icon_Like": i_like, "Icon_Rate": i_rate, "Icon_Friends": i_friends,
    "Icon_Post": i_post, "Icon_Coin": i_coin, "Icon_CoinSmall": i_coin_small, "Icon_Lock": i_lock,
    "Icon_Select": i_select, "Icon_Star": lambda: i_star(True), "Icon_StarEmpty": lambda: i_star(False),
    "Icon_ArrowUp": lambda: i_arrow(True, GREEN), "Icon_ArrowDown": lambda: i_arrow(False, RED),
    "Icon_Badge": i_badge, "Icon_Spinner": i_spinner,
    "Icon_Medal1": lambda: i_medal(1), "Icon_Medal2": lambda: i_medal(2), "Icon_Medal3": lambda: i_medal(3),
}
for _kind in ("ScoreDailyTotal", "ScoreDailyBest", "CoinPlayTotal", "ContinueDailyTotal", "JumpDailyTotal"):
    ICONS["Challenge_" + _kind] = (lambda k: lambda: i_challenge(k))(_kind)

SLICED = {
    "Btn_Pink": lambda: button(PINK), "Btn_Sky": lambda: button(SKY), "Btn_Green": lambda: button(GREEN),
    "Btn_Gold": lambda: button(GOLD), "Btn_Grey": lambda: button(H("c9ced8")),
    "Btn_White": lambda: button(WHITE),
    "Btn_Round": lambda: button(PINK, 128, 128, 58, 8),
    "Btn_Cover": lambda: plain_rrect(160, 160, 48, (0.1, 0.1, 0.15, 0.55)),
    "Panel_Bg": panel, "Cell_Bg": lambda: plain_rrect(128, 128, 28),
    "Cell_Selected": lambda: frame(128, 128, 28, 8, PINK),
    "Tab_On": lambda: tab(True), "Tab_Off": lambda: tab(False),
    "TitleBar": lambda: plain_rrect(128, 96, 46, INK),
    "Emphasis_0": lambda: emphasis(0), "Emphasis_1": lambda: emphasis(1), "Emphasis_2": lambda: emphasis(2),
    "Progress_Bg": lambda: progress(False), "Progress_Fill": lambda: progress(True),
    "Dim": lambda: plain_rrect(16, 16, 0, (0.05, 0.05, 0.1, 0.6)),
}

PICTURES = {
    "Logo_Kestro": logo, "Title_HopLark": title, "noti_largeIcon": noti_icon,
    "FocusGlow": focus_glow, "FocusSoft": focus_soft,
    "Toggle_On": lambda: toggle(True), "Toggle_Off": lambda: toggle(False), "Slider_Handle": slider_handle,
    "PlayMode_LeftRight_0": lambda: play_mode("LeftRight", 0), "PlayMode_LeftRight_1": lambda: play_mode("LeftRight", 1),
    "PlayMode_OneTap_0": lambda: play_mode("OneTap", 0), "PlayMode_OneTap_1": lambda: play_mode("OneTap", 1),
    "CoinPack_01": lambda: coin_pack(1), "CoinPack_03": lambda: coin_pack(3), "CoinPack_06": lambda: coin_pack(6),
    "RemoveAds": remove_ads_picture,
    "Gift_0": lambda: gift(PINK, GOLD), "Gift_1": lambda: gift(SKY, WHITE), "Gift_2": lambda: gift(GREEN, PINK),
}


def build(root):
    for name in sorted(ICONS):
        write_canvas(root, f"Textures/UI/{name}.png", ICONS[name]())
    for name in sorted(SLICED):
        c, meta = SLICED[name]()
        write_canvas(root, f"Textures/UI/{name}.png", c, meta)
    for name in sorted(PICTURES):
        write_canvas(root, f"Textures/UI/{name}.png", PICTURES[name]())
