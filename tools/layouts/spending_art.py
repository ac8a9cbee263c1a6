#!/usr/bin/python3
"""Loose pictures of the spending dialogs, drawn by cairo (no text, no randomness): every shipped
interest group's icon under Gfx/Endorsements, named by the scenario files' Icon field, in the
colour of the group's party with an emblem of its own (the groups' large pictures, their Image
field, are activist_art.py's).

    /usr/bin/python3 tools/layouts/spending_art.py [content folder]
"""
import math
import os
import sys
import xml.etree.ElementTree as ET

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recipes  # noqa: E402

ICON = 40
PARTY_COLOURS = {"Left": (0.18, 0.34, 0.78), "Right": (0.78, 0.18, 0.18)}
INDEPENDENT = (0.50, 0.34, 0.66)


def groups(content):
    """(tag, party, image path, icon path) of every group of every shipped scenario, in file order."""
    folder = os.path.join(content, "Data", "English", "Endorsements")
    found = []
    for name in sorted(os.listdir(folder)):
        root = ET.parse(os.path.join(folder, name)).getroot()
        for e in root.iter("Endorsement"):
            found.append((e.findtext("Tag"), e.findtext("PolParty"), e.findtext("Image"), e.findtext("Icon")))
    return found


def emblem(c, index, cx, cy, r):
    """One of eight shapes, chosen by the group's place in the list."""
    kind = index % 8
    if kind == 0:   # star
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            rr = r if i % 2 == 0 else r * 0.45
            (c.move_to if i == 0 else c.line_to)(cx + rr * math.cos(a), cy + rr * math.sin(a))
        c.close_path()
    elif kind == 1:   # shield
        c.move_to(cx - r * 0.8, cy - r * 0.8)
        c.line_to(cx + r * 0.8, cy - r * 0.8)
        c.line_to(cx + r * 0.8, cy)
        c.curve_to(cx + r * 0.8, cy + r * 0.6, cx, cy + r, cx, cy + r)
        c.curve_to(cx, cy + r, cx - r * 0.8, cy + r * 0.6, cx - r * 0.8, cy)
        c.close_path()
    elif kind == 2:   # ring
        c.arc(cx, cy, r, 0, 2 * math.pi)
        c.arc_negative(cx, cy, r * 0.55, 2 * math.pi, 0)
    elif kind == 3:   # diamond
        c.move_to(cx, cy - r)
        c.line_to(cx + r, cy)
        c.line_to(cx, cy + r)
        c.line_to(cx - r, cy)
        c.close_path()
    elif kind == 4:   # leaf
        c.move_to(cx, cy - r)
        c.curve_to(cx + r, cy - r * 0.4, cx + r * 0.6, cy + r * 0.8, cx, cy + r)
        c.curve_to(cx - r * 0.6, cy + r * 0.8, cx - r, cy - r * 0.4, cx, cy - r)
        c.close_path()
    elif kind == 5:   # house
        c.move_to(cx, cy - r)
        c.line_to(cx + r, cy - r * 0.1)
        c.line_to(cx + r * 0.7, cy - r * 0.1)
        c.line_to(cx + r * 0.7, cy + r)
        c.line_to(cx - r * 0.7, cy + r)
        c.line_to(cx - r * 0.7, cy - r * 0.1)
        c.line_to(cx - r, cy - r * 0.1)
        c.close_path()
    elif kind == 6:   # bars
        for i in range(3):
            h = r * (0.8 + 0.6 * i)
            c.rectangle(cx - r + i * r * 0.75, cy + r - h, r * 0.5, h)
    else:   # cross
        t = r * 0.35
        c.rectangle(cx - t, cy - r, 2 * t, 2 * r)
        c.rectangle(cx - r, cy - t, 2 * r, 2 * t)
    c.fill()


def card(width, height, colour, index, radius):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    corner = max(3, min(width, height) // 8)
    recipes._rounded(c, 1, 1, width - 2, height - 2, corner)
    grad = cairo.LinearGradient(0, 0, 0, height)
    grad.add_color_stop_rgb(0, *[min(1.0, v * 1.4 + 0.08) for v in colour])
    grad.add_color_stop_rgb(1, *colour)
    c.set_source(grad)
    c.fill_preserve()
    c.set_source_rgb(*recipes.GOLD)
    c.set_line_width(max(1.5, min(width, height) / 40.0))
    c.stroke()
    c.set_source_rgb(*recipes.PARCHMENT)
    emblem(c, index, width / 2.0, height / 2.0, radius)
    return s


def pictures(content):
    out = []
    for index, (tag, party, image, icon) in enumerate(groups(content)):
        colour = PARTY_COLOURS.get(party, INDEPENDENT)
        if not icon:
            continue
        # The scenario names "gfx/..."; the files lie under the content's Gfx folder.
        parts = icon.replace("\\", "/").split("/")
        if parts[0].lower() == "gfx":
            parts[0] = "Gfx"
        out.append((os.path.join(content, *parts), card(ICON, ICON, colour, index, 13)))
    return out


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    for path, surface in pictures(content):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        surface.write_to_png(path)
        print(path)


if __name__ == "__main__":
    main()
