"""The program's own pictures, drawn with cairo: the splash frame under every screen
(`content/Gfx/SplashScreen.png`), the front end's navy panel at the default display size, so that
where no screen draws the player sees the screens' own ground.

Run with Debian's own interpreter (the one that sees python3-cairo):
    /usr/bin/python3 tools/shell-art/make_shell_art.py           # rewrite the files
    /usr/bin/python3 tools/shell-art/make_shell_art.py --check   # exit 1 when a file differs
"""
import os
import sys

import cairo

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "layouts"))
import recipes  # noqa: E402  (the screens' own looks)
sys.path.insert(0, os.path.join(ROOT, "tools", "map-art"))
from make_map_art import png_bytes, write_or_check  # noqa: E402  (the art scripts' shared writer)

GFX_FOLDER = os.path.join(ROOT, "content", "Gfx")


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
    return write_or_check(OUTPUTS, "--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
