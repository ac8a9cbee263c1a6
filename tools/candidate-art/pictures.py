"""The candidate art's pictures, drawn with cairo: eye and mouth decals, cloth patterns, element
icons rendered from their own meshes, the locked-element badge, the game logo and the flag."""
import math

import cairo
import numpy as np

# Colours the icons and contact sheets give each material channel.
CHANNEL_COLORS = {
    "SKIN": (0.93, 0.76, 0.62), "HAIR": (0.35, 0.24, 0.15), "FACIAL_HAIR": (0.35, 0.24, 0.15),
    "SHIRT": (0.95, 0.95, 0.97), "JACKET": (0.18, 0.24, 0.42), "ACCESSORY": (0.72, 0.12, 0.15),
    "PANTS": (0.2, 0.22, 0.3), "SHOES": (0.12, 0.08, 0.06), "TRANSPARENCY": (0.75, 0.85, 0.95),
    "EYE_LEFT": (0.93, 0.76, 0.62), "EYE_RIGHT": (0.93, 0.76, 0.62), "MOUTH": (0.93, 0.76, 0.62),
}


def surface(w, h):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)


# ---------------------------------------------------------------- decals
EYES = [  # name, iris colour, lid droop, width
    ("EyeBrown", (0.4, 0.25, 0.1), 0.0, 1.0), ("EyeBlue", (0.2, 0.45, 0.8), 0.1, 0.95),
    ("EyeGreen", (0.25, 0.55, 0.3), 0.05, 1.0), ("EyeHazel", (0.55, 0.45, 0.2), 0.25, 0.9),
    ("EyeSleepy", (0.35, 0.3, 0.25), 0.45, 1.0), ("EyeWide", (0.3, 0.35, 0.5), -0.1, 1.05),
    ("EyeGrey", (0.5, 0.55, 0.6), 0.15, 0.9),
]


def eye(spec, size=64):
    name, iris, droop, width = spec
    s = surface(size, size)
    c = cairo.Context(s)
    c.scale(size, size)
    c.save()
    c.translate(0.5, 0.52)
    c.scale(0.45 * width, 0.28)
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.restore()
    c.set_source_rgb(0.98, 0.97, 0.95)
    c.fill_preserve()
    c.save()
    c.clip()
    c.arc(0.5, 0.52, 0.2, 0, 2 * math.pi)
    c.set_source_rgb(*iris)
    c.fill()
    c.arc(0.5, 0.52, 0.09, 0, 2 * math.pi)
    c.set_source_rgb(0.05, 0.05, 0.05)
    c.fill()
    c.arc(0.56, 0.46, 0.04, 0, 2 * math.pi)
    c.set_source_rgb(1, 1, 1)
    c.fill()
    if droop > 0:   # the upper lid covers part of the eye
        c.rectangle(0, 0, 1, 0.24 + droop * 0.5)
        c.set_source_rgb(0.86, 0.68, 0.55)
        c.fill()
    c.restore()
    c.set_line_width(0.035)
    c.set_source_rgb(0.15, 0.1, 0.08)
    c.move_to(0.5 - 0.47 * width, 0.5 + droop * 0.1)
    c.curve_to(0.35, 0.18 + droop * 0.5, 0.65, 0.18 + droop * 0.5, 0.5 + 0.47 * width, 0.5 - droop * 0.05)
    c.stroke()
    return s


MOUTHS = [  # name, smile, openness, lip colour, width
    ("MouthSmile", 0.6, 0.0, (0.7, 0.3, 0.3), 0.8), ("MouthGrin", 0.8, 0.5, (0.72, 0.32, 0.32), 0.85),
    ("MouthFlat", 0.0, 0.0, (0.65, 0.35, 0.35), 0.7), ("MouthSmirk", 0.35, 0.0, (0.68, 0.33, 0.33), 0.75),
    ("MouthFrown", -0.4, 0.0, (0.6, 0.32, 0.32), 0.7), ("MouthOpen", 0.3, 0.8, (0.75, 0.3, 0.35), 0.7),
    ("MouthRed", 0.5, 0.2, (0.8, 0.1, 0.2), 0.75),
]


