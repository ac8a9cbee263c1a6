#!/usr/bin/python3
"""The print shop's list pictures (Gfx/PrintShop/List_*.png): one small drawing per shipped
template showing its shape (tall poster, long sticker, round button), drawn by cairo (no text,
no randomness).

    /usr/bin/python3 tools/layouts/print_shop_art.py [content folder]
"""
import math
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from recipes import GOLD, NAVY, NAVY_DARK, RED, WHITE  # noqa: E402

SIDE = 96


def _figure(c, cx, top, scale):
    c.set_source_rgb(*NAVY_DARK)
    c.arc(cx, top + 8 * scale, 7 * scale, 0, 2 * math.pi)
    c.fill()
    c.rectangle(cx - 9 * scale, top + 16 * scale, 18 * scale, 22 * scale)
    c.fill()


def poster(c):
    c.set_source_rgb(*WHITE)
    c.rectangle(22, 4, 52, 88)
    c.fill()
    _figure(c, 48, 10, 1.2)
    c.set_source_rgb(*RED)
    c.rectangle(22, 62, 52, 12)
    c.fill()
    c.set_source_rgb(*NAVY)
    c.rectangle(28, 80, 40, 5)
    c.fill()


def sticker(c):
    c.set_source_rgb(*WHITE)
    c.rectangle(4, 34, 88, 28)
    c.fill()
    _figure(c, 16, 37, 0.55)
    c.set_source_rgb(*RED)
    c.rectangle(30, 40, 44, 10)
    c.fill()
    c.set_source_rgb(*NAVY)
    c.rectangle(30, 53, 56, 4)
    c.fill()


def button(c):
    c.set_source_rgb(*GOLD)
    c.arc(48, 48, 42, 0, 2 * math.pi)
    c.fill()
    c.set_source_rgb(*WHITE)
    c.arc(48, 48, 36, 0, 2 * math.pi)
    c.fill()
    _figure(c, 48, 18, 1.0)
    c.set_source_rgb(*RED)
    c.rectangle(26, 60, 44, 8)
    c.fill()


PICTURES = {"List_Poster_Classic.png": poster, "List_Bumper_Sticker.png": sticker, "List_Button.png": button}


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    folder = os.path.join(content, "Gfx", "PrintShop")
    os.makedirs(folder, exist_ok=True)
    for name, draw in PICTURES.items():
        s = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIDE, SIDE)
        c = cairo.Context(s)
        c.set_antialias(cairo.ANTIALIAS_GRAY)
        draw(c)
        s.write_to_png(os.path.join(folder, name))
        print("picture", os.path.join("Gfx", "PrintShop", name))


if __name__ == "__main__":
    main()
