"""The candidate's part models: bodies, heads, face parts, hair, facial hair, glasses, hats and
props. Units: a figure stands about 19 units tall on y = 0, y up, facing -z; its left is +x."""
import math

import numpy as np

import geometry as g
from xwriter import Frame, translation

NECK_Y = 12.8          # the head's attachment point on every body
HEAD_REF = (2.2, 3.0, 2.5)   # the head radii hair and hats are modelled for


def _mesh(*pieces):
    m = g.Mesh()
    for part, material in pieces:
        m.add(*part, material)
    return m


# ---------------------------------------------------------------- bodies
BODIES = [
    # name, sex, shoulder, waist, hip, chest depth, leg gap, skirt, accessory
    ("BodySlim", "M", 2.3, 1.9, 1.8, 1.3, 0.85, False, "tie"),
    ("BodyAverage", "M", 2.6, 2.3, 2.1, 1.5, 0.95, False, "tie"),
    ("BodyStout", "M", 2.8, 3.0, 2.6, 2.0, 1.05, False, "bowtie"),
    ("BodyPantsuit", "F", 2.2, 1.7, 2.0, 1.3, 0.85, False, "scarf"),
    ("BodySkirtSuit", "F", 2.1, 1.6, 2.1, 1.25, 0.7, True, "scarf"),
    ("BodyBlazer", "F", 2.3, 1.9, 2.2, 1.4, 0.8, True, "pin"),
]


def body(spec):
    name, sex, sh, wa, hip, depth, gap, skirt, acc = spec
    pieces = []
    leg_r = 0.75 if sex == "M" else 0.6
    for side in (-1, 1):
        x = side * gap
        if skirt:
            leg = g.loft([(0.7, 0.45, 0.5, x, 0), (3.0, 0.5, 0.55, x, 0), (5.5, 0.6, 0.6, x, 0)], nu=10)
            pieces.append((leg, "SKIN"))
            shoe = g.superellipsoid((x, 0.4, -0.45), (0.5, 0.4, 1.0), 0.6, 0.8, nu=10, nv=6)
        else:
            leg = g.loft([(0.6, leg_r, leg_r, x, 0), (3.5, leg_r, leg_r, x, 0), (7.2, leg_r + 0.25, leg_r + 0.2, x * 0.9, 0)], nu=10)
            pieces.append((leg, "PANTS"))
            shoe = g.superellipsoid((x, 0.4, -0.5), (0.6, 0.45, 1.2), 0.5, 0.8, nu=10, nv=6)
        pieces.append((shoe, "SHOES"))
        # Arm: from the shoulder down to the wrist, a hand below it.
        ax = side * (sh + 0.1)
        arm = g.loft([(6.9, 0.5, 0.55, ax * 1.02, 0), (9.5, 0.6, 0.6, ax * 1.02, 0), (12.0, 0.75, 0.8, ax * 0.95, 0)], nu=10)
        pieces.append((arm, "JACKET"))
        hand = g.superellipsoid((ax * 1.02, 6.3, 0), (0.42, 0.7, 0.5), 0.8, 0.8, nu=10, nv=6)
        pieces.append((hand, "SKIN"))
    if skirt:
        pieces.append((g.loft([(4.6, hip * 1.05, depth * 1.1, 0, 0), (7.6, hip * 0.95, depth, 0, 0)], nu=18), "PANTS"))
    else:
        pieces.append((g.loft([(6.6, hip, depth * 0.95, 0, 0), (7.6, hip, depth, 0, 0)], nu=18), "PANTS"))
    torso = g.loft([(7.0, hip * 1.02, depth * 1.02, 0, 0), (9.5, wa, depth * 1.05, 0, -0.05),
                    (11.6, sh, depth, 0, 0), (12.5, sh * 0.75, depth * 0.8, 0, 0.05)], nu=20)
    pieces.append((torso, "JACKET"))
    # Shirt: the V between the lapels, a collar and the neck above it.
    shirt = g.extrude([(-0.7, 12.35), (0.7, 12.35), (0.05, 9.6), (-0.05, 9.6)], -0.05, 0.05, (0, 0, -depth - 0.02))
    pieces.append((shirt, "SHIRT"))
    pieces.append((g.loft([(12.2, 0.8, 0.75, 0, 0.1), (12.8, 0.75, 0.7, 0, 0.1)], nu=12, caps=False), "SHIRT"))
    pieces.append((g.loft([(12.3, 0.62, 0.58, 0, 0.1), (13.4, 0.6, 0.55, 0, 0.1)], nu=12), "SKIN"))
    front = -depth - 0.1
    if acc == "tie":
        tie = g.extrude([(-0.18, 12.3), (0.18, 12.3), (0.3, 10.0), (0.0, 9.7), (-0.3, 10.0)], -0.06, 0.06, (0, 0, front))
    elif acc == "bowtie":
        tie = g.extrude([(-0.7, 12.55), (0.0, 12.3), (0.7, 12.55), (0.7, 11.95), (0.0, 12.2), (-0.7, 11.95)][:4], -0.08, 0.08, (0, 0, front))
        tie = _join(tie, g.extrude([(-0.7, 11.95), (0.0, 12.2), (0.7, 11.95), (0.7, 12.55)][::-1], -0.08, 0.08, (0, 0, front)))
    elif acc == "scarf":
        tie = g.torus((0, 12.5, 0.05), 0.9, 0.28, nu=16, nv=6)
        tie = _join(tie, g.extrude([(-0.35, 12.3), (0.0, 12.3), (0.25, 10.6), (-0.15, 10.5)], -0.08, 0.08, (0.3, 0, front)))
    else:
        tie = g.superellipsoid((sh * 0.45, 11.3, front), (0.3, 0.3, 0.1), 0.5, 0.5, nu=8, nv=5)
    pieces.append((tie, "ACCESSORY"))
    root = Frame("Body", mesh=_mesh(*pieces))
    root.add(Frame("Head", translation(0, NECK_Y, 0.1)))
    return root


