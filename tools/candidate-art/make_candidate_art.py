#!/usr/bin/python3
"""Generates the candidate creator's art into content/: part models, decals, cloth patterns,
element icons, the parts catalogue and palettes, the appearance configurations, the scene models,
the logo and flag, and the sound effects.

    /usr/bin/python3 tools/candidate-art/make_candidate_art.py            # rewrite content/
    /usr/bin/python3 tools/candidate-art/make_candidate_art.py --check    # compare, change nothing
    ... --sheets DIR    also draw contact sheets of every icon and configuration into DIR
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True   # leave no caches beside the committed sources
import tempfile
import time

MISSING = []
try:
    import numpy as np
except ImportError:
    MISSING.append("python3-numpy")
try:
    import cairo
except ImportError:
    MISSING.append("python3-cairo")
if MISSING:
    sys.exit("make_candidate_art: missing Debian package(s): %s (add to scripts/packages.txt, run "
             "scripts/install-deps, and run this with /usr/bin/python3)" % ", ".join(MISSING))

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue   # noqa: E402
import parts   # noqa: E402
import pictures   # noqa: E402
import scenes   # noqa: E402
import sounds   # noqa: E402
from xwriter import model_text   # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
ELEMENTS_DIR = "Gfx/CandidateElements"
THUMBS_DIR = ELEMENTS_DIR + "/Thumbnails"
PALETTE_DIR = ELEMENTS_DIR + "/PaletteTextures"
# Every folder the generator owns: a check also reports files in them it did not write ("Gfx/logos"
# and "Sfx" are shared with the screens' generators, so only the files made here are checked there).
OWNED = [ELEMENTS_DIR, THUMBS_DIR, PALETTE_DIR, "Gfx/Scenes", "Data/Configs"]
OWNED_FILES = ["Data/English/CandidateElements.xml", "Data/English/CandidateMaterialPalettes.xml"]
# Files in those folders that another generator writes (tools/layouts/activist_art.py).
NOT_OWNED = {"Gfx/CandidateElements/PaletteTextures/ColorSelectEntryBlank.png"}


def build():
    """Everything the generator makes: {relative path: bytes or cairo surface}, and the stats."""
    out = {}
    stats = []
    models = catalogue.models()
    for file_name, (root, element) in sorted(models.items()):
        out[ELEMENTS_DIR + "/" + file_name] = model_text(root).encode("ascii")
        for frame in root.walk():
            if frame.mesh is not None:
                stats.append((file_name, len(frame.mesh.pos), len(frame.mesh.faces)))
    for name, root in sorted(scenes.all_scenes().items()):
        out["Gfx/Scenes/%s.x" % name] = model_text(root).encode("ascii")
        v = sum(len(f.mesh.pos) for f in root.walk() if f.mesh is not None)
        t = sum(len(f.mesh.faces) for f in root.walk() if f.mesh is not None)
        stats.append((name + ".x", v, t))
    for file_name, rgb in sorted(scenes.colour_textures().items()):
        out["Gfx/Scenes/" + file_name] = pictures.solid(rgb)
    for rel, surface in catalogue.pictures_for(models).items():
        out[THUMBS_DIR + "/" + rel] = surface
    for name in pictures.PATTERNS:
        out[PALETTE_DIR + "/%s.png" % name] = pictures.pattern(name)
    out["Data/English/CandidateElements.xml"] = catalogue.elements_xml().encode("iso-8859-1")
    out["Data/English/CandidateMaterialPalettes.xml"] = catalogue.palettes_xml().encode("iso-8859-1")
    for name, text in catalogue.configs().items():
        out["Data/Configs/%s.candidatecfgxml" % name] = text.encode("iso-8859-1")
    out["Gfx/logos/GameLogo.png"] = pictures.logo()
    out["Gfx/logos/US_Flag_50.png"] = pictures.flag()
    for name, data in sounds.all_sounds().items():
        out["Sfx/" + name] = data
    return out, stats, models


def write(out, base):
    for rel, value in sorted(out.items()):
        path = os.path.join(base, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(value, bytes):
            with open(path, "wb") as f:
                f.write(value)
        else:
            value.write_to_png(path)


def _pixels(path):
    s = cairo.ImageSurface.create_from_png(path)
    s.flush()
    return (s.get_width(), s.get_height(), s.get_format(), bytes(s.get_data()))


def check(out):
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        write(out, tmp)
        for rel in sorted(out):
            mine, committed = os.path.join(tmp, rel), os.path.join(CONTENT, rel)
            if not os.path.exists(committed):
                problems.append("missing: content/" + rel)
            elif rel.endswith(".png"):
                if _pixels(mine) != _pixels(committed):
                    problems.append("pixels differ: content/" + rel)
            else:
                with open(mine, "rb") as a, open(committed, "rb") as b:
                    if a.read() != b.read():
                        problems.append("bytes differ: content/" + rel)
    for folder in OWNED:
        full = os.path.join(CONTENT, folder)
        if os.path.isdir(full):
            for name in sorted(os.listdir(full)):
                rel = folder + "/" + name
                if os.path.isfile(os.path.join(full, name)) and rel not in out and rel not in NOT_OWNED:
                    problems.append("not generated: content/" + rel)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with content/ and change nothing")
    parser.add_argument("--sheets", metavar="DIR", help="also draw contact sheets into DIR")
    parser.add_argument("--stats", action="store_true", help="print vertex and triangle counts per model")
    args = parser.parse_args()
    started = time.monotonic()
    out, stats, models = build()
    if args.sheets:
        os.makedirs(args.sheets, exist_ok=True)
        catalogue.contact_sheets(out, models, args.sheets)
    if args.stats:
        for name, v, t in stats:
            print("%-36s %6d vertices %6d triangles" % (name, v, t))
    if args.check:
        problems = check(out) + parts.hair_fit_problems()
        for p in problems:
            print(p)
        if problems:
            print("make_candidate_art: %d problem(s); mend the generator, run it and commit its output" % len(problems))
            return 1
        print("make_candidate_art: %d files match (%.1f s)" % (len(out), time.monotonic() - started))
        return 0
    write(out, CONTENT)
    print("make_candidate_art: wrote %d files (%.1f s)" % (len(out), time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
