"""Writes generated files under an output root, creating folders as needed."""
import json
import os

from . import png


def path(root, rel):
    p = os.path.join(root, *rel.split("/"))
    os.makedirs(os.path.dirname(p), exist_ok=True)
    return p


def write_bytes(root, rel, data):
    with open(path(root, rel), "wb") as f:
        f.write(data)


def write_text(root, rel, text):
    write_bytes(root, rel, text.encode("utf-8"))


def write_json(root, rel, obj, indent=2):
    write_text(root, rel, json.dumps(obj, ensure_ascii=False, indent=indent) + "\n")


def write_canvas(root, rel, canvas, sprite=None):
    """sprite: optional dict written as the '<name>.sprite.json' sidecar (border, pixelsPerUnit)."""
    write_bytes(root, rel, png.encode_rgba(canvas.w, canvas.h, canvas.to_rgba8()))
    if sprite is not None:
        write_json(root, rel[:-4] + ".sprite.json", sprite)