def _join(a, b):
    pa, na, ua, fa = a
    pb, nb, ub, fb = b
    base = len(pa)
    return (np.concatenate([np.asarray(pa, float), np.asarray(pb, float)]),
            np.concatenate([np.asarray(na, float), np.asarray(nb, float)]),
            list(ua) + list(ub), list(fa) + [(x + base, y + base, z + base) for x, y, z in fb])


# ---------------------------------------------------------------- heads
HEADS = [
    # name, sex, radii, e1 (profile), e2 (section), chin lift
    ("HeadOval", "M", (2.2, 3.0, 2.5), 0.9, 1.0),
    ("HeadSquare", "M", (2.4, 2.9, 2.5), 0.6, 0.7),
    ("HeadLong", "M", (2.0, 3.3, 2.4), 0.95, 0.95),
    ("HeadRound", "F", (2.3, 2.8, 2.5), 1.0, 1.0),
    ("HeadHeart", "F", (2.1, 3.0, 2.4), 1.1, 0.9),
    ("HeadWide", "F", (2.5, 2.8, 2.5), 0.8, 0.85),
    ("HeadPear", "M", (2.4, 3.0, 2.6), 0.85, 0.9),
]


def head_surface(radii, e1, e2, cy):
    """Point and outward normal of the head shell at (u around from the front, v bottom to top)."""
    def point(u, v):
        theta = -math.pi / 2 + v * math.pi
        phi = u * 2 * math.pi - math.pi / 2
        sp = lambda a, e: math.copysign(abs(a) ** e, a)
        ct, st = math.cos(theta), math.sin(theta)
        return np.array([radii[0] * sp(ct, e1) * sp(math.cos(phi), e2), cy + radii[1] * sp(st, e1),
                         radii[2] * sp(ct, e1) * sp(math.sin(phi), e2)])

    def fn(u, v):
        p = point(u, v)
        du = point(u + 1e-3, v) - point(u - 1e-3, v)
        dv = point(u, v + 1e-3) - point(u, v - 1e-3)
        n = np.cross(du, dv)
        if np.dot(n, p - np.array([0, cy, 0])) < 0:
            n = -n
        return p, n / np.linalg.norm(n)
    return fn


