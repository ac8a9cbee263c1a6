#!/usr/bin/python3
"""The extras' loose content: the help pad's tip pictures (Gfx/Tutorials/PopTut_*.png), the
tutorial browser's row pictures (Gfx/Tutorials/Thumb_*.png) and "Gfx/Unknown.png" drawn by cairo
(no text, no randomness); the tutorial movies (Movies/Tutorial_*.bik) encoded by ffmpeg from
frames drawn here; and the "Credits" music (Music/Credits.mp3) made by ffmpeg from a tone recipe.

    /usr/bin/python3 tools/layouts/extras_art.py [content folder]
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recipes  # noqa: E402
from recipes import GOLD, GOLD_LIGHT, NAVY, NAVY_DARK, NAVY_LIGHT, PARCHMENT, RED, WHITE  # noqa: E402

BLUE = (0.16, 0.32, 0.72)


def _surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    return s, c


def _poly(c, points):
    c.move_to(*points[0])
    for p in points[1:]:
        c.line_to(*p)
    c.close_path()


# Pictograms drawn in a unit box (0..1 both ways) scaled onto the picture.
def _figure(c, x, y, s, colour):
    c.set_source_rgb(*colour)
    c.arc(x, y - 0.55 * s, 0.18 * s, 0, 2 * math.pi)
    c.fill()
    recipes._rounded(c, x - 0.28 * s, y - 0.32 * s, 0.56 * s, 0.7 * s, 0.12 * s)
    c.fill()


def flag(c, party):
    c.set_source_rgb(*GOLD)
    c.rectangle(0.28, 0.15, 0.03, 0.75)
    c.fill()
    c.set_source_rgb(*(BLUE if party == 0 else RED))
    c.rectangle(0.31, 0.17, 0.42, 0.26)
    c.fill()
    c.set_source_rgb(*WHITE)
    for i in range(3):
        c.rectangle(0.31, 0.2 + i * 0.08, 0.42, 0.025)
        c.fill()


def move(c):
    _figure(c, 0.3, 0.7, 0.5, GOLD_LIGHT)
    c.set_source_rgb(*GOLD)
    _poly(c, [(0.45, 0.45), (0.75, 0.45), (0.75, 0.35), (0.92, 0.52), (0.75, 0.69), (0.75, 0.59), (0.45, 0.59)])
    c.fill()


def action(c):
    for i, colour in enumerate((GOLD, RED, BLUE, GOLD_LIGHT)):
        recipes._rounded(c, 0.12 + (i % 2) * 0.4, 0.14 + (i // 2) * 0.38, 0.34, 0.3, 0.05)
        c.set_source_rgb(*colour)
        c.fill()


def speech(c):
    _figure(c, 0.5, 0.52, 0.55, GOLD_LIGHT)
    c.set_source_rgb(*GOLD)
    _poly(c, [(0.3, 0.62), (0.7, 0.62), (0.64, 0.92), (0.36, 0.92)])
    c.fill()


def ads(c):
    recipes._rounded(c, 0.18, 0.2, 0.64, 0.46, 0.05)
    c.set_source_rgb(*NAVY_DARK)
    c.fill_preserve()
    c.set_source_rgb(*GOLD)
    c.set_line_width(0.03)
    c.stroke()
    _figure(c, 0.5, 0.58, 0.3, GOLD_LIGHT)
    c.set_source_rgb(*GOLD)
    c.rectangle(0.44, 0.66, 0.12, 0.14)
    c.rectangle(0.34, 0.8, 0.32, 0.04)
    c.fill()


def coins(c):
    for i in range(4):
        c.set_source_rgb(*(GOLD if i % 2 == 0 else GOLD_LIGHT))
        c.save()
        c.translate(0.5, 0.78 - i * 0.12)
        c.scale(1.0, 0.35)
        c.arc(0, 0, 0.26, 0, 2 * math.pi)
        c.restore()
        c.fill()


def build(c):
    c.set_source_rgb(*PARCHMENT)
    c.rectangle(0.25, 0.4, 0.5, 0.48)
    c.fill()
    c.set_source_rgb(*RED)
    _poly(c, [(0.2, 0.42), (0.5, 0.16), (0.8, 0.42)])
    c.fill()
    c.set_source_rgb(*NAVY_LIGHT)
    for i in range(3):
        c.rectangle(0.3 + i * 0.15, 0.5, 0.09, 0.14)
    c.rectangle(0.44, 0.7, 0.12, 0.18)
    c.fill()


def crowd(c, colours=(GOLD_LIGHT, GOLD, PARCHMENT)):
    for i, colour in enumerate(colours):
        _figure(c, 0.28 + i * 0.22, 0.72 - (i % 2) * 0.06, 0.42, colour)


def target(c):
    for i, colour in enumerate((RED, WHITE, RED, WHITE)):
        c.set_source_rgb(*colour)
        c.arc(0.5, 0.52, 0.36 - i * 0.09, 0, 2 * math.pi)
        c.fill()


def star(c, colour=GOLD):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = 0.38 if i % 2 == 0 else 0.16
        pts.append((0.5 + r * math.cos(a), 0.52 + r * math.sin(a)))
    _poly(c, pts)
    c.set_source_rgb(*colour)
    c.fill()


def operatives(c):
    crowd(c, (NAVY_LIGHT, GREY_DARK, NAVY_LIGHT))
    c.set_source_rgb(*GOLD)
    c.arc(0.8, 0.25, 0.1, 0, 2 * math.pi)
    c.fill()


def pair(c):
    _figure(c, 0.36, 0.72, 0.5, GOLD_LIGHT)
    _figure(c, 0.64, 0.76, 0.42, GOLD)


def lead(c):
    for i, hgt in enumerate((0.25, 0.4, 0.62)):
        c.set_source_rgb(*(BLUE if i == 2 else NAVY_LIGHT))
        c.rectangle(0.2 + i * 0.22, 0.88 - hgt, 0.16, hgt)
        c.fill()
    c.set_source_rgb(*GOLD)
    _poly(c, [(0.62, 0.2), (0.8, 0.2), (0.8, 0.38)])
    c.fill()


GREY_DARK = (0.3, 0.3, 0.34)

TIPS = {
    "PopTut_Goal": lambda c: flag(c, 1), "PopTut_Goal_dem": lambda c: flag(c, 0), "PopTut_Move": move,
    "PopTut_TakeAction": action, "PopTut_Speech": speech, "PopTut_Ads": ads, "PopTut_Fundraising": coins,
    "PopTut_Build": build, "PopTut_SpecialInterest": crowd, "PopTut_Battleground": target,
    "PopTut_Endorsements": star, "PopTut_YouCanBuyOperatives": operatives,
    "PopTut_YouCanBuyEndorsements": lambda c: star(c, GOLD_LIGHT), "PopTut_VP": pair, "PopTut_StrongLead": lead,
}

# The tutorial entries' pictures and movies (the data file names them).
TOPICS = {
    "Map": target, "Move": move, "Actions": action, "Speech": speech, "Ads": ads, "Fundraising": coins,
    "Headquarters": build, "Groups": crowd, "Endorsements": star, "RunningMate": pair, "Winning": lead,
}


def backdrop(c, w, h):
    c.set_source(recipes._gradient(c, 0, h, NAVY_LIGHT, NAVY_DARK))
    c.paint()
    c.set_source_rgb(*GOLD)
    c.set_line_width(max(2, w // 120))
    c.rectangle(1, 1, w - 2, h - 2)
    c.stroke()


def picture(draw, w, h):
    s, c = _surface(w, h)
    backdrop(c, w, h)
    side = min(w, h) * 0.9
    c.translate((w - side) / 2, (h - side) / 2)
    c.scale(side, side)
    draw(c)
    return s


def unknown(w, h):
    s, c = _surface(w, h)
    backdrop(c, w, h)
    c.scale(w, h)
    c.set_source_rgb(*GREY_DARK)
    c.rectangle(0.25, 0.25, 0.5, 0.5)
    c.fill()
    c.set_source_rgb(*GOLD)
    c.set_line_width(0.04)
    c.move_to(0.3, 0.3)
    c.line_to(0.7, 0.7)
    c.move_to(0.7, 0.3)
    c.line_to(0.3, 0.7)
    c.stroke()
    return s


def movie_frame(draw, index, count, w, h):
    """A frame of a topic's movie: the pictogram drifting across while a gold bar fills."""
    s, c = _surface(w, h)
    backdrop(c, w, h)
    t = index / float(count - 1)
    c.set_source_rgb(*GOLD)
    c.rectangle(4, h - 10, (w - 8) * t, 6)
    c.fill()
    side = h * 0.7
    c.translate(8 + (w - side - 16) * t, (h - side) / 2 - 4)
    c.scale(side, side)
    draw(c)
    return s


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    tips = os.path.join(content, "Gfx", "Tutorials")
    movies = os.path.join(content, "Movies")
    music = os.path.join(content, "Music")
    for d in (tips, movies, music):
        os.makedirs(d, exist_ok=True)
    for name, draw in TIPS.items():
        picture(draw, 520, 220).write_to_png(os.path.join(tips, name + ".png"))
    for name, draw in TOPICS.items():
        picture(draw, 64, 48).write_to_png(os.path.join(tips, "Thumb_%s.png" % name))
    unknown(64, 48).write_to_png(os.path.join(content, "Gfx", "Unknown.png"))

    ffmpeg = shutil.which("ffmpeg")
    if not ffmpeg:
        sys.exit("ffmpeg is needed for the movies and the music")
    frames = 30
    for name, draw in TOPICS.items():
        with tempfile.TemporaryDirectory() as tmp:
            for i in range(frames):
                movie_frame(draw, i, frames, 192, 108).write_to_png(os.path.join(tmp, "f%03d.png" % i))
            out = os.path.join(movies, "Tutorial_%s.bik" % name)
            run([ffmpeg, "-y", "-loglevel", "error", "-framerate", "30", "-i", os.path.join(tmp, "f%03d.png"),
                 "-c:v", "mpeg4", "-q:v", "6", "-pix_fmt", "yuv420p", "-bitexact", "-f", "avi", out])
    # A slow major arpeggio with a soft fade, eight seconds, looped by the game.
    tone = ("0.25*sin(2*PI*t*(261.63*(lt(mod(t,2),0.5))+329.63*(gte(mod(t,2),0.5)*lt(mod(t,2),1))"
            "+392.00*(gte(mod(t,2),1)*lt(mod(t,2),1.5))+523.25*gte(mod(t,2),1.5)))*(1-0.6*mod(t,0.5))")
    run([ffmpeg, "-y", "-loglevel", "error", "-f", "lavfi", "-i", "aevalsrc=%s:s=22050:d=8" % tone.replace(",", "\\,"),
         "-c:a", "libmp3lame", "-b:a", "48k", "-bitexact", os.path.join(music, "Credits.mp3")])


if __name__ == "__main__":
    main()
