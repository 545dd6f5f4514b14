"""Voxel heads: build a grid from primitives, mesh it (greedy quads), and render a preview sprite."""
import math

from hl import raster as R

N = 12  # voxels per side; the head spans the unit cube centred at the origin


class Grid:
    def __init__(self):
        self.v = {}

    def put(self, x, y, z, c):
        if 0 <= x < N and 0 <= y < N and 0 <= z < N:
            if c is None:
                self.v.pop((x, y, z), None)
            else:
                self.v[(x, y, z)] = c

    def box(self, x0, y0, z0, x1, y1, z1, c):
        """Inclusive voxel bounds."""
        for x in range(x0, x1 + 1):
            for y in range(y0, y1 + 1):
                for z in range(z0, z1 + 1):
                    self.put(x, y, z, c)

    def blob(self, x0, y0, z0, x1, y1, z1, c, power=4.0):
        """A rounded box (superellipsoid) filling the inclusive bounds."""
        cx, cy, cz = (x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2
        rx, ry, rz = (x1 - x0) / 2 + 0.5, (y1 - y0) / 2 + 0.5, (z1 - z0) / 2 + 0.5
        for x in range(x0, x1 + 1):
            for y in range(y0, y1 + 1):
                for z in range(z0, z1 + 1):
                    d = (abs(x - cx) / rx) ** power + (abs(y - cy) / ry) ** power + (abs(z - cz) / rz) ** power
                    if d <= 1.0:
                        self.put(x, y, z, c)

    def front(self, x0, y0, x1, y1, c, depth=1):
        """Paints the front-most voxel of each column in the rectangle (eyes, mouths, patches)."""
        for x in range(x0, x1 + 1):
            for y in range(y0, y1 + 1):
                zs = [z for z in range(N) if (x, y, z) in self.v]
                if zs:
                    top = max(zs)
                    for z in range(top - depth + 1, top + 1):
                        if (x, y, z) in self.v:
                            self.v[(x, y, z)] = c


def greedy_quads(grid):
    """Merges coplanar same-coloured faces into rectangles. Returns (normal, corners[4], colour)."""
    quads = []
    vox = grid.v
    for axis in range(3):
        u, w = (axis + 1) % 3, (axis + 2) % 3
        for sign in (1, -1):
            normal = [0, 0, 0]
            normal[axis] = sign
            for d in range(N):
                mask = {}
                for a in range(N):
                    for b in range(N):
                        p = [0, 0, 0]
                        p[axis], p[u], p[w] = d, a, b
                        c = vox.get(tuple(p))
                        if c is None:
                            continue
                        q = list(p)
                        q[axis] += sign
                        if tuple(q) in vox:
                            continue
                        mask[(a, b)] = c
                done = set()
                for a in range(N):
                    for b in range(N):
                        if (a, b) in done or (a, b) not in mask:
                            continue
                        c = mask[(a, b)]
                        bw = 1
                        while (a, b + bw) in mask and mask[(a, b + bw)] == c and (a, b + bw) not in done:
                            bw += 1
                        ah = 1
                        while all((a + ah, b + k) in mask and mask[(a + ah, b + k)] == c
                                  and (a + ah, b + k) not in done for k in range(bw)):
                            ah += 1
                        for i in range(ah):
                            for k in range(bw):
                                done.add((a + i, b + k))
                        plane = d + (1 if sign > 0 else 0)
                        corners = []
                        for (da, db) in ((0, 0), (ah, 0), (ah, bw), (0, bw)):
                            p = [0, 0, 0]
                            p[axis], p[u], p[w] = plane, a + da, b + db
                            corners.append(tuple(p))
                        if sign < 0:
                            corners.reverse()
                        quads.append((tuple(normal), corners, c))
    return quads


def mesh_json(name, grid):
    """The engine's mesh record. The world is left-handed like the scenes (+x right, +y up, the camera looks
    along +z), so the grid's front (+z in the grid) becomes -z, toward the camera. Mirroring z also turns
    the winding into the builtin cube's: clockwise seen from outside."""
    pos, nrm, uvs, cols, idx = [], [], [], [], []
    for normal, corners, c in greedy_quads(grid):
        base = len(pos) // 3
        for k, (x, y, z) in enumerate(corners):
            pos += [round(x / N - 0.5, 4), round(y / N - 0.5, 4), round(0.5 - z / N, 4)]
            nrm += [normal[0], normal[1], -normal[2]]
            uvs += [(0, 0), (1, 0), (1, 1), (0, 1)][k]
            cols += [round(c[0], 4), round(c[1], 4), round(c[2], 4), 1]
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return {"name": name, "positions": pos, "normals": nrm, "uvs": uvs, "colors": cols, "indices": idx}


LIGHT = (-0.35, 0.55, 0.76)


def render(grid, size=128, yaw=-28.0, pitch=18.0, scale=0.74):
    """A three-quarter view of the head with flat lighting: the catalogue sprite."""
    cy_, sy_ = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))

    def rot(x, y, z):
        x, z = x * cy_ + z * sy_, -x * sy_ + z * cy_
        y, z = y * cp - z * sp, y * sp + z * cp
        return x, y, z

    faces = []
    for normal, corners, c in greedy_quads(grid):
        n = rot(*normal)
        if n[2] <= 0.0:
            continue
        pts3 = [rot(x / N - 0.5, y / N - 0.5, z / N - 0.5) for (x, y, z) in corners]
        depth = sum(p[2] for p in pts3) / 4
        lum = max(0.0, n[0] * LIGHT[0] + n[1] * LIGHT[1] + n[2] * LIGHT[2])
        colour = R.shade(c, -0.45 * (1.0 - lum)) if lum < 1 else c
        pts = [(size / 2 + p[0] * size * scale, size / 2 - p[1] * size * scale) for p in pts3]
        faces.append((depth, pts, colour))
    faces.sort(key=lambda f: f[0])
    cv = R.Canvas(size, size)
    # a soft ground shadow anchors the head in the catalogue cell
    cv.fill(R.ellipse(size / 2, size * 0.9, size * 0.32, size * 0.05), (0, 0, 0, 0.18))
    for _, pts, colour in faces:
        # slightly enlarged so shared edges leave no background hairlines
        cx = sum(p[0] for p in pts) / 4
        cyy = sum(p[1] for p in pts) / 4
        pts = [(cx + (p[0] - cx) * 1.0 + (0.25 if p[0] > cx else -0.25),
                cyy + (p[1] - cyy) * 1.0 + (0.25 if p[1] > cyy else -0.25)) for p in pts]
        cv.fill([pts], colour)
    return cv
