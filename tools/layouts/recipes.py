"""Picture recipes of the layout packs: small cairo drawings of the toolkit's looks.

Every recipe takes a cairo context, the picture's width and height, and the options of its line
in pictures.txt (all texts). Drawings use no text and no randomness, so a pack rebuilds to the
same pixels on every machine with the same cairo.
"""
import math

import cairo

# The campaign palette: navy panels, gold highlights, parchment fields.
NAVY = (0.11, 0.16, 0.32)
NAVY_LIGHT = (0.22, 0.31, 0.55)
NAVY_DARK = (0.05, 0.08, 0.18)
GOLD = (0.86, 0.69, 0.26)
GOLD_LIGHT = (0.98, 0.86, 0.48)
RED = (0.70, 0.13, 0.16)
PARCHMENT = (0.96, 0.93, 0.84)
GREY = (0.55, 0.55, 0.58)
WHITE = (1.0, 1.0, 1.0)

STATES = ("normal", "over", "down", "disabled")


def _face(state):
    """Top and bottom colours of a raised face in a visual state."""
    return {
        "normal": (NAVY_LIGHT, NAVY),
        "over": ((0.30, 0.42, 0.70), NAVY_LIGHT),
        "down": (NAVY_DARK, NAVY),
        "disabled": ((0.45, 0.46, 0.50), (0.35, 0.36, 0.40)),
    }[state]


def _rounded(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def _gradient(ctx, y0, y1, top, bottom):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *bottom)
    return g


def _triangle(ctx, cx, cy, size, direction):
    s = size / 2.0
    points = {
        "up": [(cx, cy - s), (cx + s, cy + s * 0.6), (cx - s, cy + s * 0.6)],
        "down": [(cx, cy + s), (cx + s, cy - s * 0.6), (cx - s, cy - s * 0.6)],
        "left": [(cx - s, cy), (cx + s * 0.6, cy - s), (cx + s * 0.6, cy + s)],
        "right": [(cx + s, cy), (cx - s * 0.6, cy - s), (cx - s * 0.6, cy + s)],
    }[direction]
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def panel(ctx, w, h, opts):
    """A screen or frame background: a navy gradient with a gold rule and a thin border."""
    ctx.set_source(_gradient(ctx, 0, h, NAVY, NAVY_DARK))
    ctx.paint()
    bar = int(opts.get("title", "0"))
    if bar:
        ctx.set_source(_gradient(ctx, 0, bar, NAVY_LIGHT, NAVY))
        ctx.rectangle(0, 0, w, bar)
        ctx.fill()
        ctx.set_source_rgb(*GOLD)
        ctx.rectangle(0, bar - 2, w, 2)
        ctx.fill()
    ctx.set_source_rgb(*GOLD)
    ctx.set_line_width(2)
    ctx.rectangle(1, 1, w - 2, h - 2)
    ctx.stroke()


def button(ctx, w, h, opts):
    """A push button in one state. style=stretched keeps a border band of `border` pixels that
    slicing leaves unstretched; style=tiled fills the middle with a pattern that repeats every
    `period` pixels, for the tiled looks."""
    state = opts.get("state", "normal")
    style = opts.get("style", "plain")
    border = int(opts.get("border", "6"))
    top, bottom = _face(state)
    _rounded(ctx, 0.5, 0.5, w - 1, h - 1, min(border, 8))
    ctx.set_source(_gradient(ctx, 0, h, top, bottom))
    ctx.fill_preserve()
    ctx.set_source_rgb(*(GOLD if state != "disabled" else GREY))
    ctx.set_line_width(1)
    ctx.stroke()
    if style in ("stretched", "tiled"):
        ctx.set_source_rgba(*(GOLD_LIGHT if state == "over" else GOLD), 0.8)
        ctx.set_line_width(2)
        ctx.rectangle(border - 1, border - 1, w - 2 * border + 2, h - 2 * border + 2)
        ctx.stroke()
    if style == "tiled":
        period = int(opts.get("period", "8"))
        ctx.save()
        ctx.rectangle(border, border, w - 2 * border, h - 2 * border)
        ctx.clip()
        ctx.set_source_rgba(*WHITE, 0.18)
        for x in range(border, w - border, period):
            ctx.rectangle(x, border, period / 2.0, h - 2 * border)
        ctx.fill()
        ctx.restore()
    if state == "down":
        ctx.set_source_rgba(0, 0, 0, 0.25)
        ctx.rectangle(2, 2, w - 4, 3)
        ctx.fill()