def head(spec):
    name, sex, radii, e1, e2 = spec
    cy = radii[1] * 0.92
    fn = head_surface(radii, e1, e2, cy)
    shell = g.superellipsoid((0, cy, 0), radii, e1, e2, nu=32, nv=22)
    pieces = [(shell, "SKIN")]
    eye_v, mouth_v = 0.56, 0.3
    pieces.append((g.patch_on(fn, 0.02, 0.12, eye_v - 0.06, eye_v + 0.06, 6, 4, 0.03), "EYE_LEFT"))
    pieces.append((g.patch_on(fn, -0.12, -0.02, eye_v - 0.06, eye_v + 0.06, 6, 4, 0.03), "EYE_RIGHT"))
    pieces.append((g.patch_on(fn, -0.07, 0.07, mouth_v - 0.05, mouth_v + 0.05, 8, 4, 0.03), "MOUTH"))
    # The beard shell covers jaw and cheeks just above the skin; it shows only on bearded figures.
    pieces.append((g.patch_on(fn, -0.2, 0.2, 0.08, 0.42, 14, 8, 0.08), "BEARD"))
    root = Frame("Head", mesh=_mesh(*pieces))
    sx, sy, sz = (radii[i] / HEAD_REF[i] for i in range(3))
    p, _ = fn(0.0, 0.45)
    root.add(Frame("Nose", translation(*p)))
    for side, label in ((1, "Left"), (-1, "Right")):
        pe, _ = fn(0.0 + side * 0.07, 0.66)
        root.add(Frame("EyeBrow_" + label, translation(*pe)))
        pr, _ = fn(side * 0.25, 0.5)
        root.add(Frame("Ear_" + label, translation(pr[0], pr[1], pr[2] + 0.2)))
    pg, _ = fn(0.0, eye_v)
    root.add(Frame("Glasses", translation(0, pg[1], pg[2], (sx, 1, 1))))
    pm, _ = fn(0.0, mouth_v)
    root.add(Frame("FacialHair", translation(0, pm[1], pm[2], (sx, sy, 1))))
    root.add(Frame("Hair", translation(0, cy, 0, (sx, sy, sz))))
    root.add(Frame("Hat", translation(0, cy + radii[1] * 0.78, 0, (sx, 1, sz))))
    return root


# ---------------------------------------------------------------- face parts
NOSES = [("NoseButton", "", (0.35, 0.35, 0.35), 1.0), ("NoseStraight", "", (0.3, 0.6, 0.4), 0.8),
         ("NoseRoman", "M", (0.35, 0.7, 0.55), 0.7), ("NoseBroad", "", (0.5, 0.45, 0.4), 0.9),
         ("NoseSnub", "F", (0.28, 0.4, 0.35), 1.1), ("NosePointed", "", (0.25, 0.65, 0.6), 0.6)]


def nose(spec):
    name, sex, r, e = spec
    m = _mesh((g.superellipsoid((0, 0, -r[2] * 0.5), r, e, 1.0, nu=12, nv=8), "SKIN"))
    return Frame("Nose", mesh=m)


EARS = [("EarRound", "", (0.25, 0.7, 0.5)), ("EarLong", "", (0.25, 0.95, 0.5)),
        ("EarSmall", "F", (0.2, 0.5, 0.4)), ("EarWide", "M", (0.3, 0.75, 0.7))]


def ear(spec):
    name, sex, r = spec
    m = _mesh((g.superellipsoid((0, 0, 0), r, 0.9, 0.9, nu=12, nv=8), "SKIN"))
    return Frame("Ear", mesh=m)


BROWS = [("BrowStraight", "", 0.0, 0.16), ("BrowArched", "", 0.35, 0.13), ("BrowBushy", "M", 0.1, 0.26),
         ("BrowThin", "F", 0.25, 0.09), ("BrowAngry", "", -0.3, 0.16)]


