"""The campaign map's animation sheets and status icons, drawn with cairo: the rising number
sheets, the event flashes, the speech and fund-raiser strips, the flying status icons and the
coin of the fund-raiser's burst.

Run with Debian's own interpreter (the one that sees python3-cairo):
    /usr/bin/python3 tools/map-anim-art/make_map_anim_art.py           # rewrite the files
    /usr/bin/python3 tools/map-anim-art/make_map_anim_art.py --check   # exit 1 when a file differs
"""
import io
import math
import os
import sys

import cairo

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "content", "Gfx", "map_data")
FIXTURES = os.path.join(ROOT, "tests", "game", "scene", "fixtures", "anim")

NUMBER_FRAME = 256
NUMBER_SHEET = 2048          # 8 x 8 frames of 256 x 256
NUMBER_MAX = 48              # the largest amount either number sheet carries
STRIP_FRAME = 64
STRIP_SHEET = 256            # 4 x 4 frames of 64 x 64: 16 a sheet


def png_bytes(surface):
    out = io.BytesIO()
    surface.write_to_png(out)
    return out.getvalue()


def sheet(size):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    return s, cairo.Context(s)


def cell(c, index, frame, columns):
    """Moves the context's origin to the frame's top-left corner (rows top to bottom)."""
    c.identity_matrix()
    c.translate((index % columns) * frame, (index // columns) * frame)


def outlined_text(c, text, x, y, size, fill, outline, width=None):
    """Centred on (x, y); shrunk to fit the width when one is given."""
    c.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    c.set_font_size(size)
    ext = c.text_extents(text)
    if width and ext.width > width:
        size = size * width / ext.width
        c.set_font_size(size)
        ext = c.text_extents(text)
    c.move_to(x - ext.width / 2 - ext.x_bearing, y - ext.height / 2 - ext.y_bearing)
    c.text_path(text)
    c.set_source_rgba(*outline)
    c.set_line_width(size / 8)
    c.stroke_preserve()
    c.set_source_rgba(*fill)
    c.fill()


def number_sheet(negative):
    """The rising frames (a swelling glow that climbs the frame), then one frame per number:
    positive sheet 16 rising frames and numbers 1..NUMBER_MAX from frame 16; negative sheet 15
    rising frames and numbers 0..NUMBER_MAX from frame 15 (the final frame is |n| + 15)."""
    s, c = sheet(NUMBER_SHEET)
    columns = NUMBER_SHEET // NUMBER_FRAME
    rising = 15 if negative else 16
    colour = (0.85, 0.12, 0.1, 1.0) if negative else (0.1, 0.7, 0.2, 1.0)
    dark = (0.15, 0.02, 0.02, 1.0) if negative else (0.02, 0.15, 0.04, 1.0)
    for i in range(rising):
        cell(c, i, NUMBER_FRAME, columns)
        t = (i + 1) / rising
        y = NUMBER_FRAME * (0.9 - 0.4 * t)
        g = cairo.RadialGradient(128, y, 0, 128, y, 30 + 60 * t)
        g.add_color_stop_rgba(0, colour[0], colour[1], colour[2], 0.9 * t)
        g.add_color_stop_rgba(1, colour[0], colour[1], colour[2], 0.0)
        c.set_source(g)
        c.arc(128, y, 30 + 60 * t, 0, 2 * math.pi)
        c.fill()
    first = 15
    for n in range(0 if negative else 1, NUMBER_MAX + 1):
        cell(c, first + n, NUMBER_FRAME, columns)
        text = ("-%d" % n if n else "0") if negative else "+%d" % n
        outlined_text(c, text, 128, 128, 120, colour, dark, NUMBER_FRAME * 0.85)
    return s


def strip(colour, frames, kind):
    """Sheets of 16 frames of 64 x 64; returns the list of sheets."""
    sheets = []
    per = (STRIP_SHEET // STRIP_FRAME) ** 2
    columns = STRIP_SHEET // STRIP_FRAME
    for first in range(0, frames, per):
        s, c = sheet(STRIP_SHEET)
        for i in range(first, min(frames, first + per)):
            cell(c, i - first, STRIP_FRAME, columns)
            t = i / max(1, frames - 1)
            if kind == "flash":
                r = 6 + 24 * t
                c.set_source_rgba(colour[0], colour[1], colour[2], 1.0 - 0.8 * t)
                c.set_line_width(6 * (1 - t) + 1)
                c.arc(32, 32, r, 0, 2 * math.pi)
                c.stroke()
                c.arc(32, 32, 8 * (1 - t) + 2, 0, 2 * math.pi)
                c.fill()
            elif kind == "speech":
                c.set_source_rgba(*colour)
                c.arc(32, 28, 18 + 4 * math.sin(t * 6 * math.pi), 0, 2 * math.pi)
                c.fill()
                c.move_to(24, 40)
                c.line_to(18, 56)
                c.line_to(36, 44)
                c.fill()
                c.set_source_rgba(1, 1, 1, 1)
                for k in range(3):
                    c.arc(22 + 10 * k, 28, 3 if (i // 4) % 3 >= k else 1.5, 0, 2 * math.pi)
                    c.fill()
            else:
                c.set_source_rgba(*colour)
                h = 10 + 40 * t
                c.rectangle(20, 56 - h, 24, h)
                c.fill()
                c.set_source_rgba(1, 1, 1, 1)
                outlined_text(c, "$", 32, 56 - h / 2, 20, (1, 1, 1, 1), (0.1, 0.3, 0.1, 1))
        sheets.append(s)
    return sheets


def icon(kind):
    s, c = sheet(64)
    if kind == "stamina":
        c.set_source_rgba(0.95, 0.75, 0.1, 1)
        for x, y in ((36, 4), (18, 34), (30, 34), (24, 60), (46, 26), (34, 26)):
            c.line_to(x, y)
        c.close_path()
        c.fill()
    elif kind == "cash":
        c.set_source_rgba(0.2, 0.6, 0.25, 1)
        c.rectangle(4, 16, 56, 32)
        c.fill()
        outlined_text(c, "$", 32, 32, 28, (0.9, 1, 0.9, 1), (0.05, 0.25, 0.05, 1))
    elif kind == "awareness":
        c.set_source_rgba(0.2, 0.45, 0.9, 1)
        c.move_to(8, 24)
        c.line_to(40, 10)
        c.line_to(40, 54)
        c.line_to(8, 40)
        c.close_path()
        c.fill()
        c.set_line_width(4)
        for r in (10, 18):
            c.arc(40, 32, r, -0.7, 0.7)
            c.stroke()
    else:   # the coin: a solid gold disc with a darker rim
        c.set_source_rgba(0.55, 0.4, 0.0, 1)
        c.arc(32, 32, 30, 0, 2 * math.pi)
        c.fill()
        c.set_source_rgba(1.0, 0.8, 0.0, 1)
        c.arc(32, 32, 25, 0, 2 * math.pi)
        c.fill()
    return s


def fixture_colour(k):
    """The solid colour of fixture frame k, as 0..255 channels (distinct for k < 32)."""
    return (10 + 7 * k, 240 - 7 * k, 20 + (53 * k) % 200)


def fixture_sheets():
    """The strip tests' sheets: 32 solid frames of 64 x 64 over two 256 x 256 sheets, and a
    512 x 256 grid of 32 frames for the frame arithmetic."""
    out = {}
    for n in range(2):
        s, c = sheet(STRIP_SHEET)
        for i in range(16):
            cell(c, i, STRIP_FRAME, 4)
            r, g, b = fixture_colour(16 * n + i)
            c.set_source_rgba(r / 255.0, g / 255.0, b / 255.0, 1)
            c.rectangle(0, 0, STRIP_FRAME, STRIP_FRAME)
            c.fill()
        out["Strip_%d.png" % (n + 1)] = s
    grid = cairo.ImageSurface(cairo.FORMAT_ARGB32, 512, 256)
    c = cairo.Context(grid)
    for i in range(32):
        cell(c, i, STRIP_FRAME, 8)
        r, g, b = fixture_colour(i)
        c.set_source_rgba(r / 255.0, g / 255.0, b / 255.0, 1)
        c.rectangle(0, 0, STRIP_FRAME, STRIP_FRAME)
        c.fill()
    out["Grid_512x256.png"] = grid
    return {k: png_bytes(v) for k, v in out.items()}


def files():
    out = {
        "anim/NumberSheet.png": number_sheet(False),
        "anim/NumberSheetNegative.png": number_sheet(True),
    }
    for name, colour in (("Green", (0.1, 0.85, 0.2, 1)), ("Red", (0.9, 0.1, 0.1, 1)), ("Yellow", (0.95, 0.85, 0.1, 1))):
        for k, s in enumerate(strip(colour, 32, "flash"), 1):
            out["anim/Anim_Event%s_%d.png" % (name, k)] = s
    for k, s in enumerate(strip((0.95, 0.95, 0.95, 1), 32, "speech"), 1):
        out["anim/Anim_CampaignSpeech_%d.png" % k] = s
    for k, s in enumerate(strip((0.2, 0.65, 0.25, 1), 48, "fund"), 1):
        out["anim/Anim_Fundraiser_%d.png" % k] = s
    for kind in ("stamina", "cash", "awareness"):
        out["icons/statusicon_%s.png" % kind] = icon(kind)
    out["icons/Coin.png"] = icon("coin")
    return {k: png_bytes(v) for k, v in out.items()}


def main():
    check = "--check" in sys.argv[1:]
    differ = False
    outputs = [(os.path.join(OUT, n), d) for n, d in files().items()]
    outputs += [(os.path.join(FIXTURES, n), d) for n, d in fixture_sheets().items()]
    for path, data in sorted(outputs):
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        differ = True
        if check:
            print("differs: %s" % path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote %s" % path)
    return 1 if check and differ else 0


if __name__ == "__main__":
    sys.exit(main())
