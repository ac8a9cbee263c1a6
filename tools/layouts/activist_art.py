#!/usr/bin/python3
"""The activists' loose content: a portrait for every activist kind under Gfx/Event_Images, a
badge for every shipped endorsement under Gfx/Endorsements, the colour picker's blank swatch,
and the short stingers the game plays when an activist is hired (16-bit mono WAV under Sfx,
"Operative_<word>.wav"). Pictures are cairo drawings without text; sounds are sums of decaying
tones; neither uses randomness, so every run writes the same pixels and bytes.

    /usr/bin/python3 tools/layouts/activist_art.py [content folder]           # write
    /usr/bin/python3 tools/layouts/activist_art.py --check [content folder]   # compare, change nothing
"""
import array
import glob
import io
import math
import os
import re
import sys
import wave

import cairo

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recipes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050

# Every activist kind's portrait file (two kinds share none; the intimidator's is "PRMan").
PORTRAITS = ("ScandalMonger", "HollywoodFriend", "RichDonor", "Storyteller", "TimeWaster", "Heckler", "Kook",
             "MoneyMan", "MediaDarling", "JadedConsultant", "Lawsuit", "Cheerleader", "Definer", "MovieDirector",
             "Fixer", "Consultant", "SmearMerchant", "SpinDoctor", "WebMaster", "PRMan", "SpeechWriter",
             "FashionConsultant", "PRConsultant")
# The words of the hire stingers, one per sound the game names.
STINGERS = ("Generic", "HollywoodStar", "Storyteller", "Bad", "Heckler", "Kook", "MoneyMan", "MediaDarling",
            "JadedConsultant", "Cheerleader", "Definer", "SmearMerchant", "Webmaster", "Intimidator")


def _seed(word):
    return sum(ord(ch) * (i + 7) for i, ch in enumerate(word))


def _surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_GRAY)
    return s, c


def _hue(seed):
    """A saturated colour picked by the seed from a fixed wheel."""
    a = (seed % 360) / 360.0 * 2 * math.pi
    return (0.5 + 0.4 * math.cos(a), 0.5 + 0.4 * math.cos(a - 2.09), 0.5 + 0.4 * math.cos(a + 2.09))


def portrait(word):
    """A bust on a coloured backdrop with an emblem in the corner: one design per kind."""
    seed = _seed(word)
    s, c = _surface(128, 128)
    back = _hue(seed)
    g = cairo.LinearGradient(0, 0, 0, 128)
    g.add_color_stop_rgb(0, *[min(1.0, v + 0.2) for v in back])
    g.add_color_stop_rgb(1, *[v * 0.5 for v in back])
    c.set_source(g)
    c.paint()
    # Shoulders and head.
    c.set_source_rgb(*recipes.NAVY_DARK)
    c.move_to(18, 128)
    c.curve_to(22, 92, 44, 84, 64, 84)
    c.curve_to(84, 84, 106, 92, 110, 128)
    c.close_path()
    c.fill()
    skin = (0.93 - 0.05 * (seed % 4), 0.78 - 0.06 * (seed % 4), 0.64 - 0.07 * (seed % 4))
    c.arc(64, 56, 24, 0, 2 * math.pi)
    c.set_source_rgb(*skin)
    c.fill()
    # Hair by the seed: cap, parting or none.
    c.set_source_rgb(0.15 + 0.1 * (seed % 3), 0.1, 0.05)
    style = seed % 3
    if style == 0:
        c.arc(64, 52, 25, math.pi, 2 * math.pi)
        c.fill()
    elif style == 1:
        c.arc(64, 50, 24, math.pi * 1.1, math.pi * 1.9)
        c.line_to(70, 40)
        c.close_path()
        c.fill()
    # Collar in the kind's colour.
    c.set_source_rgb(*back)
    c.move_to(54, 86)
    c.line_to(64, 100)
    c.line_to(74, 86)
    c.close_path()
    c.fill()
    # Emblem: a polygon with as many corners as the seed picks (3..7).
    corners = 3 + seed % 5
    c.set_source_rgb(*recipes.GOLD)
    for i in range(corners):
        a = -math.pi / 2 + i * 2 * math.pi / corners
        (c.move_to if i == 0 else c.line_to)(108 + 12 * math.cos(a), 20 + 12 * math.sin(a))
    c.close_path()
    c.fill_preserve()
    c.set_source_rgb(*recipes.NAVY_DARK)
    c.set_line_width(1.5)
    c.stroke()
    c.rectangle(1, 1, 126, 126)
    c.set_line_width(2)
    c.stroke()
    return s