def checkbox(ctx, w, h, opts):
    """A check box: state normal/over/down/disabled, checked=1 draws the mark; box=left puts the
    box at the picture's left end (the rest is room for the caption beside it)."""
    state = opts.get("state", "normal")
    s = min(w, h)
    x0, y0 = (w - s) / 2.0, (h - s) / 2.0
    if opts.get("box") == "left":
        x0 = 0.0
    _rounded(ctx, x0 + 1, y0 + 1, s - 2, s - 2, 3)
    ctx.set_source_rgb(*(PARCHMENT if state != "disabled" else (0.8, 0.8, 0.8)))
    ctx.fill_preserve()
    ctx.set_source_rgb(*(GOLD_LIGHT if state == "over" else NAVY))
    ctx.set_line_width(2)
    ctx.stroke()
    if opts.get("checked", "0") == "1":
        ctx.set_source_rgb(*(RED if state != "disabled" else GREY))
        ctx.set_line_width(max(2.0, s / 7.0))
        ctx.move_to(x0 + s * 0.22, y0 + s * 0.52)
        ctx.line_to(x0 + s * 0.42, y0 + s * 0.74)
        ctx.line_to(x0 + s * 0.80, y0 + s * 0.26)
        ctx.stroke()


def slider_track(ctx, w, h, opts):
    """The groove a slider's thumb runs in (horizontal when wider than high)."""
    horizontal = w >= h
    t = (h if horizontal else w) / 3.0
    if horizontal:
        _rounded(ctx, 1, (h - t) / 2.0, w - 2, t, t / 2.0)
    else:
        _rounded(ctx, (w - t) / 2.0, 1, t, h - 2, t / 2.0)
    ctx.set_source_rgb(*NAVY_DARK)
    ctx.fill_preserve()
    ctx.set_source_rgb(*GREY)
    ctx.set_line_width(1)
    ctx.stroke()
    if opts.get("zero") == "middle":
        # A bar that fills from its middle marks the middle, where a signed value is 0.
        ctx.set_source_rgb(*NAVY_DARK)
        if horizontal:
            ctx.rectangle(w / 2.0 - 1, 0, 2, h)
        else:
            ctx.rectangle(0, h / 2.0 - 1, w, 2)
        ctx.fill()


def slider_fill(ctx, w, h, opts):
    """The filled part of a slider or status bar."""
    colour = GOLD if opts.get("colour", "gold") == "gold" else RED
    _rounded(ctx, 0.5, 0.5, w - 1, h - 1, min(w, h) / 3.0)
    ctx.set_source(_gradient(ctx, 0, h, GOLD_LIGHT if colour == GOLD else (0.9, 0.3, 0.3), colour))
    ctx.fill()


def slider_thumb(ctx, w, h, opts):
    """A slider's thumb (the Tab object of a slider or scroll bar)."""
    state = opts.get("state", "normal")
    top, bottom = _face(state)
    _rounded(ctx, 1, 1, w - 2, h - 2, min(w, h) / 3.0)
    ctx.set_source(_gradient(ctx, 0, h, top, bottom))
    ctx.fill_preserve()
    ctx.set_source_rgb(*(GOLD_LIGHT if state == "over" else GOLD))
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.set_source_rgba(*GOLD, 0.7)
    ctx.set_line_width(1)
    for k in (-1, 0, 1):
        if w >= h:
            ctx.move_to(w / 2.0 + 3 * k + 0.5, h * 0.3)
            ctx.line_to(w / 2.0 + 3 * k + 0.5, h * 0.7)
        else:
            ctx.move_to(w * 0.3, h / 2.0 + 3 * k + 0.5)
            ctx.line_to(w * 0.7, h / 2.0 + 3 * k + 0.5)
    ctx.stroke()


