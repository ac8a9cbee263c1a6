#!/usr/bin/python3
"""The main screen's loose pictures, drawn by cairo (no text, no randomness): the seven rating
smileys under Gfx/icons, the trend arrows under Gfx/Icons (the screens name them
"Game\Gfx\Icons\...", which the picture index finds below the first Gfx folder), the two button
glows under Gfx, an ad picture in the player's (G) and the opponent's (B) colours for every shipped
issue's image stem under Gfx/Ad_Images, and every issue icon the issue files name (in the player's
colours) under Gfx/Issue_Images.

    /usr/bin/python3 tools/layouts/main_screen_pictures.py [content folder]            # write
    /usr/bin/python3 tools/layouts/main_screen_pictures.py --check [content folder]    # compare pixels
"""
import glob
import math
import os
import re
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
SMILEYS = ["Super_Strongly_Support", "Strongly_Support", "Support", "Dont_Care", "Oppose", "Strongly_Oppose",
           "Super_Strongly_Oppose"]


def _surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    return s, c


def smiley(bucket):
    """A face from green and laughing (bucket 1) to red and frowning (bucket 7)."""
    s, c = _surface(32, 32)
    t = (bucket - 1) / 6.0
    c.arc(16, 16, 14, 0, 2 * math.pi)
    c.set_source_rgb(0.2 + 0.75 * t, 0.8 - 0.6 * t, 0.2)
    c.fill_preserve()
    c.set_line_width(1.5)
    c.set_source_rgb(0.1, 0.1, 0.1)
    c.stroke()
    for x in (11, 21):
        c.arc(x, 12, 2, 0, 2 * math.pi)
        c.fill()
    bend = (3 - (bucket - 1)) * 2.0   # +6 happy .. -6 sad
    c.move_to(9, 21 - bend / 2)
    c.curve_to(13, 21 + bend, 19, 21 + bend, 23, 21 - bend / 2)
    c.set_line_width(2)
    c.stroke()
    return s


def trend(direction):
    """An arrow up (green), down (red) or flat (grey)."""
    s, c = _surface(16, 16)
    colour = {"Up": (0.1, 0.7, 0.2), "Down": (0.8, 0.15, 0.1), "Flat": (0.6, 0.6, 0.6)}[direction]
    c.set_source_rgb(*colour)
    if direction == "Flat":
        c.move_to(2, 6), c.line_to(10, 6), c.line_to(10, 3), c.line_to(15, 8), c.line_to(10, 13), c.line_to(10, 10)
        c.line_to(2, 10)
    else:
        sign = -1 if direction == "Up" else 1
        y0, y1 = (14, 2) if direction == "Up" else (2, 14)
        c.move_to(6, y0), c.line_to(10, y0), c.line_to(10, y1 - sign * 6), c.line_to(14, y1 - sign * 6)
        c.line_to(8, y1), c.line_to(2, y1 - sign * 6), c.line_to(6, y1 - sign * 6)
    c.close_path()
    c.fill()
    return s


def glow(w, h, colour):
    """A soft glow that fades out from the middle of a button."""
    s, c = _surface(w, h)
    g = cairo.RadialGradient(w / 2, h / 2, 2, w / 2, h / 2, max(w, h) / 2)
    g.add_color_stop_rgba(0, colour[0], colour[1], colour[2], 0.85)
    g.add_color_stop_rgba(1, colour[0], colour[1], colour[2], 0.0)
    c.scale(1, 1)
    c.set_source(g)
    c.paint()
    return s


def ad(stem, good):
    """A poster: a stripe pattern that the stem's letters turn (a stable, per-stem design) in blue
    for the player's ads and red for the opponent's."""
    s, c = _surface(64, 48)
    base = (0.15, 0.3, 0.75) if good else (0.75, 0.15, 0.15)
    c.set_source_rgb(*base)
    c.paint()
    seed = sum(ord(ch) * (i + 1) for i, ch in enumerate(stem))
    c.set_source_rgba(1, 1, 1, 0.8)
    for i in range(3 + seed % 4):
        y = 6 + ((seed >> i) % 36)
        c.rectangle(6, y, 52, 3)
        c.fill()
    c.arc(16 + seed % 32, 24, 6 + seed % 5, 0, 2 * math.pi)
    c.set_source_rgba(1, 0.85, 0.2, 0.9)
    c.fill()
    c.set_source_rgb(1, 1, 1)
    c.set_line_width(2)
    c.rectangle(1, 1, 62, 46)
    c.stroke()
    return s


def stems(content):
    found = set()
    for path in glob.glob(os.path.join(content, "Data", "English", "Issues", "*")):
        with open(path, encoding="utf-8", errors="replace") as f:
            found.update(re.findall(r"<Image>([^<]+)</Image>", f.read()))
    found.add("Generic")
    return sorted(found)


def issue_icons(content):
    """The issue icons the issue files name, as (stem, path below the content folder)."""
    found = set()
    for path in glob.glob(os.path.join(content, "Data", "English", "**", "*issuesXML"), recursive=True):
        with open(path, encoding="utf-8", errors="replace") as f:
            for name in re.findall(r"<Icon>\s*gfx[/\\]Issue_Images[/\\]Issue_([A-Za-z0-9]+)_Pos\.png\s*</Icon>",
                                   f.read(), re.IGNORECASE):
                found.add(name)
    return [(stem, os.path.join("Gfx", "Issue_Images", "Issue_%s_Pos.png" % stem)) for stem in sorted(found)]


def pictures(content):
    out = []
    for i, name in enumerate(SMILEYS):
        out.append((os.path.join("Gfx", "icons", "Smiley_%s.png" % name), smiley(i + 1)))
    for direction in ("Up", "Down", "Flat"):
        out.append((os.path.join("Gfx", "Icons", "Trend_Icon_%s.png" % direction), trend(direction)))
    out.append((os.path.join("Gfx", "Button_Fade.png"), glow(74, 40, (1.0, 0.85, 0.3))))
    out.append((os.path.join("Gfx", "Build_Button_Fade.png"), glow(74, 40, (0.4, 0.9, 0.4))))
    for stem in stems(content):
        for good, suffix in ((True, "G"), (False, "B")):
            out.append((os.path.join("Gfx", "Ad_Images", "Ad_%s_%s.png" % (stem, suffix)), ad(stem, good)))
    for stem, rel in issue_icons(content):
        out.append((rel, ad(stem, True)))
    return out


def _argb(surface):
    """The surface as premultiplied ARGB: a fully opaque picture is stored without its alpha."""
    if surface.get_format() == cairo.FORMAT_ARGB32:
        surface.flush()
        return surface
    out, c = _surface(surface.get_width(), surface.get_height())
    c.set_source_surface(surface)
    c.set_operator(cairo.OPERATOR_SOURCE)
    c.paint()
    out.flush()
    return out


def same_pixels(path, surface):
    try:
        stored = _argb(cairo.ImageSurface.create_from_png(path))
    except (cairo.Error, OSError, MemoryError):
        return False
    surface = _argb(surface)
    if stored.get_width() != surface.get_width() or stored.get_height() != surface.get_height():
        return False
    return bytes(stored.get_data()) == bytes(surface.get_data())


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    content = rest[0] if rest else os.path.join(HERE, "..", "..", "content")
    out = pictures(content)
    if check:
        bad = [rel for rel, surface in out if not same_pixels(os.path.join(content, rel), surface)]
        for rel in bad:
            print("differs or missing: %s" % rel)
        return 1 if bad else 0
    for rel, surface in out:
        path = os.path.join(content, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        surface.write_to_png(path)
    print("%d pictures" % len(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
