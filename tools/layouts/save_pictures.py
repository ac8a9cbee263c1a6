#!/usr/bin/python3
"""The save and load screen's loose picture: the saved-game icon under Gfx/Icons, drawn by cairo
(no text, no randomness).

    /usr/bin/python3 tools/layouts/save_pictures.py [content folder]
"""
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recipes  # noqa: E402

SIZE = 64


def save_game_icon():
    """A ballot box with a ballot going in: the saved campaign."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    recipes._rounded(c, 1, 1, SIZE - 2, SIZE - 2, 8)
    c.set_source(recipes._gradient(c, 0, SIZE, recipes.NAVY_LIGHT, recipes.NAVY_DARK))
    c.fill_preserve()
    c.set_line_width(2)
    c.set_source_rgb(*recipes.GOLD)
    c.stroke()
    # The ballot, half in the slot.
    c.rectangle(22, 8, 20, 24)
    c.set_source_rgb(*recipes.PARCHMENT)
    c.fill_preserve()
    c.set_source_rgb(*recipes.RED)
    c.set_line_width(1.5)
    c.stroke()
    c.move_to(26, 18)
    c.line_to(30, 23)
    c.line_to(38, 13)
    c.set_line_width(2.5)
    c.stroke()
    # The box and its slot.
    c.rectangle(12, 28, 40, 26)
    c.set_source_rgb(*recipes.PARCHMENT)
    c.fill_preserve()
    c.set_source_rgb(*recipes.NAVY_DARK)
    c.set_line_width(2)
    c.stroke()
    c.rectangle(20, 27, 24, 4)
    c.fill()
    c.rectangle(12, 40, 40, 5)
    c.set_source_rgb(*recipes.RED)
    c.fill()
    return s


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    icons = os.path.join(content, "Gfx", "Icons")
    os.makedirs(icons, exist_ok=True)
    path = os.path.join(icons, "Save_Game_Icon.png")
    save_game_icon().write_to_png(path)
    print(path)


if __name__ == "__main__":
    main()