def brow(spec):
    name, sex, arch, thick = spec
    sections = []
    for i in range(7):
        t = i / 6.0
        x = -0.55 + 1.1 * t
        y = 0.18 + arch * 0.4 * (1 - (2 * t - 1) ** 2)
        sections.append((x, y))
    # A bar lofted along x: each section is a small ellipse in the y-z plane.
    pts = []
    ring = 6
    for x, y in sections:
        for k in range(ring + 1):
            a = 2 * math.pi * k / ring
            pts.append((x, y + thick * math.cos(a), -0.12 + 0.12 * math.sin(a)))
    pts = np.array(pts)
    faces = g.grid_faces(ring, len(sections) - 1)
    nrm = g.smooth_normals(pts, faces)
    centre = np.array([[x, y, -0.12] for x, y in sections]).repeat(ring + 1, axis=0)
    flip = np.sign(np.sum(nrm * (pts - centre), axis=1, keepdims=True))
    nrm = nrm * np.where(flip == 0, 1, flip)
    uv = [(k / ring, i / 6.0) for i in range(7) for k in range(ring + 1)]
    return Frame("EyeBrow", mesh=_mesh(((pts, nrm, uv, faces), "HAIR")))


# ---------------------------------------------------------------- hair
def _cap(v0, grow, noise, seed, nu=32, nv=16, hairline=0.7):
    """Hair over the skull: down to v0 at the back and sides, up to the hairline over the face."""
    r = (HEAD_REF[0] + grow, HEAD_REF[1] + grow, HEAD_REF[2] + grow)
    # Bumps deeper than the gap over the skull open it in patches of scalp.
    noise = min(noise, grow / 40.0)
    front = lambda u: np.maximum(0.0, np.cos(2 * np.pi * u)) ** 0.6
    start = lambda u: v0 + (max(v0, hairline) - v0) * front(u)
    # As square as the squarest head: a rounder cap sinks into a square skull and shows only in
    # patches (at the temples, under a hat's brim).
    return g.superellipsoid((0, 0, 0), r, 0.6, 0.7, nu=nu, nv=nv, noise=noise, seed=seed, v_start=start)


HAIRS = [("HairShort", "M"), ("HairSidePart", "M"), ("HairBaldTop", "M"), ("HairCrewCut", ""),
         ("HairLong", "F"), ("HairBob", "F"), ("HairBun", "F"), ("HairPony", "F")]


def hair(spec):
    name, sex = spec
    seed = sum(map(ord, name))
    pieces = []
    if name == "HairShort":
        pieces.append((_cap(0.55, 0.15, 0.015, seed), "HAIR"))
    elif name == "HairSidePart":
        pieces.append((_cap(0.52, 0.2, 0.01, seed), "HAIR"))
        pieces.append((g.superellipsoid((0.6, 2.7, -0.6), (1.6, 0.45, 1.6), 0.8, 0.8, nu=12, nv=6), "HAIR"))
    elif name == "HairBaldTop":
        # A horseshoe round the back from temple to temple, over the ears and lower at the nape:
        # the arc is turned so its middle lies behind the head (+z) before it is stretched to the
        # skull's section, lifted and tipped; turning it after the lift swings it into the face.
        arc = 0.62
        ring = g.torus((0, 0, 0), 2.0, 0.32, nu=24, nv=8, arc=arc)
        ring = g.transform(ring, g.rot_y(math.pi * (arc - 0.5)))
        stretch, lift = (1.06, 1.9, 1.1), (0.0, 0.9, 0.0)
        band = [g.transform(ring, scale=stretch, translate=lift)]
        for end in (0.0, 2 * math.pi * arc):
            a = end - math.pi * (arc - 0.5)   # where the turn took each open end
            centre = (2.0 * math.cos(a) * stretch[0] + lift[0], lift[1], 2.0 * math.sin(a) * stretch[2] + lift[2])
            band.append(g.superellipsoid(centre, tuple(0.32 * s for s in stretch), 1.0, 1.0, nu=10, nv=6))
        pieces += [(g.transform(part, g.rot_x(0.2)), "HAIR") for part in band]
    elif name == "HairCrewCut":
        pieces.append((_cap(0.6, 0.06, 0.004, seed), "HAIR"))
    elif name == "HairLong":
        pieces.append((_cap(0.5, 0.2, 0.012, seed), "HAIR"))
        back = g.loft([(-4.2, 2.0, 0.8, 0, 1.6), (-1.0, 2.4, 1.2, 0, 1.1), (1.2, 2.45, 1.6, 0, 0.6)], nu=16)
        pieces.append((back, "HAIR"))
    elif name == "HairBob":
        pieces.append((_cap(0.38, 0.3, 0.01, seed), "HAIR"))
    elif name == "HairBun":
        pieces.append((_cap(0.5, 0.12, 0.008, seed), "HAIR"))
        pieces.append((g.superellipsoid((0, 2.7, 1.6), (1.0, 0.9, 0.9), 1.0, 1.0, nu=12, nv=8, noise=0.02, seed=seed), "HAIR"))
    else:
        pieces.append((_cap(0.5, 0.15, 0.01, seed), "HAIR"))
        pieces.append((g.loft([(-3.5, 0.3, 0.3, 0, 2.9), (-1.0, 0.5, 0.5, 0, 2.7), (1.5, 0.7, 0.6, 0, 2.3)], nu=10), "HAIR"))
    return Frame("Hair", mesh=_mesh(*pieces))



