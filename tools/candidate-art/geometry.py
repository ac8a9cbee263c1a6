"""Mesh building blocks for the candidate art: superellipsoids, lofted cross-sections, tori,
extrusions and noise-displaced shells, gathered into one mesh with a material per face."""
import math

import numpy as np


def _spow(v, e):
    return np.sign(v) * np.abs(v) ** e


class Mesh:
    """Vertices, normals, texture coordinates and faces, each face tagged with a material name."""

    def __init__(self):
        self.pos = []
        self.nrm = []
        self.uv = []
        self.faces = []   # (a, b, c, material)

    def add(self, pos, nrm, uv, faces, material):
        base = len(self.pos)
        pos = np.asarray(pos, dtype=float)
        nrm = np.asarray(nrm, dtype=float)
        # Every face is wound clockwise seen from the side its normals face (the renderer's
        # front faces), whatever order the builder produced.
        oriented = []
        for a, b, c in faces:
            cross = np.cross(pos[b] - pos[a], pos[c] - pos[a])
            if np.dot(cross, cross) < 1e-14:
                continue   # collapsed at a pole
            oriented.append((a, b, c) if np.dot(cross, nrm[a] + nrm[b] + nrm[c]) >= 0 else (a, c, b))
        faces = oriented
        self.pos.extend(map(tuple, pos))
        self.nrm.extend(map(tuple, np.asarray(nrm, dtype=float)))
        self.uv.extend(map(tuple, np.asarray(uv, dtype=float)))
        for a, b, c in faces:
            self.faces.append((a + base, b + base, c + base, material))
        return self

    def extend(self, other):
        base = len(self.pos)
        self.pos += other.pos
        self.nrm += other.nrm
        self.uv += other.uv
        self.faces += [(a + base, b + base, c + base, m) for a, b, c, m in other.faces]
        return self

    def bounds(self):
        p = np.array(self.pos)
        return p.min(axis=0), p.max(axis=0)

    def materials(self):
        seen = []
        for f in self.faces:
            if f[3] not in seen:
                seen.append(f[3])
        return seen


def grid_faces(nu, nv, wrap_u=True):
    """Two triangles per cell of a (nv+1) x (nu+1) grid, wound clockwise seen from outside."""
    faces = []
    cols = nu + 1
    for j in range(nv):
        for i in range(nu):
            a = j * cols + i
            b = a + 1
            c = a + cols
            d = c + 1
            faces.append((a, c, b))
            faces.append((b, c, d))
    return faces


def smooth_normals(pos, faces):
    pos = np.asarray(pos, dtype=float)
    n = np.zeros_like(pos)
    f = np.asarray([x[:3] for x in faces], dtype=int)
    fn = np.cross(pos[f[:, 1]] - pos[f[:, 0]], pos[f[:, 2]] - pos[f[:, 0]])
    for k in range(3):
        np.add.at(n, f[:, k], fn)
    length = np.linalg.norm(n, axis=1)
    length[length < 1e-12] = 1.0
    return n / length[:, None]


def _finish(pos, faces, uv, flip=False):
    nrm = smooth_normals(pos, faces)
    pos = np.asarray(pos, dtype=float)
    if float(np.sum(nrm * (pos - pos.mean(axis=0)))) < 0:   # closed shells: normals point out
        nrm = -nrm
    return pos, nrm, uv, faces


def superellipsoid(center, radii, e1=1.0, e2=1.0, nu=16, nv=10, noise=0.0, seed=0,
                   v_range=(0.0, 1.0), u_range=(0.0, 1.0), v_start=None):
    """A superellipsoid (e1 shapes the profile, e2 the section), optionally noise-displaced;
    v_start(u) lowers or raises the open lower edge around the shape (a hairline)."""
    us = np.linspace(u_range[0], u_range[1], nu + 1)
    vs = np.linspace(0.0, 1.0, nv + 1)
    uu, tt = np.meshgrid(us, vs)
    lo = v_start(uu) if v_start is not None else np.full_like(uu, v_range[0])
    vv = lo + (v_range[1] - lo) * tt
    theta = -math.pi / 2 + vv * math.pi        # latitude, bottom to top
    phi = uu * 2 * math.pi - math.pi / 2       # longitude, starting in front (-z)
    ct, st = np.cos(theta), np.sin(theta)
    x = radii[0] * _spow(ct, e1) * _spow(np.cos(phi), e2)
    y = radii[1] * _spow(st, e1)
    z = radii[2] * _spow(ct, e1) * _spow(np.sin(phi), e2)
    pos = np.stack([x, y, z], axis=-1).reshape(-1, 3)
    if noise:
        rng = np.random.default_rng(seed)
        bumps = rng.normal(0.0, noise, size=(nv + 1, nu + 1))
        bumps[:, -1] = bumps[:, 0]
        pos = pos * (1.0 + bumps.reshape(-1, 1))
    pos = pos + np.asarray(center, dtype=float)
    uv = np.stack([uu, 1.0 - vv], axis=-1).reshape(-1, 2)
    return _finish(pos, grid_faces(nu, nv), uv)


