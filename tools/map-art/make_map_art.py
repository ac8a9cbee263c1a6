"""The campaign map's pictures, drawn with cairo: the USA map's terrain image (laid once over
the whole map), the sheen laid over each piece of a fit-texture state, the wood of the slabs'
side walls, the plain white terrain the map tests draw with, and each state's own picture.

Run with Debian's own interpreter (the one that sees python3-cairo):
    /usr/bin/python3 tools/map-art/make_map_art.py           # rewrite the files
    /usr/bin/python3 tools/map-art/make_map_art.py --check   # exit 1 when a file differs
"""
import io
import math
import os
import random
import re
import sys

import cairo

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MAP_FOLDER = os.path.join(ROOT, "content", "Data", "English", "Maps", "USA")


def png_bytes(surface):
    out = io.BytesIO()
    surface.write_to_png(out)
    return out.getvalue()


def terrain(width=1024, height=646):
    """Soft land colours with rolling relief: light enough that a state's tint shows through."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    c = cairo.Context(s)
    c.set_source_rgb(0.93, 0.91, 0.84)
    c.paint()
    rng = random.Random(1776)
    for _ in range(900):
        x, y = rng.uniform(0, width), rng.uniform(0, height)
        r = rng.uniform(8, 60)
        shade = rng.uniform(-0.06, 0.05)
        g = cairo.RadialGradient(x, y, 0, x, y, r)
        g.add_color_stop_rgba(0, 0.93 + shade, 0.91 + shade, 0.84 + shade * 0.6, 0.35)
        g.add_color_stop_rgba(1, 0.93, 0.91, 0.84, 0.0)
        c.set_source(g)
        c.arc(x, y, r, 0, 2 * math.pi)
        c.fill()
    # Faint contour lines.
    c.set_line_width(1.0)
    for k in range(24):
        c.set_source_rgba(0.6, 0.55, 0.45, 0.12)
        y0 = height * (k + 0.5) / 24
        c.move_to(0, y0)
        for x in range(0, width + 16, 16):
            c.line_to(x, y0 + 6 * math.sin(x * 0.013 + k) + 4 * math.sin(x * 0.031 + 2 * k))
        c.stroke()
    return s


def sheen(size=256):
    """A glossy diagonal highlight over white, for states drawn with their own fitted picture."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(s)
    g = cairo.LinearGradient(0, 0, size, size)
    g.add_color_stop_rgb(0.0, 1.0, 1.0, 1.0)
    g.add_color_stop_rgb(0.45, 0.86, 0.88, 0.92)
    g.add_color_stop_rgb(0.55, 1.0, 1.0, 1.0)
    g.add_color_stop_rgb(1.0, 0.82, 0.84, 0.9)
    c.set_source(g)
    c.paint()
    return s


def wood(size=256):
    """Warm wood with grain running along the wall (the walls read it down one column)."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(s)
    c.set_source_rgb(0.62, 0.42, 0.24)
    c.paint()
    rng = random.Random(1492)
    for y in range(size):
        tone = 0.06 * math.sin(y * 0.21) + 0.04 * math.sin(y * 0.047 + 1.3) + rng.uniform(-0.02, 0.02)
        c.set_source_rgba(0.62 + tone, 0.42 + tone * 0.8, 0.24 + tone * 0.5, 1.0)
        c.rectangle(0, y, size, 1)
        c.fill()
    return s


def white(size=16):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(s)
    c.set_source_rgb(1, 1, 1)
    c.paint()
    return s


def state_outlines():
    """Every piece of every state of the USA map, as lists of (x, y) map points."""
    pieces = []
    for name in sorted(os.listdir(MAP_FOLDER)):
        if not name.endswith(".xml") or name == "Map.xml":
            continue
        text = open(os.path.join(MAP_FOLDER, name), encoding="utf-8").read()
        for block in re.findall(r"<StatePieceOutline>(.*?)</StatePieceOutline>", text, re.S):
            points = [tuple(float(v) for v in p.split(",")) for p in re.findall(r"<Point>([^<]+)</Point>", block)]
            if len(points) >= 3:
                pieces.append(points)
    return pieces


def usa_trace(width=1024, height=1024):
    """The map editor's reference image: the USA states' outlines over paper. The editor lays
    it 200 x 200 map units about the origin, so map (x, y) lies at pixel
    ((x + 100) / 200 * width, (100 - y) / 200 * height)."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    c = cairo.Context(s)
    c.set_source_rgb(0.97, 0.96, 0.92)
    c.paint()
    c.set_line_width(1.5)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    for piece in state_outlines():
        for i, (x, y) in enumerate(piece):
            px, py = (x + 100.0) / 200.0 * width, (100.0 - y) / 200.0 * height
            (c.move_to if i == 0 else c.line_to)(px, py)
        c.close_path()
        c.set_source_rgba(0.55, 0.7, 0.55, 0.5)
        c.fill_preserve()
        c.set_source_rgb(0.15, 0.2, 0.35)
        c.stroke()
    return s