def mouth(spec, size=64):
    name, smile, openness, lip, width = spec
    s = surface(size, size)
    c = cairo.Context(s)
    c.scale(size, size)
    l, r = 0.5 - 0.45 * width, 0.5 + 0.45 * width
    mid = 0.5
    top = mid - 0.08 - openness * 0.1
    bottom = mid + 0.08 + smile * 0.15 + openness * 0.15
    corner = mid - smile * 0.15
    c.move_to(l, corner)
    c.curve_to(0.35, top, 0.65, top, r, corner if name != "MouthSmirk" else corner - 0.1)
    c.curve_to(0.7, bottom, 0.3, bottom, l, corner)
    c.close_path()
    c.set_source_rgb(*lip)
    c.fill_preserve()
    if openness > 0:
        c.save()
        c.clip()
        c.rectangle(0.3, mid - 0.05, 0.4, 0.05 + openness * 0.12)
        c.set_source_rgb(0.97, 0.96, 0.92)
        c.fill()
        c.restore()
    c.new_path()
    c.move_to(l + 0.03, corner)
    c.curve_to(0.4, mid + smile * 0.1, 0.6, mid + smile * 0.1, r - 0.03, corner)
    c.set_source_rgb(0.3, 0.1, 0.1)
    c.set_line_width(0.025)
    c.stroke()
    return s