def loft(sections, nu=14, caps=True):
    """A tube through elliptic cross-sections (y, rx, rz, cx, cz), bottom to top."""
    rows = []
    for y, rx, rz, cx, cz in sections:
        ang = np.linspace(0, 2 * math.pi, nu + 1) - math.pi / 2
        rows.append(np.stack([cx + rx * np.cos(ang), np.full(nu + 1, y), cz + rz * np.sin(ang)], axis=-1))
    if caps:
        b = sections[0]
        t = sections[-1]
        rows.insert(0, np.tile([b[3], b[0], b[4]], (nu + 1, 1)))
        rows.append(np.tile([t[3], t[0], t[4]], (nu + 1, 1)))
    pos = np.concatenate(rows)
    nv = len(rows) - 1
    uu, vv = np.meshgrid(np.linspace(0, 1, nu + 1), np.linspace(0, 1, nv + 1))
    uv = np.stack([uu, 1.0 - vv], axis=-1).reshape(-1, 2)
    return _finish(pos, grid_faces(nu, nv), uv)


def torus(center, major, minor, nu=18, nv=8, axis="y", arc=1.0):
    u = np.linspace(0, 2 * math.pi * arc, nu + 1)
    v = np.linspace(0, 2 * math.pi, nv + 1)
    uu, vv = np.meshgrid(u, v)
    r = major + minor * np.cos(vv)
    a, b, c = r * np.cos(uu), minor * np.sin(vv), r * np.sin(uu)
    if axis == "y":
        pos = np.stack([a, b, c], axis=-1)
    elif axis == "z":
        pos = np.stack([a, c, b], axis=-1)
    else:
        pos = np.stack([b, a, c], axis=-1)
    pos = pos.reshape(-1, 3) + np.asarray(center, dtype=float)
    uv = np.stack([uu / (2 * math.pi), vv / (2 * math.pi)], axis=-1).reshape(-1, 2)
    return _finish(pos, grid_faces(nu, nv), uv, flip=(axis == "z"))


def extrude(outline, z0, z1, offset=(0.0, 0.0, 0.0)):
    """A prism from a convex outline in the x-y plane, from z0 to z1, with flat caps."""
    n = len(outline)
    pts = np.asarray(outline, dtype=float)
    ox, oy, oz = offset
    pos, nrm, uv, faces = [], [], [], []
    # Sides: one quad per edge with its own normals, so edges stay sharp.
    for i in range(n):
        p, q = pts[i], pts[(i + 1) % n]
        edge = q - p
        normal = np.array([edge[1], -edge[0], 0.0])
        normal /= max(np.linalg.norm(normal), 1e-12)
        base = len(pos)
        for (x, y), z in (((p[0], p[1]), z0), ((q[0], q[1]), z0), ((p[0], p[1]), z1), ((q[0], q[1]), z1)):
            pos.append((x + ox, y + oy, z + oz))
            nrm.append(tuple(normal))
            uv.append((i / n, 0.0 if z == z0 else 1.0))
        faces += [(base, base + 2, base + 1), (base + 1, base + 2, base + 3)]
    lo, hi = pts.min(axis=0), pts.max(axis=0)
    span = np.maximum(hi - lo, 1e-9)
    for z, sign in ((z0, -1.0), (z1, 1.0)):
        base = len(pos)
        for x, y in pts:
            pos.append((x + ox, y + oy, z + oz))
            nrm.append((0.0, 0.0, sign))
            uv.append(((x - lo[0]) / span[0], 1.0 - (y - lo[1]) / span[1]))
        for i in range(1, n - 1):
            faces.append((base, base + i, base + i + 1) if sign > 0 else (base, base + i + 1, base + i))
    return pos, nrm, uv, faces


def box(lo, hi):
    """An axis-aligned box."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    return extrude([(x0, y0), (x0, y1), (x1, y1), (x1, y0)], z0, z1)


def patch_on(fn, u0, u1, v0, v1, nu, nv, lift):
    """A grid laid over a surface function fn(u, v) -> (point, normal), lifted along the normal,
    with texture coordinates 0..1 over its area (the decals of the heads)."""
    pos, nrm, uv = [], [], []
    for j in range(nv + 1):
        for i in range(nu + 1):
            s, t = i / nu, j / nv
            p, n = fn(u0 + (u1 - u0) * s, v0 + (v1 - v0) * t)
            pos.append(tuple(np.asarray(p) + lift * np.asarray(n)))
            nrm.append(tuple(n))
            uv.append((s, 1.0 - t))
    return pos, nrm, uv, grid_faces(nu, nv)


def transform(part, matrix=None, translate=(0, 0, 0), scale=(1, 1, 1), mirror_x=False):
    pos, nrm, uv, faces = part
    p = np.asarray(pos, dtype=float) * np.asarray(scale, dtype=float)
    n = np.asarray(nrm, dtype=float) / np.asarray(scale, dtype=float)
    if matrix is not None:
        p = p @ matrix
        n = n @ matrix
    if mirror_x:
        p[:, 0] = -p[:, 0]
        n[:, 0] = -n[:, 0]
        faces = [(a, c, b) for a, b, c in faces]
    n /= np.maximum(np.linalg.norm(n, axis=1), 1e-12)[:, None]
    return p + np.asarray(translate, dtype=float), n, uv, faces


def rot_x(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[1, 0, 0], [0, c, s], [0, -s, c]])


def rot_y(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0, -s], [0, 1, 0], [s, 0, c]])


def rot_z(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1]])
