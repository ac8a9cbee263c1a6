#!/usr/bin/python3
"""The map's ad and structure models (text ".x" files under content/Gfx/map_data/icons), the names
the shipped scenarios give: "AdPiece_Newspaper", "AdPiece_Radio" and "AdPiece_TV" (a newspaper
stand, a radio mast, a television set) and the three structure lines "HQ1" (headquarters), "HQ2"
(outreach) and "HQ3" (consulting) at sizes Small, Mid and Large (more floors and wings as they
grow). Simple boxes on the ground plane (y up, about 20 units across), a material each for the
walls, the party-coloured trim and the roof or screen. Everything is computed, so every run
writes the same text.

    /usr/bin/python3 tools/map-art/make_object_models.py [content folder]     # write
    /usr/bin/python3 tools/map-art/make_object_models.py --check [content]    # compare, change nothing
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "candidate-art"))
import geometry as g  # noqa: E402
from xwriter import Frame, model_text  # noqa: E402

COLOURS = {
    "OBJECT_WALL": (0.86, 0.84, 0.80, 1.0),
    "OBJECT_TRIM": (1.0, 1.0, 1.0, 1.0),      # tinted with the owner's party colour
    "OBJECT_DARK": (0.12, 0.12, 0.14, 1.0),
    "OBJECT_GLASS": (0.55, 0.75, 0.95, 1.0),
}


def mesh(pieces):
    m = g.Mesh()
    for (lo, hi), material in pieces:
        m.add(*g.box(lo, hi), material)
    return m


def newspaper():
    return [(((-5, 0, -3), (5, 9, 3)), "OBJECT_TRIM"),          # the stand
            (((-4, 9, -2.5), (4, 10, 2.5)), "OBJECT_WALL"),      # the papers on top
            (((-4.5, 2, -3.2), (4.5, 7, -3.0)), "OBJECT_GLASS")]  # the window


def radio():
    return [(((-4, 0, -4), (4, 1, 4)), "OBJECT_DARK"),           # the base
            (((-1, 1, -1), (1, 20, 1)), "OBJECT_TRIM"),          # the mast
            (((-3, 14, -0.3), (3, 15, 0.3)), "OBJECT_WALL"),     # the cross bars
            (((-2, 18, -0.3), (2, 19, 0.3)), "OBJECT_WALL")]


def television():
    return [(((-7, 0, -2), (7, 10, 2)), "OBJECT_TRIM"),          # the cabinet
            (((-6, 1.5, -2.2), (6, 8.5, -2.0)), "OBJECT_GLASS"),  # the screen
            (((-1, 10, -0.5), (1, 14, 0.5)), "OBJECT_DARK")]     # the antenna


def building(line, size):
    """Floors and wings by size (0 small, 1 mid, 2 large); each line its own footprint."""
    width = (8, 10, 12)[line - 1]
    floors = (1, 2, 3)[size]
    storey = 5
    top = floors * storey
    pieces = [(((-width / 2, 0, -5), (width / 2, top, 5)), "OBJECT_WALL"),
              (((-width / 2 - 0.5, top, -5.5), (width / 2 + 0.5, top + 1, 5.5)), "OBJECT_TRIM")]
    for f in range(floors):
        y = f * storey + 1.5
        pieces.append((((-width / 2 + 1, y, -5.2), (width / 2 - 1, y + 2.5, -5.0)), "OBJECT_GLASS"))
    if size >= 1:   # a wing on either side
        pieces.append((((-width / 2 - 5, 0, -3), (-width / 2, storey, 3)), "OBJECT_WALL"))
        pieces.append((((width / 2, 0, -3), (width / 2 + 5, storey, 3)), "OBJECT_WALL"))
    if size == 2:   # a flag mast in the party's colour
        pieces.append((((-0.3, top + 1, -0.3), (0.3, top + 8, 0.3)), "OBJECT_DARK"))
        pieces.append((((0.3, top + 5, -0.1), (4, top + 7.5, 0.1)), "OBJECT_TRIM"))
    return pieces


def models():
    out = {"AdPiece_Newspaper": newspaper(), "AdPiece_Radio": radio(), "AdPiece_TV": television()}
    for line in (1, 2, 3):
        for size, name in enumerate(("Small", "Mid", "Large")):
            out["HQ%d_Default_%s" % (line, name)] = building(line, size)
    return {name: model_text(Frame(name, mesh=mesh(pieces), material_colors=COLOURS))
            for name, pieces in out.items()}


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    content = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    folder = os.path.join(content, "Gfx", "map_data", "icons")
    wanted = {os.path.join(folder, name + ".x"): text for name, text in sorted(models().items())}
    if check:
        bad = [p for p, t in wanted.items() if not os.path.exists(p) or open(p).read() != t]
        for p in bad:
            print("differs or missing: %s" % os.path.relpath(p, content))
        return 1 if bad else 0
    os.makedirs(folder, exist_ok=True)
    for path, text in wanted.items():
        with open(path, "w") as f:
            f.write(text)
        print(os.path.relpath(path, content))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