def arrow(ctx, w, h, opts):
    """An arrow button (scroll bars, spinners, combo boxes, image selectors)."""
    state = opts.get("state", "normal")
    button(ctx, w, h, {"state": state, "border": "3"})
    ctx.set_source_rgb(*(GOLD_LIGHT if state != "disabled" else GREY))
    _triangle(ctx, w / 2.0, h / 2.0, min(w, h) * 0.5, opts.get("dir", "up"))
    ctx.fill()


def entry(ctx, w, h, opts):
    """An entry field: a parchment field sunk into its frame."""
    state = opts.get("state", "normal")
    ctx.set_source_rgb(*(PARCHMENT if state != "disabled" else (0.82, 0.82, 0.80)))
    ctx.rectangle(0, 0, w, h)
    ctx.fill()
    ctx.set_line_width(1)
    ctx.set_source_rgb(*NAVY_DARK)
    ctx.move_to(0.5, h - 0.5)
    ctx.line_to(0.5, 0.5)
    ctx.line_to(w - 0.5, 0.5)
    ctx.stroke()
    ctx.set_source_rgb(*(GOLD_LIGHT if state == "over" else GOLD))
    ctx.move_to(w - 0.5, 0.5)
    ctx.line_to(w - 0.5, h - 0.5)
    ctx.line_to(0.5, h - 0.5)
    ctx.stroke()


def list_box(ctx, w, h, opts):
    """The body of a list: a parchment sheet with faint rules every `rule` pixels."""
    entry(ctx, w, h, {})
    rule = int(opts.get("rule", "0"))
    if rule:
        ctx.set_source_rgba(*NAVY, 0.12)
        for y in range(rule, h, rule):
            ctx.rectangle(2, y, w - 4, 1)
        ctx.fill()


def list_highlight(ctx, w, h, opts):
    """A list entry's look: state over or down (selected) is a translucent bar."""
    state = opts.get("state", "over")
    alpha = {"normal": 0.0, "over": 0.25, "down": 0.55, "disabled": 0.1}[state]
    _rounded(ctx, 0.5, 0.5, w - 1, h - 1, 3)
    ctx.set_source_rgba(*GOLD, alpha)
    ctx.fill_preserve()
    ctx.set_source_rgba(*GOLD, min(1.0, alpha * 2))
    ctx.set_line_width(1)
    ctx.stroke()


def dial(ctx, w, h, opts):
    """A dial face with twelve ticks and a gold rim."""
    cx, cy, r = w / 2.0, h / 2.0, min(w, h) / 2.0 - 2
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    g = cairo.RadialGradient(cx - r / 3, cy - r / 3, r / 8, cx, cy, r)
    g.add_color_stop_rgb(0, *NAVY_LIGHT)
    g.add_color_stop_rgb(1, *NAVY_DARK)
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.set_source_rgb(*GOLD)
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.set_line_width(2)
    for k in range(12):
        a = k * math.pi / 6
        inner = r * (0.72 if k % 3 == 0 else 0.82)
        ctx.move_to(cx + inner * math.cos(a), cy + inner * math.sin(a))
        ctx.line_to(cx + r * 0.92 * math.cos(a), cy + r * 0.92 * math.sin(a))
    ctx.stroke()


def needle(ctx, w, h, opts):
    """A dial's needle, pointing right from the picture's left middle."""
    ctx.set_source_rgb(*RED)
    ctx.move_to(0, h / 2.0 - h / 4.0)
    ctx.line_to(w, h / 2.0)
    ctx.line_to(0, h / 2.0 + h / 4.0)
    ctx.close_path()
    ctx.fill()


