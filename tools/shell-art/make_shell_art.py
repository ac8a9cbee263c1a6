"""The program's own pictures, drawn with cairo: the splash frame under every screen
(`content/Gfx/SplashScreen.png`), the front end's navy panel at the default display size, so that
where no screen draws the player sees the screens' own ground.

Run with Debian's own interpreter (the one that sees python3-cairo):
    /usr/bin/python3 tools/shell-art/make_shell_art.py           # rewrite the files
    /usr/bin/python3 tools/shell-art/make_shell_art.py --check   # exit 1 when a file differs
"""
import io
import os
import sys

import cairo

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "layouts"))
import recipes  # noqa: E402  (the screens' own looks)

GFX_FOLDER = os.path.join(ROOT, "content", "Gfx")


def png_bytes(surface):
    out = io.BytesIO()
    surface.write_to_png(out)
    return out.getvalue()


def splash(width=1024, height=768):
    """The screens' panel without a title bar, fully opaque; the frame stretches it over the
    display."""
    s = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    recipes.panel(cairo.Context(s), width, height, {})
    return s


OUTPUTS = {
    os.path.join(GFX_FOLDER, "SplashScreen.png"): splash,
}


def main(argv):
    check = "--check" in argv
    differ = []
    for path, make in OUTPUTS.items():
        data = png_bytes(make())
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        if check:
            differ.append(os.path.relpath(path, ROOT))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for path in differ:
        print("differs:", path)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
