#!/usr/bin/env python3
"""Renders every character, background swatch, world texture and UI picture into one review PNG.

Usage: python3 tools/content/contact_sheet.py [--resources DIR] [--out /tmp/hoplark_contact.png] [--only SECTION]
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hl import png  # noqa: E402
from hl import raster as R  # noqa: E402
from hl import ttf  # noqa: E402

CELL = 72
PAD = 6
LABEL = 13
TITLE = 22
COLS = 20
ROW = CELL + PAD + LABEL


def load(path):
    w, h, data = png.read_png(path)
    return R.Canvas.from_rgba8(w, h, data)


def fit(src, size):
    """Area-averaged resize into a size x size cell, keeping the aspect ratio."""
    s = max(src.w, src.h) / size
    dw, dh = max(1, int(src.w / s)), max(1, int(src.h / s))
    out = R.Canvas(size, size)
    ox, oy = (size - dw) // 2, (size - dh) // 2
    sp = src.px
    for y in range(dh):
        y0, y1 = int(y * s), max(int(y * s) + 1, int((y + 1) * s))
        for x in range(dw):
            x0, x1 = int(x * s), max(int(x * s) + 1, int((x + 1) * s))
            r = g = b = a = 0.0
            n = 0
            for yy in range(y0, min(y1, src.h)):
                for xx in range(x0, min(x1, src.w)):
                    o = (yy * src.w + xx) * 4
                    r += sp[o]; g += sp[o + 1]; b += sp[o + 2]; a += sp[o + 3]
                    n += 1
            if n:
                o = ((oy + y) * size + ox + x) * 4
                out.px[o:o + 4] = [r / n, g / n, b / n, a / n]
    return out


def files(root, sub, ext=".png"):
    d = os.path.join(root, sub)
    if not os.path.isdir(d):
        return []
    return [os.path.join(d, f) for f in sorted(os.listdir(d)) if f.endswith(ext)]


def bg_swatch(root, rec_path):
    with open(rec_path, encoding="utf-8") as f:
        rec = json.load(f)
    c = R.Canvas(CELL, CELL)
    top = tuple(rec["skyTop"][k] for k in "rgba")
    btm = tuple(rec["skyBtm"][k] for k in "rgba")
    c.fill(R.rect(0, 0, CELL, CELL), R.linear(0, 0, 0, CELL, [(0, top), (1, btm)]))
    wall = tuple(rec["wallColor"][k] for k in "rgba")
    tex = os.path.join(root, "Textures", "Block", rec["wallTexName"] + ".png")
    if os.path.exists(tex):
        t = fit(load(tex), CELL // 3)
        px = t.px
        for i in range(0, len(px), 4):
            px[i] *= wall[0]; px[i + 1] *= wall[1]; px[i + 2] *= wall[2]
        for k in range(3):
            c.blit(t, 0, k * (CELL // 3))
            c.blit(t, CELL - CELL // 3, k * (CELL // 3))
    return c


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--resources", default=os.path.normpath(os.path.join(here, "..", "..", "resources")))
    ap.add_argument("--out", default="/tmp/hoplark_contact.png")
    ap.add_argument("--only", default="")
    args = ap.parse_args()
    root = args.resources
    sections = [
        ("Pattern", files(root, "Textures/Character/Pattern")),
        ("Flag", files(root, "Textures/Character/Flag")),
        ("Tail", files(root, "Textures/Character/Tail")),
        ("Mon", files(root, "Textures/Character/Mon")),
        ("Bg", files(root, "Data/Bg", ".json") + files(root, "Data/Bg/Mon", ".json")),
        ("Block", files(root, "Textures/Block")),
        ("TD", files(root, "Textures/TD")),
        ("UI", files(root, "Textures/UI")),
        ("CrossPromo", files(root, "Textures/CrossPromo")),
    ]
    if args.only:
        sections = [s for s in sections if s[0] in args.only.split(",")]
    font = ttf.Font(os.path.join(root, "Fonts", "Default.ttf"))
    W = COLS * (CELL + PAD) + PAD
    H = PAD + sum(TITLE + ((len(f) + COLS - 1) // COLS) * ROW + PAD for _, f in sections)
    sheet = R.Canvas(W, H, R.hexcol("8a8f99"))
    y = PAD
    for si, (name, fl) in enumerate(sections):
        band = R.hexcol("5d6470" if si % 2 else "6b7380")
        nrows = (len(fl) + COLS - 1) // COLS
        sheet.fill(R.rect(0, y - PAD / 2, W, y + TITLE + nrows * ROW + PAD / 2), band)
        sh, _ = font.shape(f"{name}  ({len(fl)})", PAD, y + 16, 16)
        sheet.fill(sh, (1, 1, 1, 1))
        y += TITLE
        for i, p in enumerate(fl):
            cx = PAD + (i % COLS) * (CELL + PAD)
            cy = y + (i // COLS) * ROW
            # checkerboard shows transparency
            for k in range(4):
                for j in range(4):
                    if (k + j) % 2:
                        sheet.fill(R.rect(cx + k * CELL / 4, cy + j * CELL / 4, cx + (k + 1) * CELL / 4,
                                          cy + (j + 1) * CELL / 4), R.hexcol("9aa0aa"))
            img = bg_swatch(root, p) if p.endswith(".json") else fit(load(p), CELL)
            sheet.blit(img, cx, cy)
            label = os.path.splitext(os.path.basename(p))[0]
            if name == "Bg" and os.path.basename(os.path.dirname(p)) == "Mon":
                label = "Mon/" + label
            size = 10.0
            sh, w = font.shape(label, 0, 0, size)
            if w > CELL:
                size *= CELL / w
            sh, w = font.shape(label, cx + (CELL - min(w, CELL)) / 2, cy + CELL + 10, size)
            sheet.fill(sh, (1, 1, 1, 1))
        y += nrows * ROW + PAD
    png.write_png(args.out, W, H, sheet.to_rgba8())
    print(args.out)


if __name__ == "__main__":
    main()