def anchor_point(size=32):
    """The map editor's anchor marker: a red ring with a white centre on transparency."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(s)
    r = size / 2.0
    c.arc(r, r, r - 1, 0, 2 * math.pi)
    c.set_source_rgb(0.85, 0.1, 0.1)
    c.fill()
    c.arc(r, r, r * 0.45, 0, 2 * math.pi)
    c.set_source_rgb(1, 1, 1)
    c.fill()
    return s


def editor_terrain(size=256):
    """A terrain the map editor offers: a checker of two greens with a red quarter in the corner
    of u, v < 0.25, so that a placement can be seen on a slab."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(s)
    cell = size // 8
    for i in range(8):
        for j in range(8):
            c.set_source_rgb(0.3, 0.62, 0.3) if (i + j) % 2 else c.set_source_rgb(0.45, 0.75, 0.4)
            c.rectangle(i * cell, j * cell, cell, cell)
            c.fill()
    c.set_source_rgb(0.9, 0.1, 0.1)
    c.rectangle(0, 0, size // 4, size // 4)
    c.fill()
    return s


def backdrop(width=1024, height=576, flag=False):
    """The picture behind the map: a deep blue evening sky, darker towards the edges; the main
    screen's version carries a faint flag of stripes and stars."""
    s = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    c = cairo.Context(s)
    g = cairo.LinearGradient(0, 0, 0, height)
    g.add_color_stop_rgb(0, 0.05, 0.09, 0.22)
    g.add_color_stop_rgb(1, 0.13, 0.21, 0.38)
    c.set_source(g)
    c.paint()
    if flag:
        stripe = height / 13
        for k in range(0, 13, 2):
            c.set_source_rgba(0.75, 0.12, 0.15, 0.10)
            c.rectangle(0, k * stripe, width, stripe)
            c.fill()
        c.set_source_rgba(0.02, 0.06, 0.2, 0.35)
        c.rectangle(0, 0, width * 0.4, stripe * 7)
        c.fill()
        c.set_source_rgba(1, 1, 1, 0.18)
        for row in range(9):
            for col in range(11 if row % 2 == 0 else 10):
                x = width * 0.4 * (col + (1.0 if row % 2 == 0 else 1.5)) / 12
                y = stripe * 7 * (row + 1) / 10
                c.arc(x, y, 3.0, 0, 2 * math.pi)
                c.fill()
    v = cairo.RadialGradient(width / 2, height / 2, height * 0.3, width / 2, height / 2, width * 0.7)
    v.add_color_stop_rgba(0, 0, 0, 0, 0)
    v.add_color_stop_rgba(1, 0, 0, 0, 0.55)
    c.set_source(v)
    c.paint()
    return s


DATA_FOLDER = os.path.join(ROOT, "content", "Data")
MAP_DATA_FOLDER = os.path.join(ROOT, "content", "Gfx", "map_data")
STATE_PICTURE_FOLDER = os.path.join(ROOT, "content", "Gfx", "Maps", "USA")

OUTPUTS = {
    os.path.join(DATA_FOLDER, "AnchorPoint.png"): anchor_point,
    os.path.join(DATA_FOLDER, "Trace Maps", "USATrace.png"): usa_trace,
    os.path.join(DATA_FOLDER, "Terrain", "EditorChecker.png"): editor_terrain,
    os.path.join(MAP_FOLDER, "Terrain", "USATerrain.png"): terrain,
    os.path.join(MAP_FOLDER, "StateSheen.png"): sheen,
    os.path.join(MAP_FOLDER, "StateWood.png"): wood,
    os.path.join(ROOT, "tests", "game", "map", "fixtures", "WhiteTerrain.png"): white,
    os.path.join(MAP_DATA_FOLDER, "MainScreenBackgroundFlag.png"): lambda: backdrop(flag=True),
    os.path.join(MAP_DATA_FOLDER, "Scenario_USAModern_BG.png"): backdrop,
}


def state_pictures():
    """Each USA state's own picture, named by its short name below Gfx/Maps/USA (the screens show
    the state a player looks at): the state's pieces filled and outlined, fitted into a square
    on a clear background. Returns {path: maker}."""
    out = {}
    for name in sorted(os.listdir(MAP_FOLDER)):
        if not name.endswith(".xml") or name == "Map.xml":
            continue
        text = open(os.path.join(MAP_FOLDER, name), encoding="utf-8").read()
        short = re.search(r"<ShortName>\s*([A-Za-z]+)\s*</ShortName>", text)
        pieces = []
        for block in re.findall(r"<StatePieceOutline>(.*?)</StatePieceOutline>", text, re.S):
            points = [tuple(float(v) for v in p.split(",")) for p in re.findall(r"<Point>([^<]+)</Point>", block)]
            if len(points) >= 3:
                pieces.append(points)
        if short and pieces:
            out[os.path.join(STATE_PICTURE_FOLDER, short.group(1) + ".png")] = (lambda p=pieces: state_picture(p))
    return out


def state_picture(pieces, size=128, margin=8):
    xs = [x for piece in pieces for x, _ in piece]
    ys = [y for piece in pieces for _, y in piece]
    span = max(max(xs) - min(xs), max(ys) - min(ys), 1e-6)
    scale = (size - 2 * margin) / span
    left = (size - (max(xs) - min(xs)) * scale) / 2
    top = (size - (max(ys) - min(ys)) * scale) / 2
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(s)
    c.set_line_width(2.0)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    for piece in pieces:
        for i, (x, y) in enumerate(piece):
            px, py = left + (x - min(xs)) * scale, top + (max(ys) - y) * scale
            (c.move_to if i == 0 else c.line_to)(px, py)
        c.close_path()
        c.set_source_rgb(0.55, 0.7, 0.55)
        c.fill_preserve()
        c.set_source_rgb(0.15, 0.2, 0.35)
        c.stroke()
    return s


def write_or_check(targets, check):
    """Writes each target's picture where it differs (or, with check, only lists those that
    differ); the exit status: 1 when a checked file differs. The other art scripts share it."""
    differ = []
    for path, make in targets.items():
        data = png_bytes(make())
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        if check:
            differ.append(os.path.relpath(path, ROOT))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for path in differ:
        print("differs:", path)
    return 1 if differ else 0


def main(argv):
    return write_or_check({**OUTPUTS, **state_pictures()}, "--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