def picture(ctx, w, h, opts):
    """A landscape for picture boxes and slide shows; `scene` (0, 1, 2, ...) moves the sun and
    changes the sky, so the pictures of one box differ."""
    scene = int(opts.get("scene", "0"))
    skies = [((0.45, 0.65, 0.90), (0.85, 0.92, 0.98)), ((0.95, 0.55, 0.30), (0.98, 0.85, 0.55)),
             ((0.10, 0.12, 0.30), (0.30, 0.25, 0.50)), ((0.60, 0.75, 0.80), (0.90, 0.90, 0.85))]
    top, bottom = skies[scene % len(skies)]
    ctx.set_source(_gradient(ctx, 0, h, top, bottom))
    ctx.paint()
    sx = w * (0.2 + 0.2 * (scene % 4))
    ctx.arc(sx, h * 0.3, min(w, h) * 0.1, 0, 2 * math.pi)
    ctx.set_source_rgb(*(GOLD_LIGHT if scene % 4 != 2 else WHITE))
    ctx.fill()
    for k, (shade, height) in enumerate(((0.35, 0.55), (0.25, 0.7))):
        ctx.move_to(0, h)
        steps = 8
        for i in range(steps + 1):
            x = w * i / steps
            y = h * height + math.sin(i * 1.3 + scene + k) * h * 0.06
            ctx.line_to(x, y)
        ctx.line_to(w, h)
        ctx.close_path()
        ctx.set_source_rgb(0.15 + shade * 0.3, 0.35 + shade * 0.5, 0.18 + shade * 0.2)
        ctx.fill()


def strip(ctx, w, h, opts):
    """An image strip of `frames` equal frames side by side, each a star of a growing size."""
    frames = int(opts.get("frames", "4"))
    fw = w / float(frames)
    for f in range(frames):
        cx, cy = fw * f + fw / 2.0, h / 2.0
        r = min(fw, h) * (0.2 + 0.25 * f / max(1, frames - 1))
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            rr = r if i % 2 == 0 else r * 0.45
            (ctx.move_to if i == 0 else ctx.line_to)(cx + rr * math.cos(a), cy + rr * math.sin(a))
        ctx.close_path()
        ctx.set_source_rgb(*(GOLD if f % 2 == 0 else RED))
        ctx.fill()


def frame(ctx, w, h, opts):
    """A picture frame: a gold border around a transparent middle."""
    t = int(opts.get("border", "4"))
    ctx.set_source_rgb(*GOLD)
    ctx.rectangle(0, 0, w, h)
    ctx.rectangle(t, t, w - 2 * t, h - 2 * t)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.fill()


def pie(ctx, w, h, opts):
    """A pie of two parties' shares (percent of the first in `share`)."""
    share = int(opts.get("share", "55")) / 100.0
    cx, cy, r = w / 2.0, h / 2.0, min(w, h) / 2.0 - 1
    for start, end, colour in ((0, share, NAVY_LIGHT), (share, 1.0, RED)):
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, r, -math.pi / 2 + 2 * math.pi * start, -math.pi / 2 + 2 * math.pi * end)
        ctx.close_path()
        ctx.set_source_rgb(*colour)
        ctx.fill()


RECIPES = {
    "panel": panel, "button": button, "checkbox": checkbox, "slider_track": slider_track,
    "slider_fill": slider_fill, "slider_thumb": slider_thumb, "arrow": arrow, "entry": entry,
    "list_box": list_box, "list_highlight": list_highlight, "dial": dial, "needle": needle,
    "picture": picture, "strip": strip, "frame": frame, "pie": pie,
}


# --- Front-end screens: box icons, banners and the versus graphic. ---