def _head_level(p, radii, e1, e2, cy):
    """The head's inside-outside function at the points p: below 1 inside the skin."""
    ax, ay, az = (np.abs(p[:, 0]) / radii[0], np.abs(p[:, 1] - cy) / radii[1], np.abs(p[:, 2]) / radii[2])
    return (ax ** (2 / e2) + az ** (2 / e2)) ** (e2 / e1) + ay ** (2 / e1)


def hair_fit_problems():
    """Every hair placed on every head: nothing may hang in front of the eyes or stand out past
    the sides of the head by more than a hair's thickness, and no more than a fifth of it may
    lie inside the skull (a sunken cap shows as stray patches, on the temples under a hat's
    brim). The bald top's fringe is a band half set into the head by design."""
    problems = []
    for hspec in HEADS:
        name, sex, radii, e1, e2 = hspec
        root = head(hspec)
        frame = next(f for f in root.walk() if f.name == "Hair")
        fn = head_surface(radii, e1, e2, radii[1] * 0.92)
        eye_x = abs(fn(0.12, 0.56)[0][0])      # the eyes' outer corners
        eye_top = fn(0.0, 0.62)[0][1]
        for spec in HAIRS:
            pos = np.asarray(hair(spec).mesh.pos, dtype=float)
            placed = pos @ frame.matrix[:3, :3] + frame.matrix[3, :3]
            outside = _head_level(placed, radii, e1, e2, radii[1] * 0.92) > 1.0
            face = placed[outside & (placed[:, 2] < 0) & (np.abs(placed[:, 0]) < eye_x)]
            if len(face) and face[:, 1].min() < eye_top:
                problems.append("%s on %s: hangs over the eyes (y %.2f below %.2f)"
                                % (spec[0], name, face[:, 1].min(), eye_top))
            sunk = float(np.mean(~outside))
            if spec[0] != "HairBaldTop" and sunk > 0.2:
                problems.append("%s on %s: %.0f%% of it lies inside the skull" % (spec[0], name, 100 * sunk))
            wide = np.abs(placed[:, 0]).max()
            if wide > radii[0] + 0.4:
                problems.append("%s on %s: stands %.2f past the side of the head" % (spec[0], name, wide - radii[0]))
    return problems

FACIAL = [("Moustache", "M"), ("Goatee", "M"), ("MuttonChops", "M"), ("FullBeard", "M")]


