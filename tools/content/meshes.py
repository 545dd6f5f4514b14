"""Low-poly world meshes (Mesh/TD/): the coin the shaft hands out."""
import math

from hl import raster as R
from hl.out import write_json

SIDES = 12


def coin_mesh(radius=0.5, depth=0.09, bevel=0.07):
    """A faceted coin facing the camera (-z): a flat face ring per side, a bevelled rim, a raised star on the front."""
    gold, rim, face, star = R.hexcol("ffbe0b"), R.hexcol("e08a00"), R.hexcol("ffd23f"), R.hexcol("fff0a0")
    pos, nrm, uvs, cols, idx = [], [], [], [], []

    def tri(a, b, c, col):
        ux, uy, uz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        vx, vy, vz = c[0] - a[0], c[1] - a[1], c[2] - a[2]
        n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
        ln = math.sqrt(n[0] ** 2 + n[1] ** 2 + n[2] ** 2) or 1.0
        n = tuple(round(v / ln, 4) for v in n)
        base = len(pos) // 3
        for p in (a, b, c):
            pos.extend(round(v, 4) for v in p)
            nrm.extend(n)
            uvs.extend((round(p[0] + 0.5, 4), round(p[1] + 0.5, 4)))
            cols.extend((round(col[0], 4), round(col[1], 4), round(col[2], 4), 1))
        idx.extend((base, base + 1, base + 2))

    def ring(r, z):
        return [(r * math.cos(2 * math.pi * i / SIDES + math.pi / 2), r * math.sin(2 * math.pi * i / SIDES + math.pi / 2), z)
                for i in range(SIDES)]
    inner = radius - bevel
    for sgn in (1, -1):
        z_face, z_rim = sgn * depth, sgn * (depth - bevel * 0.6)
        fr, br = ring(inner, z_face), ring(radius, z_rim)
        centre = (0.0, 0.0, z_face)
        for i in range(SIDES):
            j = (i + 1) % SIDES
            col = face if i % 2 else gold
            if sgn > 0:
                tri(centre, fr[i], fr[j], col)
                tri(fr[i], br[i], br[j], rim)
                tri(fr[i], br[j], fr[j], rim)
            else:
                tri(centre, fr[j], fr[i], col)
                tri(fr[i], br[j], br[i], rim)
                tri(fr[i], fr[j], br[j], rim)
    # the edge band between the two rims
    front, back = ring(radius, depth - bevel * 0.6), ring(radius, -(depth - bevel * 0.6))
    for i in range(SIDES):
        j = (i + 1) % SIDES
        tri(back[i], back[j], front[j], rim)
        tri(back[i], front[j], front[i], rim)
    # a raised five-point star on the front
    z0, z1 = depth + 0.001, depth + 0.03
    pts = [(((0.22 if k % 2 == 0 else 0.09) * math.cos(math.pi / 2 + math.pi * k / 5)),
            ((0.22 if k % 2 == 0 else 0.09) * math.sin(math.pi / 2 + math.pi * k / 5))) for k in range(10)]
    top = (0.0, 0.0, z1)
    for k in range(10):
        a, b = pts[k], pts[(k + 1) % 10]
        tri(top, (a[0], a[1], z0), (b[0], b[1], z0), star if k % 2 == 0 else R.shade(star, -0.12))
    # built facing +z in right-handed terms; the world is left-handed with the camera looking along +z,
    # so mirror z: the star faces the camera and the winding becomes the builtin cube's
    for i in range(2, len(pos), 3):
        pos[i] = -pos[i] if pos[i] else 0.0
        nrm[i] = -nrm[i] if nrm[i] else 0.0
    return {"name": "Coin", "positions": pos, "normals": nrm, "uvs": uvs, "colors": cols, "indices": idx}


def build(root):
    write_json(root, "Mesh/TD/Coin.json", {"meshes": [coin_mesh()]}, indent=None)