def box_icon(ctx, w, h, opts):
    """A message box icon: `kind` info (gold disc, a bar and dot), question (navy disc, a hook and
    dot) or warning (red triangle, a bar and dot); the marks are drawn shapes, not letters."""
    kind = opts.get("kind", "info")
    cx, cy, r = w / 2.0, h / 2.0, min(w, h) / 2.0 - 2
    if kind == "warning":
        ctx.move_to(cx, cy - r)
        ctx.line_to(cx + r, cy + r * 0.85)
        ctx.line_to(cx - r, cy + r * 0.85)
        ctx.close_path()
        ctx.set_source_rgb(*RED)
    else:
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source_rgb(*(GOLD if kind == "info" else NAVY_LIGHT))
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgb(*WHITE)
    ctx.stroke()
    ctx.set_source_rgb(*WHITE)
    if kind == "question":
        ctx.set_line_width(r * 0.22)
        ctx.arc(cx, cy - r * 0.25, r * 0.32, math.pi, math.pi * 2.4)
        ctx.line_to(cx, cy + r * 0.25)
        ctx.stroke()
        ctx.arc(cx, cy + r * 0.55, r * 0.12, 0, 2 * math.pi)
        ctx.fill()
    else:
        top = cy - r * (0.55 if kind == "info" else 0.35)
        ctx.rectangle(cx - r * 0.1, top, r * 0.2, r * 0.6)
        ctx.fill()
        ctx.arc(cx, top + r * 0.9, r * 0.12, 0, 2 * math.pi)
        ctx.fill()


def banner(ctx, w, h, opts):
    """A pennant banner for a candidate's name: light `side` left or right, pointed at the far end;
    white so that the name's tint alone tells the party."""
    side = opts.get("side", "left")
    tip = h * 0.5
    points = [(0, 0), (w, 0), (w - tip, h / 2.0), (w, h), (0, h)]
    if side == "right":
        points = [(w - x, y) for x, y in points]
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    ctx.close_path()
    ctx.set_source(_gradient(ctx, 0, h, (0.97, 0.97, 0.97), (0.80, 0.80, 0.84)))
    ctx.fill_preserve()
    ctx.set_line_width(3)
    ctx.set_source_rgb(*GOLD)
    ctx.stroke()


def versus(ctx, w, h, opts):
    """The versus graphic: a gold star burst with two crossed navy bars."""
    cx, cy, r = w / 2.0, h / 2.0, min(w, h) / 2.0 - 1
    for i in range(24):
        a = i * math.pi / 12
        rr = r if i % 2 == 0 else r * 0.7
        (ctx.move_to if i == 0 else ctx.line_to)(cx + rr * math.cos(a), cy + rr * math.sin(a))
    ctx.close_path()
    ctx.set_source_rgb(*GOLD)
    ctx.fill()
    ctx.set_line_width(r * 0.18)
    ctx.set_source_rgb(*NAVY)
    for sign in (-1, 1):
        ctx.move_to(cx - r * 0.45, cy - sign * r * 0.45)
        ctx.line_to(cx + r * 0.45, cy + sign * r * 0.45)
        ctx.stroke()


RECIPES.update({"box_icon": box_icon, "banner": banner, "versus": versus})


def star(ctx, w, h, opts):
    """A five-pointed star: gold when lit (lit=1), otherwise a grey outline."""
    cx, cy, r = w / 2.0, h / 2.0 + h * 0.04, min(w, h) / 2.0 - 1.5
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.42
        (ctx.move_to if i == 0 else ctx.line_to)(cx + rr * math.cos(a), cy + rr * math.sin(a))
    ctx.close_path()
    if opts.get("lit", "0") == "1":
        ctx.set_source_rgb(*GOLD_LIGHT)
        ctx.fill_preserve()
        ctx.set_source_rgb(*GOLD)
    else:
        ctx.set_source_rgba(0.2, 0.2, 0.25, 0.6)
        ctx.fill_preserve()
        ctx.set_source_rgb(*GREY)
    ctx.set_line_width(1.5)
    ctx.stroke()


def tint_frame(ctx, w, h, opts):
    """A white picture frame (the control's tint gives it its colour) around a clear middle."""
    t = int(opts.get("border", "4"))
    ctx.set_source_rgb(*WHITE)
    ctx.rectangle(0, 0, w, h)
    ctx.rectangle(t, t, w - 2 * t, h - 2 * t)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.fill()


RECIPES.update({"star": star, "tint_frame": tint_frame})


# --- In-game balloons and swatches. ---

