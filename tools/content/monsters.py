"""The twelve monster heads: a readable recipe each, voxelised into 1-3 flip frames plus a sprite."""
from hl import raster as R
from hl.out import write_canvas, write_json
from voxel import Grid, mesh_json, render

H = R.hexcol
BLACK, WHITE = H("1d1b26"), H("ffffff")

# Each monster: body colour, secondary (muzzle / belly), extras, and the background it brings:
# bg = (skyTop, skyBtm, wallColor, nearEmission, nearFog, farEmission, farFog, blockTexture)
MONSTERS = [
    {"name": "MonAlien", "body": "8ee04f", "muzzle": "c8f59a", "ears": "antenna", "eyes": "cyclops", "mouth": "smile",
     "bg": ("10163a", "6a4bd0", "b3ff8a", "0a2a10", "6a4bd0", "2a1a6a", "9f8cff", "Ice")},
    {"name": "MonBear", "body": "b07a4a", "muzzle": "f0d2a8", "ears": "round", "eyes": "dots", "mouth": "nose",
     "bg": ("5a3a1e", "f4d9a8", "e8c79a", "2a1808", "f4d9a8", "6a4018", "fff0d8", "Stone")},
    {"name": "MonBunny", "body": "f6f2f4", "muzzle": "ffc2d6", "ears": "long", "eyes": "dots", "mouth": "teeth",
     "bg": ("4fc9b0", "fdfff0", "ffd0e4", "401020", "fdfff0", "a03060", "ffffff", "Candy")},
    {"name": "MonCat", "body": "ffa64d", "muzzle": "fff1e0", "ears": "pointy", "eyes": "dots", "mouth": "cat",
     "bg": ("ff8a3d", "ffe7a8", "ffd49a", "3a1a04", "ffe7a8", "a04a10", "fff6dc", "Tile")},
    {"name": "MonChick", "body": "ffe14d", "muzzle": "ff9a2e", "ears": "tuft", "eyes": "dots", "mouth": "beak",
     "bg": ("ffc21a", "fffbe0", "fff0a0", "3a2c00", "fffbe0", "a07800", "ffffff", "Hex")},
    {"name": "MonFox", "body": "f26b2a", "muzzle": "ffffff", "ears": "pointy", "eyes": "dots", "mouth": "nose",
     "bg": ("c23a1a", "ffc38a", "ffb28a", "3a0c02", "ffc38a", "8a2a0a", "ffe6cc", "Dots")},
    {"name": "MonFrog", "body": "5ccf5c", "muzzle": "d8f7b0", "ears": "none", "eyes": "frog", "mouth": "wide",
     "bg": ("1a9a5a", "e0ffb8", "a8e890", "06301a", "e0ffb8", "0a6a3a", "f4ffe0", "Leaf")},
    {"name": "MonGhost", "body": "eef0ff", "muzzle": "eef0ff", "ears": "none", "eyes": "ghost", "mouth": "o",
     "bg": ("1c1840", "8f86c8", "c8c4f0", "0c0a24", "8f86c8", "3a347a", "d0ccff", "Cloud")},
    {"name": "MonOwl", "body": "8a6bb8", "muzzle": "f2e6c8", "ears": "tuft", "eyes": "owl", "mouth": "beak",
     "bg": ("2a2060", "c0a0e8", "d8c8f0", "120c30", "c0a0e8", "4a3090", "eadcff", "Wood")},
    {"name": "MonPanda", "body": "fbfbfb", "muzzle": "ffffff", "ears": "round_dark", "eyes": "panda", "mouth": "nose",
     "bg": ("3a8a3a", "e8f8e0", "e0f0d8", "0c2a0c", "e8f8e0", "2a6a2a", "ffffff", "Check")},
    {"name": "MonPig", "body": "ffb3c6", "muzzle": "ff8fab", "ears": "pointy", "eyes": "dots", "mouth": "snout",
     "bg": ("ff6f91", "ffe3ea", "ffc8d6", "3a0818", "ffe3ea", "a03050", "fff4f7", "Scale")},
    {"name": "MonRobot", "body": "a9b7c6", "muzzle": "5d6d7e", "ears": "bolts", "eyes": "visor", "mouth": "grill",
     "bg": ("1f3a5a", "a8d8f0", "c0d0e0", "06121e", "a8d8f0", "1a4a7a", "e0f4ff", "Metal")},
]


