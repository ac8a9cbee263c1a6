#!/usr/bin/python3
"""Builds the layout packs (".kvpack") and plain layouts listed in layouts.txt.

Usage (from anywhere; run with Debian's own /usr/bin/python3, which sees python3-cairo):
    build_layouts.py build [SOURCE...]   rebuild every layout (or those of the given sources)
    build_layouts.py check               rebuild into a temporary folder and compare with the
                                         committed files: texts byte for byte, pictures pixel
                                         for pixel; exit status 1 on any difference
Packs are deterministic: members sorted by name, one fixed date, deflated at level 9.
"""
import io
import os
import re
import shutil
import sys
import tempfile
import zipfile

import cairo

sys.dont_write_bytecode = True      # the check runs from the source tree: leave it clean
import recipes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
MANIFEST = os.path.join(HERE, "layouts.txt")
FIXED_DATE = (2020, 1, 1, 0, 0, 0)
LAYOUT_MEMBER = "package.ini"


class LayoutError(Exception):
    pass


def read_manifest():
    """(source folder, kind, output path) of every line of layouts.txt."""
    entries = []
    with open(MANIFEST, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 3 or parts[1] not in ("pack", "loose"):
                raise LayoutError("layouts.txt:%d: expected 'source pack|loose output'" % number)
            entries.append((parts[0], parts[1], parts[2]))
    return entries


def read_pictures(source):
    """name -> (recipe, width, height, options) from the source's pictures.txt."""
    path = os.path.join(HERE, source, "pictures.txt")
    pictures = {}
    if not os.path.exists(path):
        return pictures
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            where = "%s/pictures.txt:%d" % (source, number)
            if len(parts) < 4:
                raise LayoutError("%s: expected 'name recipe width height [key=value...]'" % where)
            name, recipe, width, height = parts[:4]
            options = {}
            for item in parts[4:]:
                if "=" not in item:
                    raise LayoutError("%s: option %r is not key=value" % (where, item))
                key, value = item.split("=", 1)
                options[key] = value
            if name in pictures:
                raise LayoutError("%s: %s is drawn twice" % (where, name))
            if recipe not in recipes.RECIPES:
                raise LayoutError("%s: unknown recipe %r" % (where, recipe))
            pictures[name] = (recipe, int(width), int(height), options)
    return pictures


def image_names(layout_text):
    """Every IMAGEFILE value of a package.ini."""
    names = set()
    for line in layout_text.splitlines():
        if line.startswith("IMAGEFILE "):
            names.add(line[len("IMAGEFILE "):])
    return names


def stretch_problems(source, layout_text, pictures):
    """Stretched looks whose border widths leave the picture no middle. TILEENDX/TILEENDY are the
    right/bottom border's width; a place in the picture (width minus border) instead smears the
    border's inner column over the left of any control wider than the picture."""
    problems = []
    obj, image, tiles = "?", None, {}
    own_tiles, first_image, in_event = {}, None, False     # keys outside events: the object's own
    own_keys, normal_look = [], False   # the loader reads an object's own keys only without a normal look

    def judge(image, tiles):
        if image not in pictures:
            return
        sizes = {"X": pictures[image][1], "Y": pictures[image][2]}
        for axis, size in sizes.items():
            start, end = tiles.get("TILESTART" + axis, 0), tiles.get("TILEEND" + axis, 0)
            if (start or end) and start + end >= size:
                problems.append("%s: %s %s: TILESTART%s %d + TILEEND%s %d leave no middle of the %d-pixel "
                                "picture (TILEEND%s is the far border's width)"
                                % (source, obj, image, axis, start, axis, end, size, axis))

    for line in layout_text.splitlines():
        key, _, value = line.partition(" ")
        if key == "OBJID":
            obj = value
        elif key == "OBJECT":
            own_tiles, first_image, own_keys, normal_look = {}, None, [], False
        elif key == "!OBJECT":
            judge(first_image, own_tiles)
            if own_keys and normal_look:
                problems.append("%s: %s: %s outside its events are never read: the object has a normal "
                                "look (\"Mouse away\" or \"Default\"), so they belong in it"
                                % (source, obj, ", ".join(own_keys)))
        elif key == "EVENT":
            image, tiles, in_event = None, {}, True
            normal_look = normal_look or value in ("Mouse away", "Default")
        elif key in ("STRETCHX", "STRETCHY", "TILEX", "TILEY"):
            if not in_event:
                own_keys.append(key)
        elif key == "IMAGEFILE":
            image = value
            first_image = first_image or value
        elif key in ("TILESTARTX", "TILEENDX", "TILESTARTY", "TILEENDY"):
            if not in_event:
                own_keys.append(key)
            try:
                (tiles if in_event else own_tiles)[key] = int(value)
            except ValueError:
                problems.append("%s: %s: %s %r is not a number" % (source, obj, key, value))
        elif key == "!EVENT":
            judge(image, tiles)
            image, tiles, in_event = None, {}, False
    return problems


# The names the engine's geometry expressions know; any other name silently evaluates to
# garbage (a backdrop sized by it is never drawn and earlier screens show through).
GEOMETRY_NAMES = {"Object.Parent.Object." + side for side in ("Width", "Height", "Left", "Right", "Top", "Bottom")} \
    | {"Object." + side for side in ("Width", "Height", "Left", "Right", "Top", "Bottom")} \
    | {"System.ScreenWidth", "System.ScreenHeight"}
GEOMETRY_KEYS = {"Object.Width", "Object.Height", "Object.Left", "Object.Right", "Object.Top", "Object.Bottom",
                 "Object.Rotation"}


def expression_problems(source, layout_text):
    """Geometry expressions naming something the engine does not know."""
    problems = []
    obj, in_text = "?", False
    for line in layout_text.splitlines():
        key, _, value = line.partition(" ")
        if key == "TEXT":
            in_text = True
        elif key == "!TEXT":
            in_text = False
        elif in_text:
            continue
        elif key == "OBJID":
            obj = value
        elif key in GEOMETRY_KEYS or key.startswith("Object.Parent."):
            for name in re.findall(r"[A-Za-z_][A-Za-z_0-9.]*", value):
                if name not in GEOMETRY_NAMES:
                    problems.append("%s: %s: %s names %r, which no expression knows (the parent's size "
                                    "is Object.Parent.Object.Width / Height)" % (source, obj, key, name))
    return problems


# Text controls whose normal look the engine never draws (their text is all they show).
TEXT_TAGS = {"String", "StaticString", "FormattedText"}


def hidden_picture_problems(source, layout_text, pictures):
    """Text controls whose normal look ("Mouse away", else "Default") names a picture with no
    Frame under them: the engine draws only a text control's text, so such a picture is never seen
    unless a Frame lies under the control on the screen (places summed over parents; geometry
    expressions are not evaluated)."""
    objects, current, event = [], None, None
    for line in layout_text.splitlines():
        key, _, value = line.partition(" ")
        if key == "OBJECT":
            current, event = {"events": {}}, None
        elif key == "!OBJECT":
            if current is not None:
                objects.append(current)
            current = None
        elif current is None:
            continue
        elif key == "EVENT":
            event = current["events"].setdefault(value, {})
        elif key == "!EVENT":
            event = None
        elif event is not None:
            event.setdefault(key, value)
        else:
            current.setdefault(key, value)

    def number(obj, key):
        try:
            return int(obj.get(key, "0"))
        except ValueError:
            return 0

    def rect(obj, image):
        x, y, w, h = (number(obj, k) for k in ("X", "Y", "EXPANDEDW", "EXPANDEDH"))
        if (w <= 0 or h <= 0) and image in pictures:
            w, h = pictures[image][1], pictures[image][2]
        return x, y, max(w, 1), max(h, 1)

    def look(obj):
        events = obj["events"]
        return (events.get("Mouse away") or events.get("Default") or {}).get("IMAGEFILE")

    by_id = {o.get("OBJID"): o for o in objects}

    def screen_rect(obj, image):
        x, y, w, h = rect(obj, image)
        seen, parent = set(), by_id.get(obj.get("PARENTID"))
        while parent is not None and id(parent) not in seen:
            seen.add(id(parent))
            x, y = x + number(parent, "X"), y + number(parent, "Y")
            parent = by_id.get(parent.get("PARENTID"))
        return x, y, w, h

    frames = [(look(o), screen_rect(o, look(o))) for o in objects if o.get("TAG") == "Frame"]
    problems = []
    for o in objects:
        image = look(o)
        if o.get("TAG") not in TEXT_TAGS or not image:
            continue
        x, y, w, h = screen_rect(o, image)
        # A Frame drawing the picture, or one of about the control's size (its own field look),
        # overlapping it; a backdrop or panel much larger than the control does not count.
        if any(picture and (picture == image or (fw <= 2 * w + 16 and fh <= 2 * h + 16))
               and fx < x + w and x < fx + fw and fy < y + h and y < fy + fh
               for picture, (fx, fy, fw, fh) in frames):
            continue
        problems.append("%s: %s (%s) shows no %s: a text control draws only its text; put a Frame "
                        "with the picture under it" % (source, o.get("OBJID"), o.get("TAG"), image))
    return problems


def render(source):
    """{member name: bytes} of one layout source: its package.ini and its pictures (PNG)."""
    with open(os.path.join(HERE, source, LAYOUT_MEMBER), "rb") as f:
        layout = f.read()
    pictures = read_pictures(source)
    missing = sorted(n for n in image_names(layout.decode("utf-8")) if n not in pictures)
    if missing:
        raise LayoutError("%s: package.ini names pictures no recipe draws: %s" % (source, ", ".join(missing)))
    stretched = stretch_problems(source, layout.decode("utf-8"), pictures)
    if stretched:
        raise LayoutError("\n".join(stretched))
    unknown = expression_problems(source, layout.decode("utf-8"))
    if unknown:
        raise LayoutError("\n".join(unknown))
    # The engine's own sample fixtures keep such pictures on purpose: their tests show them unseen.
    hidden = hidden_picture_problems(source, layout.decode("utf-8"), pictures) \
        if source.startswith("screens/") else []
    if hidden:
        raise LayoutError("\n".join(hidden))
    members = {LAYOUT_MEMBER: layout}
    for name, (recipe, width, height, options) in pictures.items():
        out = io.BytesIO()
        recipes.draw(recipe, width, height, options).write_to_png(out)
        members[name] = out.getvalue()
    return members


def write_pack(path, members):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w") as z:
        for name in sorted(members):
            info = zipfile.ZipInfo(name, date_time=FIXED_DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            z.writestr(info, members[name], compresslevel=9)


def write_loose(path, members):
    """The layout as a plain file at path, its pictures beside it."""
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    for name, data in members.items():
        target = path if name == LAYOUT_MEMBER else os.path.join(folder, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)


def build(root, only=None):
    """Writes every layout of the manifest under root (the repository's top, or a copy)."""
    cache = {}
    for source, kind, output in read_manifest():
        if only and source not in only:
            continue
        if source not in cache:
            cache[source] = render(source)
        target = os.path.join(root, output)
        (write_pack if kind == "pack" else write_loose)(target, cache[source])
        yield source, kind, output


def read_built(root, kind, output, names):
    """{member name: bytes} as written at root; a missing file reads as None."""
    result = {}
    if kind == "pack":
        path = os.path.join(root, output)
        if not os.path.exists(path):
            return None
        with zipfile.ZipFile(path) as z:
            for info in z.infolist():
                result[info.filename] = z.read(info)
        result["(member order)"] = "\n".join(i.filename for i in zipfile.ZipFile(path).infolist()).encode()
        return result
    folder = os.path.dirname(os.path.join(root, output))
    for name in names:
        path = os.path.join(root, output) if name == LAYOUT_MEMBER else os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                result[name] = f.read()
    return result


def pixels(data):
    surface = cairo.ImageSurface.create_from_png(io.BytesIO(data))
    return surface.get_width(), surface.get_height(), surface.get_format(), bytes(surface.get_data())


def same(name, a, b):
    if a == b:
        return True
    if name.lower().endswith(".png") and a is not None and b is not None:
        return pixels(a) == pixels(b)
    return False


def check():
    """Rebuilds every layout in a temporary folder and compares; the list of differences."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="bx-layouts-") as scratch:
        for source, kind, output in list(build(scratch)):
            fresh = read_built(scratch, kind, output, None if kind == "pack" else render(source).keys())
            committed = read_built(TOP, kind, output, fresh.keys())
            if committed is None:
                problems.append("%s: missing (run build_layouts.py build)" % output)
                continue
            for name in sorted(set(fresh) | set(committed)):
                if not same(name, fresh.get(name), committed.get(name)):
                    problems.append("%s: %s differs from its sources" % (output, name))
    return problems


def main(argv):
    if len(argv) < 2 or argv[1] not in ("build", "check"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        if argv[1] == "build":
            for source, kind, output in build(TOP, set(argv[2:]) or None):
                print("%-5s %s <- %s" % (kind, output, source))
            return 0
        problems = check()
    except (LayoutError, OSError, zipfile.BadZipFile) as e:
        print("build_layouts: %s" % e, file=sys.stderr)
        return 1
    for p in problems:
        print("build_layouts: %s" % p, file=sys.stderr)
    if not problems:
        print("build_layouts: every layout matches its sources")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