def balloon(ctx, w, h, opts):
    """A speech balloon: a parchment bubble with a tail at the bottom `tail` (left or right)."""
    tail = opts.get("tail", "left")
    body = h - 12
    _rounded(ctx, 1, 1, w - 2, body - 2, 12)
    x = 28 if tail == "left" else w - 28
    step = 14 if tail == "left" else -14
    ctx.move_to(x, body - 2)
    ctx.line_to(x - step / 2.0, h - 1)
    ctx.line_to(x + step, body - 2)
    ctx.close_path()
    ctx.set_source(_gradient(ctx, 0, h, WHITE, PARCHMENT))
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgb(*NAVY)
    ctx.stroke()


def swatch(ctx, w, h, opts):
    """A plain white square with a soft edge: the row's tint gives it its colour."""
    _rounded(ctx, 0, 0, w, h, 3)
    ctx.set_source_rgb(*WHITE)
    ctx.fill()


RECIPES.update({"balloon": balloon, "swatch": swatch})


def tint_disc(ctx, w, h, opts):
    """A white disc with a faint darker rim (the control's tint gives it its colour)."""
    r = min(w, h) / 2.0
    ctx.arc(w / 2.0, h / 2.0, r - 0.5, 0, 2 * math.pi)
    ctx.set_source_rgb(*WHITE)
    ctx.fill_preserve()
    ctx.set_line_width(max(1.0, r / 8.0))
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.stroke()


def tint_bar(ctx, w, h, opts):
    """A white bar with rounded ends (ladder lines and name plates, tinted by the control)."""
    _rounded(ctx, 0, 0, w, h, min(w, h) / 2.0)
    ctx.set_source_rgb(*WHITE)
    ctx.fill()


RECIPES.update({"tint_disc": tint_disc, "tint_bar": tint_bar})
def medium(ctx, w, h, opts):
    """An ad medium for the ad dialog: kind=newspaper (a folded paper with columns), radio (a set
    with a dial and an aerial) or television (a screen on legs)."""
    kind = opts.get("kind", "newspaper")
    _rounded(ctx, 1, 1, w - 2, h - 2, 6)
    ctx.set_source(_gradient(ctx, 0, h, NAVY_LIGHT, NAVY_DARK))
    ctx.fill()
    ctx.set_line_width(2)
    if kind == "newspaper":
        ctx.rectangle(w * 0.2, h * 0.18, w * 0.6, h * 0.66)
        ctx.set_source_rgb(*PARCHMENT)
        ctx.fill()
        ctx.set_source_rgb(*NAVY_DARK)
        ctx.rectangle(w * 0.26, h * 0.24, w * 0.48, h * 0.1)
        ctx.fill()
        for i in range(5):
            y = h * (0.42 + 0.08 * i)
            ctx.move_to(w * 0.26, y)
            ctx.line_to(w * 0.47, y)
            ctx.move_to(w * 0.53, y)
            ctx.line_to(w * 0.74, y)
        ctx.set_line_width(1.5)
        ctx.stroke()
    elif kind == "radio":
        ctx.move_to(w * 0.3, h * 0.36)
        ctx.line_to(w * 0.72, h * 0.12)
        ctx.set_source_rgb(*GOLD)
        ctx.stroke()
        _rounded(ctx, w * 0.16, h * 0.36, w * 0.68, h * 0.46, 6)
        ctx.set_source_rgb(*RED)
        ctx.fill()
        ctx.arc(w * 0.36, h * 0.59, min(w, h) * 0.13, 0, 6.2832)
        ctx.set_source_rgb(*PARCHMENT)
        ctx.fill()
        for i in range(3):
            y = h * (0.5 + 0.08 * i)
            ctx.move_to(w * 0.56, y)
            ctx.line_to(w * 0.76, y)
        ctx.set_source_rgb(*GOLD_LIGHT)
        ctx.stroke()
    else:
        for x0, x1 in ((0.36, 0.28), (0.64, 0.72)):
            ctx.move_to(w * x0, h * 0.74)
            ctx.line_to(w * x1, h * 0.88)
        ctx.set_source_rgb(*GOLD)
        ctx.stroke()
        _rounded(ctx, w * 0.14, h * 0.16, w * 0.72, h * 0.58, 6)
        ctx.set_source_rgb(*GOLD)
        ctx.fill()
        _rounded(ctx, w * 0.2, h * 0.22, w * 0.6, h * 0.46, 4)
        ctx.set_source(_gradient(ctx, h * 0.22, h * 0.68, (0.55, 0.8, 0.95), (0.2, 0.45, 0.75)))
        ctx.fill()


