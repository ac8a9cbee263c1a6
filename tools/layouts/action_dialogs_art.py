#!/usr/bin/python3
"""Loose pictures of the action dialogs, drawn by cairo (no text, no randomness): the statistics
icons of the bonuses (comeliness, charisma, credibility) under Gfx/icons, and the build
dialog's level icons of each structure kind under Gfx/screens.

    /usr/bin/python3 tools/layouts/action_dialogs_art.py [content folder]
"""
import math
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recipes  # noqa: E402

SIZE = 32


def _tile():
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    recipes._rounded(c, 1, 1, SIZE - 2, SIZE - 2, 6)
    c.set_source(recipes._gradient(c, 0, SIZE, recipes.NAVY_LIGHT, recipes.NAVY_DARK))
    c.fill_preserve()
    c.set_line_width(2)
    c.set_source_rgb(*recipes.GOLD)
    c.stroke()
    return s, c


def comeliness():
    """A hand mirror."""
    s, c = _tile()
    c.move_to(16, 20)
    c.line_to(16, 28)
    c.set_line_width(3)
    c.set_source_rgb(*recipes.GOLD)
    c.stroke()
    c.arc(16, 13, 8, 0, 2 * math.pi)
    c.fill()
    c.arc(16, 13, 6, 0, 2 * math.pi)
    c.set_source_rgb(0.75, 0.88, 0.98)
    c.fill()
    return s


def charisma():
    """A star with rays."""
    s, c = _tile()
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = 11 if k % 2 == 0 else 4.5
        (c.move_to if k == 0 else c.line_to)(16 + r * math.cos(a), 17 + r * math.sin(a))
    c.close_path()
    c.set_source_rgb(*recipes.GOLD_LIGHT)
    c.fill()
    return s


def credibility():
    """A shield with a tick."""
    s, c = _tile()
    c.move_to(16, 4)
    c.line_to(26, 8)
    c.curve_to(26, 18, 22, 24, 16, 28)
    c.curve_to(10, 24, 6, 18, 6, 8)
    c.close_path()
    c.set_source_rgb(*recipes.PARCHMENT)
    c.fill()
    c.move_to(11, 16)
    c.line_to(15, 20)
    c.line_to(22, 11)
    c.set_line_width(2.5)
    c.set_source_rgb(*recipes.RED)
    c.stroke()
    return s


LEVEL_SIZE = 48


def level_icon(kind, level):
    """A structure kind's building (hq: a flagged hall, co: an office block, oc: a round hall with
    a tower) grown by level, with `level` gold stars under it."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, LEVEL_SIZE, LEVEL_SIZE)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    recipes._rounded(c, 1, 1, LEVEL_SIZE - 2, LEVEL_SIZE - 2, 6)
    c.set_source(recipes._gradient(c, 0, LEVEL_SIZE, recipes.NAVY_LIGHT, recipes.NAVY_DARK))
    c.fill()
    w = 14 + 6 * level
    h = 12 + 5 * level
    x0, base = (LEVEL_SIZE - w) / 2.0, 36
    c.set_source_rgb(*recipes.PARCHMENT)
    if kind == "hq":
        c.rectangle(x0, base - h, w, h)
        c.fill()
        c.move_to(x0 - 2, base - h)
        c.line_to(LEVEL_SIZE / 2.0, base - h - 7)
        c.line_to(x0 + w + 2, base - h)
        c.close_path()
        c.fill()
        c.set_source_rgb(*recipes.RED)
        c.rectangle(LEVEL_SIZE / 2.0, base - h - 15, 6, 4)
        c.fill()
    elif kind == "co":
        c.rectangle(x0, base - h - 4, w, h + 4)
        c.fill()
        c.set_source_rgb(*recipes.NAVY_DARK)
        for row in range(level + 1):
            for col in range(3):
                c.rectangle(x0 + 3 + col * (w - 6) / 3.0, base - h + row * 5, 3, 3)
        c.fill()
    else:
        c.arc(LEVEL_SIZE / 2.0, base, w / 2.0, math.pi, 2 * math.pi)
        c.fill()
        c.rectangle(LEVEL_SIZE / 2.0 - 2, base - w / 2.0 - 4 * level, 4, 4 * level)
        c.fill()
    for i in range(level):
        cx = LEVEL_SIZE / 2.0 + (i - (level - 1) / 2.0) * 9
        for k in range(10):
            a = -math.pi / 2 + k * math.pi / 5
            r = 4 if k % 2 == 0 else 1.7
            (c.move_to if k == 0 else c.line_to)(cx + r * math.cos(a), 42 + r * math.sin(a))
        c.close_path()
        c.set_source_rgb(*recipes.GOLD_LIGHT)
        c.fill()
    return s


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    folder = os.path.join(content, "Gfx", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, surface in (("Stat_Comeliness.png", comeliness()), ("Stat_Charisma.png", charisma()),
                          ("Stat_Credibility.png", credibility())):
        surface.write_to_png(os.path.join(folder, name))
    screens = os.path.join(content, "Gfx", "screens")
    os.makedirs(screens, exist_ok=True)
    for kind in ("hq", "co", "oc"):
        for level in (1, 2, 3):
            level_icon(kind, level).write_to_png(os.path.join(screens, "buildhq_%siconlv%d.png" % (kind, level)))


if __name__ == "__main__":
    main()
