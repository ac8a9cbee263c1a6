#!/usr/bin/python3
"""The candidate set-up's loose content: the locked-candidate portrait, the three statistics
icons and the "CreateYourCandidate" sound, drawn and synthesised without text or randomness.

    /usr/bin/python3 tools/layouts/candidate_setup_art.py [content folder]
"""
import io
import math
import os
import struct
import sys
import wave

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recipes  # noqa: E402


def _surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    return s, c


def _tile(c, w, h):
    recipes._rounded(c, 1, 1, w - 2, h - 2, 6)
    c.set_source(recipes._gradient(c, 0, h, recipes.NAVY_LIGHT, recipes.NAVY_DARK))
    c.fill_preserve()
    c.set_line_width(2)
    c.set_source_rgb(*recipes.GOLD)
    c.stroke()


def locked_portrait():
    """A grey silhouette behind a padlock (portraits are 211 x 256)."""
    w, h = 211, 256
    s, c = _surface(w, h)
    c.set_source(recipes._gradient(c, 0, h, (0.35, 0.37, 0.42), (0.15, 0.16, 0.20)))
    c.paint()
    c.set_source_rgb(0.25, 0.26, 0.30)
    c.arc(w / 2, 92, 44, 0, 2 * math.pi)
    c.fill()
    c.move_to(24, h)
    c.curve_to(30, 160, 181, 160, 187, h)
    c.close_path()
    c.fill()
    # The padlock.
    c.set_line_width(10)
    c.set_source_rgb(*recipes.GOLD)
    c.arc(w / 2, 138, 26, math.pi, 2 * math.pi)
    c.stroke()
    recipes._rounded(c, w / 2 - 40, 136, 80, 64, 8)
    c.fill()
    c.set_source_rgb(0.20, 0.16, 0.05)
    c.arc(w / 2, 160, 8, 0, 2 * math.pi)
    c.fill()
    c.rectangle(w / 2 - 3, 162, 6, 20)
    c.fill()
    return s


def stamina():
    """A running shoe's lightning bolt."""
    s, c = _surface(32, 32)
    _tile(c, 32, 32)
    c.move_to(18, 4)
    c.line_to(8, 18)
    c.line_to(15, 18)
    c.line_to(12, 28)
    c.line_to(24, 13)
    c.line_to(17, 13)
    c.close_path()
    c.set_source_rgb(*recipes.GOLD_LIGHT)
    c.fill()
    return s


def money():
    """A stack of coins."""
    s, c = _surface(32, 32)
    _tile(c, 32, 32)
    for i in range(4):
        c.save()
        c.translate(16, 24 - i * 4)
        c.scale(1.0, 0.4)
        c.arc(0, 0, 9, 0, 2 * math.pi)
        c.restore()
        c.set_source_rgb(*recipes.GOLD)
        c.fill_preserve()
        c.set_source_rgb(0.45, 0.32, 0.05)
        c.set_line_width(1)
        c.stroke()
    return s


def fund_raising():
    """A rising bar chart."""
    s, c = _surface(32, 32)
    _tile(c, 32, 32)
    for i, height in enumerate((7, 12, 18)):
        c.rectangle(7 + i * 7, 26 - height, 5, height)
    c.set_source_rgb(*recipes.GOLD_LIGHT)
    c.fill()
    return s


def create_sound():
    """A rising three-note chime, 16-bit mono PCM at 22,050 Hz."""
    rate = 22050
    frames = bytearray()
    notes = (523.25, 659.25, 783.99)
    step = int(rate * 0.14)
    length = step * len(notes) + int(rate * 0.5)
    for n in range(length):
        t = n / rate
        value = 0.0
        for k, f in enumerate(notes):
            start = k * step / rate
            if t >= start:
                d = t - start
                value += 0.3 * math.exp(-d * 5) * min(1.0, d * 400) * (math.sin(2 * math.pi * f * d) + 0.2 * math.sin(4 * math.pi * f * d))
        frames += struct.pack("<h", int(max(-1.0, min(1.0, value)) * 32000))
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))
    return out.getvalue()


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    pictures = [
        (os.path.join(content, "Gfx", "Candidate_Images", "LockedCandidate.png"), locked_portrait()),
        (os.path.join(content, "Gfx", "icons", "Stat_Stamina.png"), stamina()),
        (os.path.join(content, "Gfx", "icons", "Stat_Money.png"), money()),
        (os.path.join(content, "Gfx", "icons", "Stat_FundRaising.png"), fund_raising()),
    ]
    for path, surface in pictures:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        surface.write_to_png(path)
    with open(os.path.join(content, "Sfx", "CreateYourCandidate.wav"), "wb") as f:
        f.write(create_sound())


if __name__ == "__main__":
    main()