# ---------------------------------------------------------------- cloth
def pattern(name, size=128):
    s = surface(size, size)
    c = cairo.Context(s)
    rng = np.random.default_rng(sum(map(ord, name)))
    if name == "Plaid":
        c.set_source_rgb(0.55, 0.1, 0.1)
        c.paint()
        for k, (w, col, a) in enumerate([(24, (0.1, 0.2, 0.1), 0.6), (8, (0.9, 0.8, 0.3), 0.7), (4, (0.05, 0.05, 0.1), 0.8)]):
            for off in (16 + k * 20, 80 + k * 20):
                c.set_source_rgba(*col, a)
                c.rectangle(off % size, 0, w, size)
                c.fill()
                c.rectangle(0, off % size, size, w)
                c.fill()
    elif name == "Pinstripe":
        c.set_source_rgb(0.12, 0.13, 0.2)
        c.paint()
        c.set_source_rgb(0.75, 0.75, 0.8)
        for x in range(0, size, 16):
            c.rectangle(x + 7, 0, 1.5, size)
            c.fill()
    elif name == "Tweed":
        c.set_source_rgb(0.45, 0.38, 0.28)
        c.paint()
        for _ in range(900):
            x, y = rng.integers(0, size, 2)
            shade = rng.uniform(0.2, 0.7)
            c.set_source_rgba(shade, shade * 0.85, shade * 0.6, 0.7)
            c.rectangle(int(x), int(y), 3, 1)
            c.fill()
    elif name == "Houndstooth":
        c.set_source_rgb(0.92, 0.9, 0.85)
        c.paint()
        c.set_source_rgb(0.1, 0.1, 0.1)
        t = size // 8
        for j in range(8):
            for i in range(8):
                if (i + j) % 2 == 0:
                    x, y = i * t, j * t
                    c.move_to(x, y + t * 0.5)
                    c.line_to(x + t * 0.5, y)
                    c.line_to(x + t, y)
                    c.line_to(x + t, y + t * 0.5)
                    c.line_to(x + t * 0.5, y + t)
                    c.line_to(x, y + t)
                    c.close_path()
                    c.fill()
    elif name == "Gingham":
        c.set_source_rgb(1, 1, 1)
        c.paint()
        c.set_source_rgba(0.2, 0.35, 0.75, 0.5)
        for k in range(0, size, 32):
            c.rectangle(k, 0, 16, size)
            c.fill()
            c.rectangle(0, k, size, 16)
            c.fill()
    else:   # Herringbone
        c.set_source_rgb(0.3, 0.3, 0.32)
        c.paint()
        c.set_line_width(2)
        for col in range(0, size, 16):
            for y in range(-16, size + 16, 6):
                c.set_source_rgb(0.55, 0.55, 0.58)
                if (col // 16) % 2 == 0:
                    c.move_to(col, y)
                    c.line_to(col + 16, y + 8)
                else:
                    c.move_to(col, y + 8)
                    c.line_to(col + 16, y)
                c.stroke()
    return s


PATTERNS = ["Plaid", "Pinstripe", "Tweed", "Houndstooth", "Gingham", "Herringbone"]


# ---------------------------------------------------------------- icons from meshes
def draw_triangles(c, tris, box, w, h, margin=0.08):
    """Orthographic view along +z from in front: triangles sorted far to near, flat-shaded."""
    if not tris:
        return
    lo, hi = box
    span = max(hi[0] - lo[0], hi[1] - lo[1], 1e-6)
    scale = min(w, h) * (1 - 2 * margin) / span
    cx, cy = (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2
    light = np.array([-0.35, 0.55, -0.75])   # toward the light: above, front, left
    light /= np.linalg.norm(light)
    pts = np.array([t[0] for t in tris])            # n x 3 x 3
    depth = pts[:, :, 2].mean(axis=1)
    normal = np.cross(pts[:, 1] - pts[:, 0], pts[:, 2] - pts[:, 0])
    length = np.linalg.norm(normal, axis=1)
    order = np.lexsort((np.arange(len(tris)), -depth))
    for k in order:
        if length[k] < 1e-12 or normal[k][2] > 0:   # faces turned away from the viewer
            continue
        n = normal[k] / length[k]
        shade = 0.35 + 0.65 * max(0.0, float(np.dot(n, light)))
        col = tris[k][1]
        alpha = tris[k][2]
        c.set_source_rgba(col[0] * shade, col[1] * shade, col[2] * shade, alpha)
        p = pts[k]
        c.move_to(w / 2 + (p[0][0] - cx) * scale, h / 2 - (p[0][1] - cy) * scale)
        c.line_to(w / 2 + (p[1][0] - cx) * scale, h / 2 - (p[1][1] - cy) * scale)
        c.line_to(w / 2 + (p[2][0] - cx) * scale, h / 2 - (p[2][1] - cy) * scale)
        c.close_path()
        c.fill_preserve()
        c.set_line_width(0.6)
        c.stroke()


def surface_rgba(surf):
    """A cairo picture as an array of straight (not premultiplied) RGBA floats."""
    surf.flush()
    data = np.frombuffer(bytes(surf.get_data()), dtype=np.uint8).reshape(surf.get_height(), surf.get_stride() // 4, 4)
    data = data[:, :surf.get_width(), [2, 1, 0, 3]].astype(float) / 255.0
    alpha = np.maximum(data[:, :, 3:], 1e-6)
    data[:, :, :3] = np.where(data[:, :, 3:] > 0, data[:, :, :3] / alpha, 0)
    return data


def mesh_triangles(mesh, matrix=None, colors=None, skip=("BEARD",), decals=None):
    """Triangles of a mesh in world space with their colours; decal channels (eyes, mouth) take
    the colour of their picture at the triangle's texture coordinates, skin where it is clear."""
    colors = colors or CHANNEL_COLORS
    decals = decals or {}
    p = np.array(mesh.pos)
    if matrix is not None:
        p = np.c_[p, np.ones(len(p))] @ matrix
        p = p[:, :3]
    out = []
    for a, b, cc, m in mesh.faces:
        if m in skip:
            continue
        alpha = 0.45 if m == "TRANSPARENCY" else 1.0
        col = colors.get(m, (0.8, 0.8, 0.8))
        if m in decals:
            picture, flipped = decals[m]
            u = sum(mesh.uv[k][0] for k in (a, b, cc)) / 3.0
            v = sum(mesh.uv[k][1] for k in (a, b, cc)) / 3.0
            if flipped:
                u = 1.0 - u
            h, w = picture.shape[:2]
            px = picture[min(h - 1, int(v * h)), min(w - 1, int(u * w))]
            if px[3] > 0.5:
                col = tuple(px[:3])
        out.append((p[[a, b, cc]], col, alpha))
    return out


def tri_bounds(tris):
    pts = np.concatenate([t[0] for t in tris])
    return pts.min(axis=0), pts.max(axis=0)


def icon_from_triangles(tris, size=64):
    s = surface(size, size)
    c = cairo.Context(s)
    draw_triangles(c, tris, tri_bounds(tris), size, size)
    return s


def icon_from_picture(pic, size=64):
    s = surface(size, size)
    c = cairo.Context(s)
    c.scale(size / pic.get_width(), size / pic.get_height())
    c.set_source_surface(pic, 0, 0)
    c.paint()
    return s


def locked(size=64):
    s = surface(size, size)
    c = cairo.Context(s)
    c.scale(size / 64.0, size / 64.0)
    c.set_source_rgba(0, 0, 0, 0.45)
    c.rectangle(0, 0, 64, 64)
    c.fill()
    c.set_line_width(5)
    c.set_source_rgb(0.85, 0.75, 0.3)
    c.arc(32, 26, 9, math.pi, 2 * math.pi)
    c.stroke()
    c.rectangle(19, 26, 26, 22)
    c.fill()
    c.set_source_rgb(0.25, 0.2, 0.1)
    c.arc(32, 35, 3.5, 0, 2 * math.pi)
    c.fill()
    c.rectangle(30.5, 35, 3, 8)
    c.fill()
    return s


def _star(c, x, y, r):
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.4
        (c.move_to if k == 0 else c.line_to)(x + rr * math.cos(a), y + rr * math.sin(a))
    c.close_path()
    c.fill()


def solid(rgb, size=4):
    """A small picture of one colour (the scene models' plain materials)."""
    s = surface(size, size)
    c = cairo.Context(s)
    c.set_source_rgb(*rgb)
    c.paint()
    return s


def flag(w=256, h=135):
    s = surface(w, h)
    c = cairo.Context(s)
    stripe = h / 13.0
    for k in range(13):
        c.set_source_rgb(*((0.7, 0.1, 0.15) if k % 2 == 0 else (1, 1, 1)))
        c.rectangle(0, k * stripe, w, stripe + 0.5)
        c.fill()
    cw, ch = w * 0.4, stripe * 7
    c.set_source_rgb(0.12, 0.16, 0.4)
    c.rectangle(0, 0, cw, ch)
    c.fill()
    c.set_source_rgb(1, 1, 1)
    for row in range(9):
        count = 6 if row % 2 == 0 else 5
        for col in range(count):
            x = cw / 12.0 * (2 * col + (1 if row % 2 == 0 else 2))
            y = ch / 10.0 * (row + 1)
            _star(c, x, y, ch / 22.0)
    return s


def logo(w=512, h=256):
    """The game's mark: a ballot box with a check mark and a row of stars, no lettering."""
    s = surface(w, h)
    c = cairo.Context(s)
    c.scale(w / 512.0, h / 256.0)
    c.set_source_rgb(0.12, 0.16, 0.4)
    c.move_to(96, 110)
    c.line_to(416, 110)
    c.line_to(396, 236)
    c.line_to(116, 236)
    c.close_path()
    c.fill()
    c.set_source_rgb(1, 1, 1)
    c.rectangle(206, 118, 100, 10)
    c.fill()
    c.set_source_rgb(0.7, 0.1, 0.15)
    for k in range(3):
        c.rectangle(116, 150 + k * 26, 280, 12)
        c.fill()
    c.set_source_rgb(0.97, 0.96, 0.9)
    c.move_to(200, 20)
    c.line_to(312, 20)
    c.line_to(312, 112)
    c.line_to(200, 112)
    c.close_path()
    c.fill()
    c.set_line_width(14)
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_source_rgb(0.1, 0.5, 0.2)
    c.move_to(222, 62)
    c.line_to(248, 90)
    c.line_to(296, 34)
    c.stroke()
    c.set_source_rgb(0.85, 0.7, 0.2)
    for k in range(5):
        _star(c, 60 + k * 98, 60, 16)
    return s