RECIPES.update({"medium": medium})


def draw(recipe, width, height, opts):
    """The picture as a cairo ARGB32 surface."""
    if recipe not in RECIPES:
        raise ValueError("unknown recipe %r (known: %s)" % (recipe, ", ".join(sorted(RECIPES))))
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_GRAY)
    RECIPES[recipe](ctx, width, height, opts)
    surface.flush()
    return surface


# --- The colour picker. ---

def veil(ctx, w, h, opts):
    """A half-clear grey sheet laid over controls that are out of use."""
    _rounded(ctx, 0, 0, w, h, 4)
    ctx.set_source_rgba(0.35, 0.37, 0.42, 0.72)
    ctx.fill()


RECIPES.update({"veil": veil})


# --- The main screen's map-view buttons. ---

def view_button(ctx, w, h, opts):
    """A stretched button in one state with a small white sign of its map view (glyph=polls,
    awareness, votes, wealth or strategy), drawn from shapes so that it is the same everywhere."""
    button(ctx, w, h, dict(opts, style="stretched"))
    state = opts.get("state", "normal")
    glyph = opts.get("glyph", "polls")
    cx, cy = w / 2.0, h / 2.0
    ctx.save()
    ctx.set_source_rgba(*(WHITE if state != "disabled" else GREY), 1.0)
    ctx.set_line_width(1.5)
    if glyph == "polls":              # three bars of a poll
        for i, bar in enumerate((6, 10, 4)):
            ctx.rectangle(cx - 7 + i * 5, cy + 5 - bar, 4, bar)
        ctx.fill()
    elif glyph == "awareness":        # an eye
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(8, 4.5)
        ctx.arc(0, 0, 1, 0, 6.283185307179586)
        ctx.restore()
        ctx.stroke()
        ctx.arc(cx, cy, 2.2, 0, 6.283185307179586)
        ctx.fill()
    elif glyph == "votes":            # a ballot box with a slip going in
        ctx.rectangle(cx - 6.5, cy - 1.5, 13, 7)
        ctx.stroke()
        ctx.rectangle(cx - 2.5, cy - 6, 5, 5)
        ctx.fill()
    elif glyph == "wealth":           # a stack of coins
        for i in range(3):
            ctx.save()
            ctx.translate(cx, cy + 4 - i * 3.5)
            ctx.scale(6, 2)
            ctx.arc(0, 0, 1, 0, 6.283185307179586)
            ctx.restore()
            ctx.fill()
    else:                             # strategy: a flag on its pole
        ctx.move_to(cx - 5, cy + 6)
        ctx.line_to(cx - 5, cy - 6)
        ctx.stroke()
        ctx.move_to(cx - 4.5, cy - 6)
        ctx.line_to(cx + 6, cy - 3.5)
        ctx.line_to(cx - 4.5, cy - 1)
        ctx.close_path()
        ctx.fill()
    ctx.restore()


RECIPES.update({"view_button": view_button})


# --- Close buttons. ---

def close_button(ctx, w, h, opts):
    """A small button in one state with a light cross, the sign of closing its panel."""
    button(ctx, w, h, opts)
    state = opts.get("state", "normal")
    ctx.save()
    ctx.set_source_rgb(*(WHITE if state != "disabled" else GREY))
    ctx.set_line_width(max(2.0, min(w, h) / 8.0))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    inset = min(w, h) * 0.3
    ctx.move_to(inset, inset)
    ctx.line_to(w - inset, h - inset)
    ctx.move_to(w - inset, inset)
    ctx.line_to(inset, h - inset)
    ctx.stroke()
    ctx.restore()


RECIPES.update({"close_button": close_button})