def facial(spec):
    name, sex = spec
    pieces = []
    if name in ("Moustache", "FullBeard"):
        for side in (-1, 1):
            pieces.append((g.superellipsoid((side * 0.45, 0.35, -0.15), (0.5, 0.18, 0.25), 0.7, 0.9, nu=10, nv=6), "FACIAL_HAIR"))
    if name in ("Goatee", "FullBeard"):
        pieces.append((g.superellipsoid((0, -0.8, 0.05), (0.55 if name == "Goatee" else 1.5, 0.6, 0.5), 0.9, 0.9,
                                        nu=12, nv=8, noise=0.02, seed=3), "FACIAL_HAIR"))
    if name in ("MuttonChops", "FullBeard"):
        for side in (-1, 1):
            pieces.append((g.superellipsoid((side * 1.65, 0.1, 1.0), (0.35, 0.9, 0.8), 0.9, 0.9, nu=10, nv=8), "FACIAL_HAIR"))
    return Frame("FacialHair", mesh=_mesh(*pieces))


GLASSES = [("GlassesRound", "", 0.55, 0.55, 1.0), ("GlassesSquare", "", 0.6, 0.45, 0.4),
           ("GlassesHalfMoon", "", 0.55, 0.3, 0.8), ("GlassesAviator", "M", 0.65, 0.6, 0.7),
           ("GlassesCatEye", "F", 0.65, 0.42, 0.55)]


def glasses(spec):
    name, sex, rx, ry, e = spec
    pieces = []
    for side in (-1, 1):
        cx = side * 0.85
        rim = g.torus((0, 0, 0), 1.0, 0.07, nu=20, nv=5, axis="z")
        pieces.append((g.transform(rim, translate=(cx, 0, -0.45), scale=(rx, ry, 1)), "ACCESSORY"))
        lens = g.superellipsoid((cx, 0, -0.45), (rx, ry, 0.03), 1.0, e, nu=14, nv=6)
        pieces.append((lens, "TRANSPARENCY"))
        pieces.append((g.box((side * 1.0 + (0.55 if side > 0 else -0.6), -0.05, -0.45),
                             (side * 1.0 + (0.6 if side > 0 else -0.55), 0.05, 2.3)), "ACCESSORY"))
    pieces.append((g.box((-0.3, 0.05, -0.5), (0.3, 0.14, -0.42)), "ACCESSORY"))
    # Arms out to the ears, along the side of the head.
    for side in (-1, 1):
        x = side * 2.25
        pieces.append((g.box((x - 0.05, -0.05, -0.5), (x + 0.05, 0.08, 2.0)), "ACCESSORY"))
        pieces.append((g.box((min(x, side * 1.55) - 0.03, -0.05, -0.5), (max(x, side * 1.55) + 0.03, 0.08, -0.42)), "ACCESSORY"))
    return Frame("Glasses", mesh=_mesh(*pieces))


HATS = [("HatTop", "M"), ("HatStetson", ""), ("HatCap", ""), ("HatBoater", ""), ("HatPillbox", "F"), ("HatBeret", "")]


