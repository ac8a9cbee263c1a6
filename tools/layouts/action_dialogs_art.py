#!/usr/bin/python3
"""Loose pictures of the action dialogs, drawn by cairo (no text, no randomness): the statistics
icons of the bonuses (comeliness, charisma, credibility) under Gfx/icons.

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


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    folder = os.path.join(content, "Gfx", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, surface in (("Stat_Comeliness.png", comeliness()), ("Stat_Charisma.png", charisma()),
                          ("Stat_Credibility.png", credibility())):
        surface.write_to_png(os.path.join(folder, name))


if __name__ == "__main__":
    main()
