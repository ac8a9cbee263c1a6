#!/usr/bin/python3
"""Loose pictures of the look-up windows, drawn by cairo (no text, no randomness): the shipped
scenarios' forum logos under Gfx/logos, shown by the television popup, and the portrait of a
candidate whose record cannot be read (Gfx/Candidate_Images/UnknownPort.png, the candidate details).

    /usr/bin/python3 tools/layouts/look_up_art.py [content folder]
"""
import math
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recipes  # noqa: E402

LOGO_W, LOGO_H = 160, 120

# Each forum: its logo file, the colour of its set and the shape on its screen.
FORUMS = (
    ("CivicHour.png", (0.16, 0.32, 0.72), "clock"),
    ("NightDesk.png", (0.10, 0.12, 0.30), "moon"),
    ("TownSquare.png", (0.30, 0.52, 0.30), "columns"),
    ("BreakfastTable.png", (0.85, 0.55, 0.20), "sun"),
    ("HeartlandCallIn.png", (0.62, 0.20, 0.18), "waves"),
    ("CampusConversation.png", (0.40, 0.25, 0.55), "book"),
)


def forum_logo(colour, shape):
    """A television set with the forum's colour on its screen and its shape in the middle."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, LOGO_W, LOGO_H)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    # Cabinet and antennae.
    c.set_source_rgb(*recipes.NAVY_DARK)
    c.set_line_width(3)
    c.move_to(80, 22)
    c.line_to(58, 4)
    c.move_to(80, 22)
    c.line_to(102, 4)
    c.stroke()
    recipes._rounded(c, 8, 20, 144, 96, 12)
    c.set_source(recipes._gradient(c, 20, 116, recipes.NAVY_LIGHT, recipes.NAVY_DARK))
    c.fill_preserve()
    c.set_source_rgb(*recipes.GOLD)
    c.set_line_width(2)
    c.stroke()
    # Screen.
    recipes._rounded(c, 18, 30, 112, 76, 8)
    grad = cairo.LinearGradient(0, 30, 0, 106)
    grad.add_color_stop_rgb(0, *[min(1.0, v * 1.5 + 0.1) for v in colour])
    grad.add_color_stop_rgb(1, *colour)
    c.set_source(grad)
    c.fill()
    # Knobs.
    for y in (48, 80):
        c.arc(142, y, 5, 0, 2 * math.pi)
        c.set_source_rgb(*recipes.GOLD)
        c.fill()
    c.set_source_rgb(*recipes.PARCHMENT)
    cx, cy = 74, 68
    if shape == "clock":
        c.set_line_width(3)
        c.arc(cx, cy, 24, 0, 2 * math.pi)
        c.stroke()
        c.move_to(cx, cy)
        c.line_to(cx, cy - 18)
        c.move_to(cx, cy)
        c.line_to(cx + 13, cy)
        c.stroke()
    elif shape == "moon":
        c.arc(cx, cy, 22, 0, 2 * math.pi)
        c.fill()
        c.set_source_rgb(*colour)
        c.arc(cx + 11, cy - 7, 20, 0, 2 * math.pi)
        c.fill()
    elif shape == "columns":
        c.move_to(cx - 30, cy - 14)
        c.line_to(cx, cy - 30)
        c.line_to(cx + 30, cy - 14)
        c.close_path()
        c.fill()
        for i in range(4):
            c.rectangle(cx - 26 + i * 15, cy - 10, 7, 32)
        c.rectangle(cx - 32, cy + 22, 64, 5)
        c.fill()
    elif shape == "sun":
        c.arc(cx, cy + 8, 16, math.pi, 2 * math.pi)
        c.fill()
        c.set_line_width(3)
        for i in range(7):
            a = math.pi + i * math.pi / 6
            c.move_to(cx + 21 * math.cos(a), cy + 8 + 21 * math.sin(a))
            c.line_to(cx + 31 * math.cos(a), cy + 8 + 31 * math.sin(a))
        c.stroke()
        c.rectangle(cx - 34, cy + 10, 68, 4)
        c.fill()
    elif shape == "waves":
        c.set_line_width(3)
        for r in (10, 20, 30):
            c.arc(cx - 18, cy, r, -math.pi / 3, math.pi / 3)
            c.stroke()
        c.arc(cx - 18, cy, 5, 0, 2 * math.pi)
        c.fill()
    else:  # book
        c.move_to(cx, cy - 16)
        c.curve_to(cx - 12, cy - 24, cx - 28, cy - 22, cx - 34, cy - 18)
        c.line_to(cx - 34, cy + 20)
        c.curve_to(cx - 24, cy + 14, cx - 12, cy + 14, cx, cy + 22)
        c.curve_to(cx + 12, cy + 14, cx + 24, cy + 14, cx + 34, cy + 20)
        c.line_to(cx + 34, cy - 18)
        c.curve_to(cx + 28, cy - 22, cx + 12, cy - 24, cx, cy - 16)
        c.fill()
        c.set_source_rgb(*colour)
        c.set_line_width(2)
        c.move_to(cx, cy - 16)
        c.line_to(cx, cy + 22)
        c.stroke()
    return s


PORTRAIT_W, PORTRAIT_H = 211, 256


def unknown_portrait():
    """A grey head-and-shoulders silhouette on a navy backdrop with a gold question mark's dot and
    hook drawn as shapes (no text)."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, PORTRAIT_W, PORTRAIT_H)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    c.set_source(recipes._gradient(c, 0, PORTRAIT_H, recipes.NAVY_LIGHT, recipes.NAVY_DARK))
    c.paint()
    cx = PORTRAIT_W / 2.0
    c.set_source_rgb(0.55, 0.57, 0.62)
    c.arc(cx, 96, 44, 0, 2 * math.pi)
    c.fill()
    c.move_to(cx - 92, PORTRAIT_H)
    c.curve_to(cx - 88, 176, cx - 50, 152, cx, 152)
    c.curve_to(cx + 50, 152, cx + 88, 176, cx + 92, PORTRAIT_H)
    c.close_path()
    c.fill()
    c.set_source_rgb(*recipes.GOLD)
    c.set_line_width(9)
    c.arc(cx, 84, 18, math.pi, 2.25 * math.pi)
    c.line_to(cx, 112)
    c.stroke()
    c.arc(cx, 128, 6, 0, 2 * math.pi)
    c.fill()
    return s


def pictures(content):
    logos = os.path.join(content, "Gfx", "logos")
    out = [(os.path.join(logos, name), forum_logo(colour, shape)) for name, colour, shape in FORUMS]
    out.append((os.path.join(content, "Gfx", "Candidate_Images", "UnknownPort.png"), unknown_portrait()))
    return out


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    for path, surface in pictures(content):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        surface.write_to_png(path)
        print(path)


if __name__ == "__main__":
    main()