def badge(stem):
    """An endorsement badge: a rosette in the group's colour with ribbons."""
    seed = _seed(stem)
    s, c = _surface(128, 128)
    colour = _hue(seed * 3)
    for side in (-1, 1):
        c.move_to(64 + side * 8, 70)
        c.line_to(64 + side * 30, 124)
        c.line_to(64 + side * 18, 116)
        c.line_to(64 + side * 12, 126)
        c.line_to(64 - side * 6, 74)
        c.close_path()
        c.set_source_rgb(*[v * 0.7 for v in colour])
        c.fill()
    points = 12 + seed % 8
    for i in range(points * 2):
        a = i * math.pi / points
        r = 50 if i % 2 == 0 else 42
        (c.move_to if i == 0 else c.line_to)(64 + r * math.cos(a), 56 + r * math.sin(a))
    c.close_path()
    c.set_source_rgb(*colour)
    c.fill()
    c.arc(64, 56, 30, 0, 2 * math.pi)
    c.set_source_rgb(*recipes.PARCHMENT)
    c.fill()
    c.arc(64, 56, 30, 0, 2 * math.pi)
    c.set_source_rgb(*recipes.GOLD)
    c.set_line_width(3)
    c.stroke()
    # A small star in the middle, pointing by the seed.
    for i in range(10):
        a = -math.pi / 2 + (seed % 7) * 0.1 + i * math.pi / 5
        r = 18 if i % 2 == 0 else 8
        (c.move_to if i == 0 else c.line_to)(64 + r * math.cos(a), 56 + r * math.sin(a))
    c.close_path()
    c.set_source_rgb(*colour)
    c.fill()
    return s


def blank_swatch():
    """The colour picker's blank swatch: clear in the middle (the row's tint shows through) with a
    soft highlight and a thin dark edge."""
    s, c = _surface(36, 36)
    g = cairo.LinearGradient(0, 0, 0, 36)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.45)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
    c.rectangle(0, 0, 36, 36)
    c.set_source(g)
    c.fill()
    c.rectangle(0.5, 0.5, 35, 35)
    c.set_source_rgba(0, 0, 0, 0.6)
    c.set_line_width(1)
    c.stroke()
    return s


def endorsement_images(content):
    found = set()
    for path in glob.glob(os.path.join(content, "Data", "English", "Endorsements", "*")):
        with open(path, encoding="utf-8", errors="replace") as f:
            found.update(re.findall(r"<Image>([^<]+)</Image>", f.read()))
    return sorted(found)


def stinger(word):
    """Three rising or falling notes with decaying partials; the word picks the notes."""
    seed = _seed(word)
    base = 220.0 * 2 ** ((seed % 12) / 12.0)
    steps = (0, 4 + seed % 3, 7 + seed % 5)
    if seed % 2:
        steps = tuple(reversed(steps))
    note = 0.16
    total = int(RATE * (note * len(steps) + 0.25))
    out = [0.0] * total
    for k, step in enumerate(steps):
        freq = base * 2 ** (step / 12.0)
        begin = int(k * note * RATE)
        for n in range(int(RATE * 0.4)):
            if begin + n >= total:
                break
            t = n / RATE
            env = math.exp(-t * 9.0) * min(1.0, n / 60.0)
            out[begin + n] += 0.3 * env * (math.sin(2 * math.pi * freq * t) + 0.35 * math.sin(4 * math.pi * freq * t))
    return out


def wav_bytes(samples):
    data = array.array("h", (int(max(-1.0, min(1.0, v)) * 32000) for v in samples))
    if sys.byteorder != "little":
        data.byteswap()
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())
    return out.getvalue()


def png_bytes(surface):
    out = io.BytesIO()
    surface.write_to_png(out)
    return out.getvalue()


def pixels(data):
    surface = cairo.ImageSurface.create_from_png(io.BytesIO(data))
    return surface.get_width(), surface.get_height(), bytes(surface.get_data())


def wanted(content):
    """Relative path -> bytes of everything this script writes."""
    files = {}
    for word in PORTRAITS:
        files[os.path.join("Gfx", "Event_Images", "Event_%s.png" % word)] = png_bytes(portrait(word))
    for image in endorsement_images(content):
        stem = os.path.splitext(os.path.basename(image))[0]
        files[os.path.join("Gfx", "Endorsements", stem + ".png")] = png_bytes(badge(stem))
    files[os.path.join("Gfx", "CandidateElements", "PaletteTextures", "ColorSelectEntryBlank.png")] = \
        png_bytes(blank_swatch())
    for word in STINGERS:
        files[os.path.join("Sfx", "Operative_%s.wav" % word)] = wav_bytes(stinger(word))
    return files


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    content = rest[0] if rest else os.path.join(HERE, "..", "..", "content")
    files = wanted(content)
    if check:
        bad = []
        for rel, data in sorted(files.items()):
            path = os.path.join(content, rel)
            if not os.path.exists(path):
                bad.append(rel)
                continue
            with open(path, "rb") as f:
                have = f.read()
            if have != data and not (rel.endswith(".png") and pixels(have) == pixels(data)):
                bad.append(rel)
        for rel in bad:
            print("differs or missing: %s" % rel)
        return 1 if bad else 0
    for rel, data in sorted(files.items()):
        path = os.path.join(content, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    print("%d files" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
