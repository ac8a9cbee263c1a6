"""The map icons' shipped pictures, drawn with cairo as flat symbols: the candidate, running-mate
and operative tokens, the ads, the three buildings at three levels, the interview, the
question-mark markers, the activists, the selection cursor and "nostructure_icon.png", all under
content/Gfx/map_data/icons; the soft round alpha of the particle effects
(content/Gfx/Particles/AlphaMap01.png) and the white star of the interview's sparkles
(content/Gfx/Particles/StarParticle.png), both tinted where they are drawn.

Run with Debian's own interpreter (the one that sees python3-cairo):
    /usr/bin/python3 tools/map-art/make_icon_art.py           # rewrite the files
    /usr/bin/python3 tools/map-art/make_icon_art.py --check   # exit 1 when a file differs
"""
import io
import math
import os
import sys

import cairo

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_map_art import png_bytes, write_or_check  # noqa: E402  (the art scripts' shared writer)
ICONS = os.path.join(ROOT, "content", "Gfx", "map_data", "icons")
PARTICLES = os.path.join(ROOT, "content", "Gfx", "Particles")
SIZE = 64

REP = (0.80, 0.16, 0.16)
DEM = (0.16, 0.30, 0.80)
NEUTRAL = (0.92, 0.92, 0.92)   # tinted by the icon's colour where it is drawn


def canvas():
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    c = cairo.Context(s)
    c.scale(SIZE, SIZE)   # draw in 0..1
    return s, c


def disc(c, colour, r=0.46):
    c.arc(0.5, 0.5, r, 0, 2 * math.pi)
    c.set_source_rgb(*colour)
    c.fill_preserve()
    c.set_source_rgb(0.1, 0.1, 0.1)
    c.set_line_width(0.04)
    c.stroke()


def person(c, colour, skirt=False, small=False):
    k = 0.75 if small else 1.0
    c.save()
    c.translate(0.5, 0.52)
    c.scale(k, k)
    c.set_source_rgb(*colour)
    c.arc(0, -0.2, 0.11, 0, 2 * math.pi)
    c.fill()
    if skirt:
        c.move_to(-0.2, 0.3)
        c.line_to(0, -0.07)
        c.line_to(0.2, 0.3)
    else:
        c.rectangle(-0.15, -0.07, 0.3, 0.37)
    c.close_path()
    c.fill()
    c.restore()


def token(colour, skirt=False, small=False):
    def make():
        s, c = canvas()
        disc(c, (1, 1, 1))
        person(c, colour, skirt, small)
        return s
    return make


def ad(colour, kind):
    def make():
        s, c = canvas()
        disc(c, colour)
        c.set_source_rgb(1, 1, 1)
        if kind == "paper":
            c.rectangle(0.3, 0.28, 0.4, 0.44)
            c.fill()
            c.set_source_rgb(*colour)
            for y in (0.36, 0.46, 0.56, 0.64):
                c.rectangle(0.35, y, 0.3, 0.04)
                c.fill()
        elif kind == "radio":
            c.rectangle(0.26, 0.38, 0.48, 0.3)
            c.fill()
            c.set_source_rgb(*colour)
            c.arc(0.4, 0.53, 0.08, 0, 2 * math.pi)
            c.fill()
            c.set_source_rgb(1, 1, 1)
            c.set_line_width(0.03)
            c.move_to(0.35, 0.38)
            c.line_to(0.62, 0.22)
            c.stroke()
        else:
            c.rectangle(0.24, 0.3, 0.52, 0.38)
            c.fill()
            c.set_source_rgb(*colour)
            c.rectangle(0.29, 0.35, 0.42, 0.28)
            c.fill()
        return s
    return make


def building(kind, level):
    def make():
        s, c = canvas()
        disc(c, NEUTRAL)
        c.set_source_rgb(0.25, 0.25, 0.25)
        width = {"hq": 0.44, "co": 0.32, "oc": 0.5}[kind]
        floors = level + 1
        top = 0.74 - floors * 0.12
        c.rectangle(0.5 - width / 2, top, width, 0.74 - top)
        c.fill()
        c.move_to(0.5 - width / 2 - 0.04, top)
        c.line_to(0.5, top - 0.12)
        c.line_to(0.5 + width / 2 + 0.04, top)
        c.close_path()
        c.fill()
        c.set_source_rgb(*NEUTRAL)
        for f in range(floors):
            for i in range(3):
                c.rectangle(0.5 - width / 2 + 0.05 + i * (width - 0.1) / 3, top + 0.03 + f * 0.12, 0.06, 0.06)
                c.fill()
        return s
    return make


def interview():
    s, c = canvas()
    disc(c, NEUTRAL)
    c.set_source_rgb(0.2, 0.2, 0.2)
    c.arc(0.5, 0.4, 0.12, 0, 2 * math.pi)
    c.fill()
    c.rectangle(0.47, 0.5, 0.06, 0.22)
    c.fill()
    return s


def question(colour):
    def make():
        s, c = canvas()
        disc(c, colour)
        c.set_source_rgb(1, 1, 1)
        c.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        c.set_font_size(0.62)
        ext = c.text_extents("?")
        c.move_to(0.5 - ext.width / 2 - ext.x_bearing, 0.5 - ext.height / 2 - ext.y_bearing)
        c.show_text("?")
        return s
    return make


