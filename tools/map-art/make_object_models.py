#!/usr/bin/python3
"""The map's ad and structure models (text ".x" files under content/Gfx/map_data/icons), the names
the shipped scenarios give: "AdPiece_Newspaper", "AdPiece_Radio" and "AdPiece_TV" (a newspaper
stand, a radio mast, a television set), the interview's microphone "InterviewIcon", the three
structure lines "HQ1" (headquarters), "HQ2" (outreach) and "HQ3" (consulting) at sizes Small, Mid
and Large (more floors and wings as they grow), and the vehicles a candidate travels in,
"CampaignJet" and "CampaignBus". Simple boxes on the ground plane (y up, about 20 units across): a
body and a trim the game tints in the owner's party colour. A vehicle points its nose along -z and
carries three empty child frames the move reads: "Candidate" (where the candidate rides) and
"Emitter1", "Emitter2" (where its two exhaust trails leave it). Everything is computed, so every
run writes the same text.

    /usr/bin/python3 tools/map-art/make_object_models.py [content folder]     # write
    /usr/bin/python3 tools/map-art/make_object_models.py --check [content]    # compare, change nothing
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "candidate-art"))
import geometry as g  # noqa: E402
from xwriter import Frame, model_text, translation  # noqa: E402

# The game object's slots by the names the game registers: the body (slot 0) and the trim in the
# owner's party colour (slot 1). The file's own colours are what other viewers show.
WALL, TRIM, DARK, GLASS = "DEFAULT", "PARTY_COLOR", "DEFAULT", "DEFAULT"
COLOURS = {
    WALL: (0.86, 0.84, 0.80, 1.0),
    TRIM: (1.0, 1.0, 1.0, 1.0),
}


def mesh(pieces):
    m = g.Mesh()
    for (lo, hi), material in pieces:
        m.add(*g.box(lo, hi), material)
    return m


def newspaper():
    return [(((-5, 0, -3), (5, 9, 3)), TRIM),          # the stand
            (((-4, 9, -2.5), (4, 10, 2.5)), WALL),      # the papers on top
            (((-4.5, 2, -3.2), (4.5, 7, -3.0)), GLASS)]  # the window


def radio():
    return [(((-4, 0, -4), (4, 1, 4)), DARK),           # the base
            (((-1, 1, -1), (1, 20, 1)), TRIM),          # the mast
            (((-3, 14, -0.3), (3, 15, 0.3)), WALL),     # the cross bars
            (((-2, 18, -0.3), (2, 19, 0.3)), WALL)]


def television():
    return [(((-7, 0, -2), (7, 10, 2)), TRIM),          # the cabinet
            (((-6, 1.5, -2.2), (6, 8.5, -2.0)), GLASS),  # the screen
            (((-1, 10, -0.5), (1, 14, 0.5)), DARK)]     # the antenna


def interview():
    """A microphone on a stand: the map's mark of a television interview."""
    return [(((-3, 0, -3), (3, 1, 3)), DARK),                      # the foot
            (((-0.5, 1, -0.5), (0.5, 12, 0.5)), TRIM),             # the stand
            (((-1.5, 12, -1.5), (1.5, 16, 1.5)), TRIM),            # the microphone head
            (((-1.7, 13, -1.7), (1.7, 14, 1.7)), DARK)]


def building(line, size):
    """Floors and wings by size (0 small, 1 mid, 2 large); each line its own footprint."""
    width = (8, 10, 12)[line - 1]
    floors = (1, 2, 3)[size]
    storey = 5
    top = floors * storey
    pieces = [(((-width / 2, 0, -5), (width / 2, top, 5)), WALL),
              (((-width / 2 - 0.5, top, -5.5), (width / 2 + 0.5, top + 1, 5.5)), TRIM)]
    for f in range(floors):
        y = f * storey + 1.5
        pieces.append((((-width / 2 + 1, y, -5.2), (width / 2 - 1, y + 2.5, -5.0)), GLASS))
    if size >= 1:   # a wing on either side
        pieces.append((((-width / 2 - 5, 0, -3), (-width / 2, storey, 3)), WALL))
        pieces.append((((width / 2, 0, -3), (width / 2 + 5, storey, 3)), WALL))
    if size == 2:   # a flag mast in the party's colour
        pieces.append((((-0.3, top + 1, -0.3), (0.3, top + 8, 0.3)), DARK))
        pieces.append((((0.3, top + 5, -0.1), (4, top + 7.5, 0.1)), TRIM))
    return pieces


def jet():
    """A small jet: fuselage, wings and a tail fin, two engines under the wings' trailing edge."""
    pieces = [(((-1.5, 2, -10), (1.5, 5, 8)), WALL),       # the fuselage, nose at -z
              (((-1.2, 2.5, -11), (1.2, 4.5, -10)), DARK),  # the nose cone
              (((-9, 3, -1), (9, 3.6, 4)), TRIM),           # the wings
              (((-0.3, 5, 5), (0.3, 9, 8)), TRIM),          # the tail fin
              (((-4, 4.8, 6), (4, 5.3, 8)), WALL)]          # the tail planes
    for x in (-5, 5):                                        # the engines
        pieces.append((((x - 1, 1, 0), (x + 1, 3, 5)), DARK))
    frames = {"Candidate": (0, 5, -4), "Emitter1": (-5, 2, 5), "Emitter2": (5, 2, 5)}
    return pieces, frames


def bus():
    """A coach: a long body with a window band, wheels, exhaust pipes at the back."""
    pieces = [(((-4, 1.5, -11), (4, 9, 11)), WALL),         # the body, front at -z
              (((-4.2, 5, -10), (4.2, 7.5, 10)), GLASS),    # the windows
              (((-4.2, 2.5, -11.2), (4.2, 4, 11.2)), TRIM),  # the party-colour stripe
              (((-3.5, 5, -11.3), (3.5, 8, -11.1)), GLASS)]  # the windscreen
    for z in (-7, 7):                                        # the wheels
        for x in (-4.3, 3.3):
            pieces.append((((x, 0, z - 1.5), (x + 1, 3, z + 1.5)), DARK))
    frames = {"Candidate": (0, 9, -6), "Emitter1": (-2.5, 1, 11), "Emitter2": (2.5, 1, 11)}
    return pieces, frames


def vehicle_text(name, pieces, frames):
    root = Frame(name, mesh=mesh(pieces), material_colors=COLOURS)
    for frame, at in frames.items():
        root.add(Frame(frame, matrix=translation(*at)))
    return model_text(root)


def models():
    out = {"AdPiece_Newspaper": newspaper(), "AdPiece_Radio": radio(), "AdPiece_TV": television(),
           "InterviewIcon": interview()}
    for line in (1, 2, 3):
        for size, name in enumerate(("Small", "Mid", "Large")):
            out["HQ%d_Default_%s" % (line, name)] = building(line, size)
    texts = {name: model_text(Frame(name, mesh=mesh(pieces), material_colors=COLOURS))
             for name, pieces in out.items()}
    for name, make in (("CampaignJet", jet), ("CampaignBus", bus)):
        texts[name] = vehicle_text(name, *make())
    return texts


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
