#!/usr/bin/python3
"""The news list's pictures that no other script draws, by cairo (no text, no randomness): the
campaign speech, interview, fund-raiser and race-standing icons under Gfx/map_data/icons, in each
party's colour where the item names one per party.

    /usr/bin/python3 tools/layouts/news_art.py [content folder]            # write
    /usr/bin/python3 tools/layouts/news_art.py --check [content folder]    # compare, change nothing
"""
import math
import os
import sys

import cairo

SIZE = 64
LEFT = (0.18, 0.34, 0.78)
RIGHT = (0.78, 0.18, 0.18)
GOLD = (0.93, 0.76, 0.30)


def disc(c, colour):
    c.arc(SIZE / 2, SIZE / 2, SIZE / 2 - 3, 0, 2 * math.pi)
    c.set_source_rgb(*colour)
    c.fill_preserve()
    c.set_source_rgb(1, 1, 1)
    c.set_line_width(3)
    c.stroke()


def speech(c):
    """A lectern with a microphone."""
    c.rectangle(22, 34, 20, 18)
    c.move_to(32, 34)
    c.line_to(32, 20)
    c.set_source_rgb(1, 1, 1)
    c.set_line_width(3)
    c.stroke()
    c.arc(32, 17, 4, 0, 2 * math.pi)
    c.fill()


def television(c):
    """A screen on a stand."""
    c.set_source_rgb(1, 1, 1)
    c.rectangle(16, 18, 32, 22)
    c.set_line_width(3)
    c.stroke()
    c.move_to(26, 48)
    c.line_to(38, 48)
    c.move_to(32, 40)
    c.line_to(32, 48)
    c.stroke()


def money(c):
    """Three stacked coins."""
    c.set_source_rgb(*GOLD)
    for i in range(3):
        c.save()
        c.translate(32, 42 - i * 8)
        c.scale(1, 0.45)
        c.arc(0, 0, 13, 0, 2 * math.pi)
        c.restore()
        c.fill_preserve()
        c.set_source_rgb(1, 1, 1)
        c.set_line_width(1.5)
        c.stroke()
        c.set_source_rgb(*GOLD)


def ballot(c):
    """A ballot box."""
    c.set_source_rgb(1, 1, 1)
    c.rectangle(18, 28, 28, 22)
    c.fill()
    c.set_source_rgb(*GOLD)
    c.rectangle(26, 26, 12, 3)
    c.fill()
    c.rectangle(28, 12, 8, 14)
    c.fill()


PICTURES = [
    ("Dem_Speech.png", LEFT, speech), ("Rep_Speech.png", RIGHT, speech),
    ("Forum_TelevisionD.png", LEFT, television), ("Forum_TelevisionR.png", RIGHT, television),
    ("Fundraiser_Dem.png", LEFT, money), ("Fundraiser_Rep.png", RIGHT, money),
    ("Button_Icon.png", (0.35, 0.35, 0.40), ballot),
]


def draw(colour, emblem):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    c = cairo.Context(surface)
    disc(c, colour)
    emblem(c)
    surface.flush()
    return surface


def pixels(surface):
    return bytes(surface.get_data())


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    content = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    folder = os.path.join(content, "Gfx", "map_data", "icons")
    bad = 0
    for name, colour, emblem in PICTURES:
        path = os.path.join(folder, name)
        surface = draw(colour, emblem)
        if check:
            if not os.path.exists(path):
                print("missing: " + path)
                bad += 1
            elif pixels(cairo.ImageSurface.create_from_png(path)) != pixels(surface):
                print("differs: " + path)
                bad += 1
        else:
            os.makedirs(folder, exist_ok=True)
            surface.write_to_png(path)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