def letter_badge(text, colour):
    def make():
        s, c = canvas()
        disc(c, colour)
        c.set_source_rgb(1, 1, 1)
        c.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        c.set_font_size(0.36 if len(text) > 1 else 0.5)
        ext = c.text_extents(text)
        c.move_to(0.5 - ext.width / 2 - ext.x_bearing, 0.5 - ext.height / 2 - ext.y_bearing)
        c.show_text(text)
        return s
    return make


def selection_cursor():
    s, c = canvas()
    c.set_source_rgb(1, 1, 1)
    c.set_line_width(0.07)
    c.arc(0.5, 0.5, 0.42, 0, 2 * math.pi)
    c.stroke()
    for a in range(4):
        angle = a * math.pi / 2
        c.move_to(0.5 + math.cos(angle) * 0.3, 0.5 + math.sin(angle) * 0.3)
        c.line_to(0.5 + math.cos(angle) * 0.48, 0.5 + math.sin(angle) * 0.48)
        c.stroke()
    return s


def no_structure():
    s, c = canvas()
    disc(c, NEUTRAL)
    c.set_source_rgb(0.6, 0.1, 0.1)
    c.set_line_width(0.08)
    c.move_to(0.28, 0.28)
    c.line_to(0.72, 0.72)
    c.stroke()
    return s


def alpha_map(size=64):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(s)
    g = cairo.RadialGradient(size / 2, size / 2, 0, size / 2, size / 2, size / 2)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    c.set_source(g)
    c.paint()
    return s


def star_particle(size=64):
    """A five-pointed white star over a faint round glow."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(s)
    centre = size / 2
    glow = cairo.RadialGradient(centre, centre, 0, centre, centre, centre)
    glow.add_color_stop_rgba(0, 1, 1, 1, 0.5)
    glow.add_color_stop_rgba(1, 1, 1, 1, 0)
    c.set_source(glow)
    c.paint()
    outer, inner = size * 0.46, size * 0.19
    for i in range(10):
        radius = outer if i % 2 == 0 else inner
        angle = -math.pi / 2 + i * math.pi / 5
        point = (centre + radius * math.cos(angle), centre + radius * math.sin(angle))
        c.line_to(*point) if i else c.move_to(*point)
    c.close_path()
    c.set_source_rgba(1, 1, 1, 1)
    c.fill()
    return s


ACTIVISTS = {
    "ScandalMonger.png": "SM", "HollywoodFriend.png": "HF", "StatusIcon_Cash.png": "$",
    "Storyteller.png": "ST", "Heckler.png": "HK", "Kook.png": "K", "MoneyMan.png": "MM",
    "MediaDarling.png": "MD", "JadedConsultant.png": "JC", "Cheerleader.png": "CL", "Definer.png": "DF",
    "MovieDirector.png": "MV", "Fixer.png": "FX", "Consultant.png": "C", "SmearMerchant.png": "SR",
    "SpinDoctor.png": "SD", "WebMaster.png": "WM", "Intimidator.png": "IN", "SpeechWriter.png": "SW",
    "FashionConsultant.png": "FC", "PRConsultant.png": "PR",
}

OUTPUTS = {
    "Candidate_Rep.png": token(REP), "Candidate_Dem.png": token(DEM),
    "CandidateF_Rep.png": token(REP, skirt=True), "CandidateF_Dem.png": token(DEM, skirt=True),
    "RunMate_Rep.png": token(REP, small=True), "RunMate_Dem.png": token(DEM, small=True),
    "RunMateF_Rep.png": token(REP, skirt=True, small=True), "RunMateF_Dem.png": token(DEM, skirt=True, small=True),
    "Operative.png": token((0.3, 0.3, 0.3), small=True),
    "Rep_Ad_Newspaper.png": ad(REP, "paper"), "Rep_Ad_Radio.png": ad(REP, "radio"),
    "Rep_Ad_Television.png": ad(REP, "tv"), "Dem_Ad_Newspaper.png": ad(DEM, "paper"),
    "Dem_Ad_Radio.png": ad(DEM, "radio"), "Dem_Ad_Television.png": ad(DEM, "tv"),
    "InterviewIcon.png": interview,
    "qm_green.png": question((0.15, 0.6, 0.2)), "qm_red.png": question((0.8, 0.15, 0.15)),
    "qm_yellow.png": question((0.85, 0.7, 0.1)),
    "SelectionCursor.png": selection_cursor, "nostructure_icon.png": no_structure,
}
for kind in ("hq", "co", "oc"):
    for level in (1, 2, 3):
        OUTPUTS["buildhq_%siconlv%d.png" % (kind, level)] = building(kind, level)
for name, text in ACTIVISTS.items():
    OUTPUTS[name] = letter_badge(text, (0.35, 0.35, 0.35))


def main(argv):
    targets = {os.path.join(ICONS, name): make for name, make in OUTPUTS.items()}
    targets[os.path.join(PARTICLES, "AlphaMap01.png")] = alpha_map
    targets[os.path.join(PARTICLES, "StarParticle.png")] = star_particle
    return write_or_check(targets, "--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