def head(m, frame):
    """frame 0: eyes open; 1: blink; 2: a second expression (mouth open / look aside)."""
    g = Grid()
    body, muzzle = H(m["body"]), H(m["muzzle"])
    dark = R.shade(body, -0.45)
    g.blob(1, 0, 2, 10, 8, 9, body, power=5.0)
    ears = m["ears"]
    if ears == "round" or ears == "round_dark":
        ec = BLACK if ears == "round_dark" else body
        g.blob(1, 8, 4, 3, 10, 6, ec)
        g.blob(8, 8, 4, 10, 10, 6, ec)
        if ears == "round":
            g.box(2, 9, 6, 2, 9, 6, muzzle)
            g.box(9, 9, 6, 9, 9, 6, muzzle)
    elif ears == "pointy":
        for (x0, x1) in ((1, 3), (8, 10)):
            g.box(x0, 9, 5, x1, 9, 6, body)
            g.box(x0 + (1 if x0 < 5 else 0), 10, 5, x1 - (0 if x0 < 5 else 1), 10, 6, body)
            g.box(x0 + (1 if x0 < 5 else 1), 11, 5, x0 + 1, 11, 5, body)
        g.box(2, 9, 6, 2, 10, 6, muzzle)
        g.box(9, 9, 6, 9, 10, 6, muzzle)
    elif ears == "long":
        for x in (2, 8):
            g.box(x, 9, 5, x + 1, 11, 6, body)
            g.box(x, 9, 6, x + 1, 11, 6, muzzle)
    elif ears == "tuft":
        g.box(5, 9, 5, 6, 9, 6, body)
        g.box(4, 10, 5, 4, 10, 5, body)
        g.box(7, 10, 5, 7, 10, 5, body)
        if m["eyes"] == "owl":
            g.box(1, 8, 5, 2, 10, 6, body)
            g.box(9, 8, 5, 10, 10, 6, body)
    elif ears == "antenna":
        g.box(3, 9, 5, 3, 10, 5, dark)
        g.box(8, 9, 5, 8, 10, 5, dark)
        g.box(2, 11, 4, 4, 11, 6, H("ff4fa0"))
        g.box(7, 11, 4, 9, 11, 6, H("ff4fa0"))
    elif ears == "bolts":
        g.box(0, 3, 4, 0, 5, 6, H("ffcc33"))
        g.box(11, 3, 4, 11, 5, 6, H("ffcc33"))
        g.box(5, 9, 5, 6, 9, 6, dark)
        g.box(5, 10, 5, 6, 11, 6, H("ff5050") if frame != 1 else H("ffd0d0"))
    if m["name"] == "MonGhost":
        # a wavy hem instead of a chin
        for x in range(1, 11, 2):
            g.box(x, 0, 2, x, 0, 9, None)
    closed = frame == 1
    eyes = m["eyes"]

    def eye(x0, y0, x1, y1, c=BLACK, white=False):
        if closed:
            g.front(x0, y0, x1, y0, c)
            return
        if white:
            g.front(x0 - 1, y0 - 1, x1 + 1, y1 + 1, WHITE)
        g.front(x0, y0, x1, y1, c)
    if eyes == "dots":
        shift = 1 if frame == 2 else 0
        eye(3 + shift, 5, 3 + shift, 6)
        eye(8 + shift, 5, 8 + shift, 6)
    elif eyes == "frog":
        for x0 in (1, 7):
            g.blob(x0, 7, 5, x0 + 3, 10, 8, body)
            g.front(x0 + 1, 8, x0 + 2, 9, WHITE)
            if closed:
                g.front(x0 + 1, 8, x0 + 2, 9, body)
                g.front(x0 + 1, 8, x0 + 2, 8, BLACK)
            else:
                g.front(x0 + 1 + (1 if frame == 2 else 0), 8, x0 + 1 + (1 if frame == 2 else 0), 9, BLACK)
    elif eyes == "cyclops":
        if closed:
            g.front(4, 5, 7, 5, BLACK)
        else:
            g.front(4, 4, 7, 7, WHITE)
            g.front(5, 5, 6, 6, BLACK if frame == 0 else H("3a7bff"))
    elif eyes == "owl":
        g.front(2, 4, 5, 7, muzzle)
        g.front(6, 4, 9, 7, muzzle)
        eye(3, 5, 4, 6, H("ff9a00") if frame == 2 else BLACK)
        eye(7, 5, 8, 6, H("ff9a00") if frame == 2 else BLACK)
    elif eyes == "panda":
        g.front(2, 4, 4, 6, BLACK)
        g.front(7, 4, 9, 6, BLACK)
        if not closed:
            g.front(3, 5, 3, 5, WHITE)
            g.front(8, 5, 8, 5, WHITE)
    elif eyes == "ghost":
        if closed:
            g.front(3, 6, 4, 6, BLACK)
            g.front(7, 6, 8, 6, BLACK)
        else:
            g.front(3, 5, 4, 7, BLACK)
            g.front(7, 5, 8, 7, BLACK)
    elif eyes == "visor":
        g.front(2, 4, 9, 7, H("203040"))
        if closed:
            g.front(3, 5, 8, 5, H("40e0ff"))
        else:
            g.front(3, 5, 4, 6, H("40e0ff"))
            g.front(7, 5, 8, 6, H("40e0ff"))
    mouth = m["mouth"]
    open_ = frame == 2
    if mouth == "smile":
        g.front(4, 2, 7, 2, BLACK)
        g.front(3, 3, 3, 3, BLACK)
        g.front(8, 3, 8, 3, BLACK)
    elif mouth == "nose":
        g.front(3, 1, 8, 4, muzzle)
        g.front(5, 3, 6, 4, BLACK)
        g.front(5, 1, 6, 1, H("c0304a") if open_ else muzzle)
    elif mouth == "teeth":
        g.front(4, 2, 7, 3, muzzle)
        g.front(5, 3, 6, 3, H("ff6f91"))
        g.front(5, 1, 6, 1, WHITE)
    elif mouth == "cat":
        g.front(3, 1, 8, 3, muzzle)
        g.front(5, 3, 6, 3, H("ff6f91"))
        g.front(4, 2, 4, 2, BLACK)
        g.front(7, 2, 7, 2, BLACK)
        if open_:
            g.front(5, 1, 6, 1, H("c0304a"))
    elif mouth == "beak":
        g.box(5, 2, 10, 6, 3, 10, H("ff9a2e"))
        if open_:
            g.box(5, 1, 10, 6, 1, 10, H("e06a10"))
    elif mouth == "wide":
        g.front(2, 2, 9, 2, BLACK if not open_ else H("c0304a"))
        if open_:
            g.front(3, 1, 8, 1, H("ff6f91"))
    elif mouth == "o":
        g.front(5, 2, 6, 3 if open_ else 2, BLACK)
    elif mouth == "snout":
        g.box(4, 2, 10, 7, 4, 10, muzzle)
        g.box(5, 3, 10, 5, 3, 10, R.shade(muzzle, -0.4))
        g.box(6, 3, 10, 6, 3, 10, R.shade(muzzle, -0.4))
    elif mouth == "grill":
        for x in (3, 5, 7):
            g.front(x, 2, x + 1, 2, muzzle if not open_ else H("ffcc33"))
    # rosy cheeks on the friendly ones
    if m["name"] in ("MonBear", "MonBunny", "MonCat", "MonChick", "MonPig", "MonPanda"):
        g.front(1, 3, 2, 3, H("ff8fab"))
        g.front(9, 3, 10, 3, H("ff8fab"))
    return g


FRAMES = {"MonGhost": 2, "MonRobot": 3}  # everything else has three frames too, except the ghost


def frame_count(m):
    return FRAMES.get(m["name"], 3)


def build(root):
    for m in MONSTERS:
        name = m["name"]
        grids = [head(m, f) for f in range(frame_count(m))]
        write_json(root, f"Mesh/Mon/{name}.json",
                   {"meshes": [mesh_json(f"{name}_{i}", g) for i, g in enumerate(grids)]}, indent=None)
        write_canvas(root, f"Textures/Character/Mon/{name}.png", render(grids[0]))
