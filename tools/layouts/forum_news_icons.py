#!/usr/bin/python3
"""The picture of each shipped forum's interview in the news window (Gfx/logos/<tag>_News_Icon.png,
320x240, drawn by cairo without text or randomness): the forum's television logo on a studio
backdrop in the forum's colour, over a gold news band.

    /usr/bin/python3 tools/layouts/forum_news_icons.py [content folder]            # write
    /usr/bin/python3 tools/layouts/forum_news_icons.py --check [content folder]    # compare pixels
"""
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import look_up_art  # noqa: E402
import recipes  # noqa: E402

ICON_W, ICON_H = 320, 240


def news_icon(colour, shape):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, ICON_W, ICON_H)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    backdrop = cairo.RadialGradient(ICON_W / 2, ICON_H * 0.4, 10, ICON_W / 2, ICON_H * 0.4, ICON_W * 0.7)
    backdrop.add_color_stop_rgb(0, *[min(1.0, v * 1.6 + 0.15) for v in colour])
    backdrop.add_color_stop_rgb(1, *[v * 0.5 for v in colour])
    c.set_source(backdrop)
    c.paint()
    # The news band along the bottom, with a dark rule above it.
    c.rectangle(0, ICON_H - 46, ICON_W, 46)
    c.set_source(recipes._gradient(c, ICON_H - 46, ICON_H, recipes.GOLD, recipes.NAVY_DARK))
    c.fill()
    c.rectangle(0, ICON_H - 50, ICON_W, 4)
    c.set_source_rgb(*recipes.NAVY_DARK)
    c.fill()
    # The forum's logo, half as large again, centred above the band.
    logo = look_up_art.forum_logo(colour, shape)
    scale = 1.5
    c.save()
    c.translate((ICON_W - look_up_art.LOGO_W * scale) / 2, (ICON_H - 50 - look_up_art.LOGO_H * scale) / 2)
    c.scale(scale, scale)
    c.set_source_surface(logo, 0, 0)
    c.paint()
    c.restore()
    return s


def icons(content):
    logos = os.path.join(content, "Gfx", "logos")
    return [(os.path.join(logos, name[:-len(".png")] + "_News_Icon.png"), news_icon(colour, shape))
            for name, colour, shape in look_up_art.FORUMS]


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    content = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    bad = []
    for path, surface in icons(content):
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            surface.write_to_png(path)
            print(os.path.relpath(path, content))
            continue
        try:
            stored = cairo.ImageSurface.create_from_png(path)
        except (cairo.Error, OSError, MemoryError):
            stored = None
        surface.flush()
        if (stored is None or stored.get_width() != ICON_W or stored.get_height() != ICON_H or
                bytes(stored.get_data()) != bytes(surface.get_data())):
            bad.append(path)
            print("differs or missing: %s" % os.path.relpath(path, content))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