def hat(spec):
    name, sex = spec
    pieces = []
    if name == "HatTop":
        pieces += [(g.loft([(-0.4, 2.3, 2.6, 0, 0), (3.5, 2.4, 2.7, 0, 0)], nu=20), "ACCESSORY"),
                   (g.loft([(-0.4, 3.8, 4.0, 0, 0), (-0.2, 3.8, 4.0, 0, 0)], nu=20), "ACCESSORY"),
                   (g.loft([(0.0, 2.42, 2.72, 0, 0), (0.5, 2.42, 2.72, 0, 0)], nu=20, caps=False), "JACKET")]
    elif name == "HatStetson":
        pieces += [(g.superellipsoid((0, 0.4, 0), (2.4, 1.9, 2.7), 0.5, 0.9, nu=20, nv=8, v_range=(0.5, 1.0)), "ACCESSORY"),
                   (g.loft([(-0.35, 4.6, 4.6, 0, 0), (-0.1, 4.8, 4.8, 0, 0), (0.3, 4.9, 4.9, 0, 0)], nu=22), "ACCESSORY")]
    elif name == "HatCap":
        pieces += [(g.superellipsoid((0, -0.3, 0), (2.45, 2.0, 2.75), 0.9, 1.0, nu=20, nv=8, v_range=(0.5, 1.0)), "ACCESSORY"),
                   (g.superellipsoid((0, -0.25, -2.9), (1.7, 0.08, 1.3), 0.3, 0.8, nu=12, nv=4), "JACKET")]
    elif name == "HatBoater":
        pieces += [(g.loft([(-0.3, 2.45, 2.75, 0, 0), (1.2, 2.45, 2.75, 0, 0)], nu=20), "ACCESSORY"),
                   (g.loft([(-0.3, 4.0, 4.2, 0, 0), (-0.15, 4.0, 4.2, 0, 0)], nu=20), "ACCESSORY"),
                   (g.loft([(-0.1, 2.5, 2.8, 0, 0), (0.4, 2.5, 2.8, 0, 0)], nu=20, caps=False), "JACKET")]
    elif name == "HatPillbox":
        pieces += [(g.superellipsoid((0, 0.3, -0.3), (1.8, 0.8, 1.8), 0.3, 1.0, nu=18, nv=8), "ACCESSORY")]
    else:
        pieces += [(g.superellipsoid((0.5, 0.2, 0), (2.8, 0.8, 2.9), 0.8, 1.0, nu=20, nv=8), "ACCESSORY"),
                   (g.superellipsoid((0.5, 1.0, 0), (0.15, 0.25, 0.15), 1.0, 1.0, nu=6, nv=4), "ACCESSORY")]
    return Frame("Hat", mesh=_mesh(*pieces))


PROPS = [("PropPodium", "BF"), ("PropFlag", "BBR"), ("PropBriefcase", "BFL"), ("PropMicrophone", "BFR"),
         ("PropSign", "BBL")]


def prop(spec):
    name, anchor = spec
    pieces = []
    if name == "PropPodium":
        pieces += [(g.extrude([(-3.2, 0), (-2.8, 10.5), (2.8, 10.5), (3.2, 0)], -1.6, 1.2, (0, 0, -2.5)), "ACCESSORY"),
                   (g.extrude([(-3.4, 10.5), (-3.4, 11.0), (3.4, 11.0), (3.4, 10.5)], -1.9, 1.5, (0, 0, -2.5)), "JACKET")]
    elif name == "PropFlag":
        pieces += [(g.loft([(0, 0.15, 0.15, 0, 0), (22, 0.15, 0.15, 0, 0)], nu=8), "ACCESSORY"),
                   (g.superellipsoid((0, 22.3, 0), (0.4, 0.4, 0.4), 1, 1, nu=8, nv=6), "SHOES"),
                   (g.extrude([(0.15, 15.0), (0.15, 21.5), (9.0, 21.5), (9.0, 15.0)], -0.05, 0.05), "JACKET")]
    elif name == "PropBriefcase":
        pieces += [(g.extrude([(-0.4, 3.2), (0.4, 3.2), (0.4, 6.2), (-0.4, 6.2)], -2.2, 2.2), "SHOES"),
                   (g.torus((0, 6.5, 0), 0.6, 0.1, nu=10, nv=4, axis="x", arc=0.5), "ACCESSORY")]
        pieces[0] = (g.transform(pieces[0][0], g.rot_y(math.pi / 2)), "SHOES")
    elif name == "PropMicrophone":
        pieces += [(g.loft([(0, 0.8, 0.8, 0, 0), (0.2, 0.8, 0.8, 0, 0)], nu=12), "SHOES"),
                   (g.loft([(0.2, 0.08, 0.08, 0, 0), (14.5, 0.08, 0.08, 0, 0)], nu=6), "ACCESSORY"),
                   (g.superellipsoid((0, 15.0, 0), (0.35, 0.55, 0.35), 1, 1, nu=10, nv=6), "SHOES")]
    else:
        pieces += [(g.loft([(0, 0.12, 0.12, 0, 0), (16, 0.12, 0.12, 0, 0)], nu=6), "ACCESSORY"),
                   (g.extrude([(-4, 12.0), (-4, 18.0), (4, 18.0), (4, 12.0)], -0.1, 0.1, (0, 0, -0.2)), "SHIRT")]
    return Frame(name, mesh=_mesh(*pieces))
