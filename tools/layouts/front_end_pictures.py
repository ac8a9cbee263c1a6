#!/usr/bin/python3
"""The front end's loose pictures: the world setup's setting pictures under Gfx/screens and the
shipped scenarios' and parties' logos under Gfx/logos, drawn by cairo (no text, no randomness).

    /usr/bin/python3 tools/layouts/front_end_pictures.py [content folder]
"""
import math
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recipes  # noqa: E402

SIZE = 64


def _surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    return s, c


def _tile(c, w, h):
    recipes._rounded(c, 1, 1, w - 2, h - 2, 8)
    c.set_source(recipes._gradient(c, 0, h, recipes.NAVY_LIGHT, recipes.NAVY_DARK))
    c.fill_preserve()
    c.set_line_width(2)
    c.set_source_rgb(*recipes.GOLD)
    c.stroke()


def length(level, count):
    """Calendar pages: one more page for each longer campaign."""
    s, c = _surface(SIZE, SIZE)
    _tile(c, SIZE, SIZE)
    for i in range(level + 1):
        x, y = 12 + i * 6, 14 + i * 4
        c.rectangle(x, y, 30, 34)
        c.set_source_rgb(*recipes.PARCHMENT)
        c.fill_preserve()
        c.set_source_rgb(*recipes.RED)
        c.set_line_width(1.5)
        c.stroke()
        c.rectangle(x, y, 30, 7)
        c.fill()
    return s


def funds(level, count):
    """Stacks of gold coins, one stack more for each richer start."""
    s, c = _surface(SIZE, SIZE)
    _tile(c, SIZE, SIZE)
    for stack in range(level + 1):
        for coin in range(2 + stack):
            cx, cy = 14 + stack * 12, 50 - coin * 5
            c.save()
            c.translate(cx, cy)
            c.scale(1.0, 0.45)
            c.arc(0, 0, 7, 0, 2 * math.pi)
            c.restore()
            c.set_source_rgb(*recipes.GOLD_LIGHT)
            c.fill_preserve()
            c.set_source_rgb(*recipes.GOLD)
            c.set_line_width(1)
            c.stroke()
    return s


def speed(level, count):
    """A gauge whose needle turns further for each faster speed."""
    s, c = _surface(SIZE, SIZE)
    _tile(c, SIZE, SIZE)
    cx, cy, r = SIZE / 2.0, SIZE * 0.62, SIZE * 0.36
    c.arc(cx, cy, r, math.pi, 2 * math.pi)
    c.set_source_rgb(*recipes.PARCHMENT)
    c.set_line_width(5)
    c.stroke()
    a = math.pi + math.pi * level / float(count - 1)
    c.move_to(cx, cy)
    c.line_to(cx + r * 0.9 * math.cos(a), cy + r * 0.9 * math.sin(a))
    c.set_source_rgb(*recipes.RED)
    c.set_line_width(3)
    c.stroke()
    c.arc(cx, cy, 3.5, 0, 2 * math.pi)
    c.fill()
    return s


def difficulty(level, count):
    """A column of bars filled up to the level, turning from gold to red."""
    s, c = _surface(SIZE, SIZE)
    _tile(c, SIZE, SIZE)
    for i in range(count):
        x = 8 + i * 5
        h = 8 + i * 4
        c.rectangle(x, SIZE - 10 - h, 4, h)
        if i <= level:
            t = i / float(count - 1)
            g, r = recipes.GOLD, recipes.RED
            c.set_source_rgb(*(g[k] + (r[k] - g[k]) * t for k in range(3)))
        else:
            c.set_source_rgb(*recipes.GREY)
        c.fill()
    return s


def scenario_logo(scene):
    s, c = _surface(96, 64)
    recipes.picture(c, 96, 64, {"scene": str(scene)})
    c.rectangle(1, 1, 94, 62)
    c.set_source_rgb(*recipes.GOLD)
    c.set_line_width(2)
    c.stroke()
    return s


def party_logo(colour, points):
    """A disc in the party's colour with a star of `points` points."""
    s, c = _surface(64, 64)
    c.arc(32, 32, 30, 0, 2 * math.pi)
    c.set_source_rgb(*colour)
    c.fill_preserve()
    c.set_source_rgb(*recipes.WHITE)
    c.set_line_width(2)
    c.stroke()
    for i in range(points * 2):
        a = -math.pi / 2 + i * math.pi / points
        rr = 18 if i % 2 == 0 else 8
        (c.move_to if i == 0 else c.line_to)(32 + rr * math.cos(a), 32 + rr * math.sin(a))
    c.close_path()
    c.fill()
    return s


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    screens = os.path.join(content, "Gfx", "screens")
    logos = os.path.join(content, "Gfx", "logos")
    os.makedirs(screens, exist_ok=True)
    os.makedirs(logos, exist_ok=True)
    out = []
    for i, name in enumerate(("Short", "Medium", "Long", "Epic")):
        out.append((os.path.join(screens, "GameLength_%s.png" % name), length(i, 4)))
    for i in range(4):
        out.append((os.path.join(screens, "StartingFunds%d.png" % i), funds(i, 4)))
    for i in range(5):
        out.append((os.path.join(screens, "Speed%d.png" % i), speed(i, 5)))
    for i in range(10):
        out.append((os.path.join(screens, "Difficulty_%d.png" % (i + 1)), difficulty(i, 10)))
    out.append((os.path.join(logos, "Scenario_USAModern.png"), scenario_logo(0)))
    out.append((os.path.join(logos, "Scenario_USAWhistleStop.png"), scenario_logo(1)))
    out.append((os.path.join(logos, "Progressive.png"), party_logo((0.16, 0.32, 0.72), 5)))
    out.append((os.path.join(logos, "Conservative.png"), party_logo((0.74, 0.14, 0.16), 5)))
    out.append((os.path.join(logos, "Independent.png"), party_logo((0.45, 0.30, 0.60), 4)))
    for path, surface in out:
        surface.write_to_png(path)
        print(os.path.relpath(path, content))


if __name__ == "__main__":
    main()
