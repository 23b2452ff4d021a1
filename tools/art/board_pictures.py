#!/usr/bin/env python3
"""Writes the chopping-board pictures of the slicing screens and their layouts.

    python3 tools/art/board_pictures.py

Each ingredient that is cut in slices is drawn once, whole, here; the script cuts that drawing
into its slices (one SVG per slice, cropped to the slice, the cut edges outlined) and writes the
layouts "tinker _cut1.json" and "tinker _cut2.json" with every slice placed where it belongs, so
the slices always fit together. It also writes the board wall, the plate and "tinker _cut3.json".
The output is committed; run this after changing a drawing.
"""

import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
ART = os.path.join(ROOT, "art", "picTinker", "cut")
LAYOUTS = os.path.join(ROOT, "layouts", "tinkerkitchen")

OUTLINE = "#4A2C1D"
LINE = 8  # px: a whole ingredient on the board (the shelf drawing's 2.5 %, 1.45 times)
HIGHLIGHT = '<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="#FFFFFF" opacity=".35" transform="rotate({r} {cx} {cy})"/>'


def shaded(body, base, light, dx=-10, dy=-9):
    """The flat fill with its shade: the base colour, and the light one shifted toward the top
    left inside the body, so the bottom right keeps the darker rim."""
    return (f'<use href="#body" fill="{base}"/>'
            f'<g clip-path="url(#bodyclip)"><use href="#body" fill="{light}" transform="translate({dx} {dy})"/>'
            f'{body}</g>')


# Each ingredient: canvas (w, h) in px, the silhouette path (the outline of the whole), what is
# drawn inside it (clipped to it), what is drawn outside it (stems, caps, leaves: clipped to the
# slice only), the cut positions and the direction ("x": slices side by side, "y": bands).
INGREDIENTS = {}


def ingredient(name, size, silhouette, inside, cuts, axis="x", outside="", above=""):
    INGREDIENTS[name] = dict(size=size, silhouette=silhouette, inside=inside, cuts=cuts, axis=axis,
                             outside=outside, above=above)


# Eggplant: a long glossy purple body, the green cap and stalk at the left end.
ingredient(
    "eggplant", (560, 240),
    "M96 118 C96 80 150 62 236 66 C330 70 410 36 486 66 C546 92 548 176 488 198 C414 222 330 180 236 178 "
    "C150 176 96 158 96 118Z",
    shaded(HIGHLIGHT.format(cx=330, cy=92, rx=70, ry=11, r=-6), "#6E4296", "#8E5DB8")
    + HIGHLIGHT.format(cx=470, cy=88, rx=26, ry=9, r=20),
    [232, 322, 412],
    outside='<path d="M70 118 L22 104" stroke="#4A2C1D" stroke-width="24" stroke-linecap="round"/>'
            '<path d="M70 118 L22 104" stroke="#5DBB46" stroke-width="10" stroke-linecap="round"/>',
    above='<path d="M60 118 C64 84 96 70 126 76 C122 90 134 100 150 100 C134 110 136 126 150 138 '
          'C132 140 122 150 126 162 C96 168 64 152 60 118Z" fill="#3E8E2F" stroke="#4A2C1D" '
          'stroke-width="8" stroke-linejoin="round"/>'
          '<path d="M70 112 C76 94 92 86 108 86" fill="none" stroke="#5DBB46" stroke-width="8" '
          'stroke-linecap="round"/>',
)

# Green bean: one long pod with the bumps of its beans, a tip at each end.
ingredient(
    "bean", (520, 160),
    "M40 84 C40 58 66 50 96 52 C124 34 164 34 192 52 C222 34 262 34 290 52 C320 34 360 34 388 52 "
    "C418 40 456 44 474 64 C488 80 486 100 466 110 C440 122 404 118 376 116 L110 116 C72 118 40 110 40 84Z",
    shaded('<path d="M96 96 L448 96" stroke="#3E8E2F" stroke-width="5" stroke-linecap="round" opacity=".6"/>'
           + HIGHLIGHT.format(cx=146, cy=60, rx=30, ry=8, r=-8)
           + HIGHLIGHT.format(cx=244, cy=60, rx=30, ry=8, r=-8)
           + HIGHLIGHT.format(cx=342, cy=60, rx=30, ry=8, r=-8), "#3E8E2F", "#5DBB46", -6, -8),
    [196, 344],
    outside='<path d="M44 84 C28 82 16 74 10 62" fill="none" stroke="#4A2C1D" stroke-width="18" '
            'stroke-linecap="round"/><path d="M44 84 C28 82 16 74 10 62" fill="none" stroke="#A6D96A" '
            'stroke-width="7" stroke-linecap="round"/>'
            '<path d="M474 90 C490 96 500 104 506 118" fill="none" stroke="#4A2C1D" stroke-width="16" '
            'stroke-linecap="round"/><path d="M474 90 C490 96 500 104 506 118" fill="none" stroke="#5DBB46" '
            'stroke-width="6" stroke-linecap="round"/>',
)

# Corn: a yellow cob of kernels, its husk folded back at the left end.
KERNELS = "".join(
    f'<rect x="{x}" y="{y}" width="30" height="24" rx="10" fill="#FFE36E" stroke="#E0A820" stroke-width="3"/>'
    for y in range(40, 190, 28) for x in range(100 + (y // 28 % 2) * 16, 530, 34))
ingredient(
    "corn", (560, 230),
    "M104 52 C250 36 410 44 480 78 C524 98 524 132 480 152 C410 186 250 194 104 178 C80 174 68 146 68 115 "
    "C68 84 80 56 104 52Z",
    shaded(KERNELS + HIGHLIGHT.format(cx=290, cy=70, rx=110, ry=12, r=-2), "#E0A820", "#FFD93D", -8, -10),
    [218, 326, 420],
    above='<path d="M110 70 C70 40 34 34 12 46 C40 60 60 84 76 112 C60 140 40 162 14 178 C40 190 76 182 '
            '110 160 Z" fill="#5DBB46" stroke="#4A2C1D" stroke-width="8" stroke-linejoin="round"/>'
            '<path d="M100 92 C70 70 46 62 26 62" fill="none" stroke="#3E8E2F" stroke-width="6" '
            'stroke-linecap="round"/><path d="M100 140 C70 160 48 168 28 170" fill="none" stroke="#3E8E2F" '
            'stroke-width="6" stroke-linecap="round"/>',
)

# Cucumber: long and bumpy, pale stripes, the yellow flower at the right end.
BUMPS = "".join(f'<circle cx="{x}" cy="{y}" r="5" fill="#A6D96A"/>'
                for x, y in [(120, 70), (170, 108), (220, 66), (270, 112), (320, 70), (370, 106), (420, 68),
                             (460, 104), (150, 140), (250, 142), (350, 140)])
ingredient(
    "cucumber", (580, 190),
    "M56 96 C56 56 104 46 164 46 L424 46 C494 46 528 66 528 96 C528 126 494 146 424 146 L164 146 "
    "C104 146 56 136 56 96Z",
    shaded('<path d="M90 80 L500 80" stroke="#A6D96A" stroke-width="7" opacity=".5" stroke-linecap="round"/>'
           '<path d="M90 116 L500 116" stroke="#A6D96A" stroke-width="7" opacity=".5" stroke-linecap="round"/>'
           + BUMPS + HIGHLIGHT.format(cx=250, cy=62, rx=90, ry=9, r=0), "#2F7A24", "#3E8E2F", -8, -9),
    [176, 296, 414],
    outside='<path d="M58 96 L24 88" stroke="#4A2C1D" stroke-width="18" stroke-linecap="round"/>'
            '<path d="M58 96 L24 88" stroke="#5DBB46" stroke-width="7" stroke-linecap="round"/>'
            '<path d="M526 96 C540 70 560 70 566 84 C552 88 552 104 566 108 C560 122 540 122 526 96Z" '
            'fill="#FFD93D" stroke="#4A2C1D" stroke-width="6" stroke-linejoin="round"/>',
)

# Pork belly: a slab in layers, golden skin on top, white fat and pink meat.
ingredient(
    "pork", (520, 250),
    "M44 62 Q44 42 64 42 C200 32 320 50 456 42 Q478 42 478 62 L476 194 Q476 212 456 212 C320 220 200 204 64 212 "
    "Q44 212 44 194Z",
    '<use href="#body" fill="#E8837A"/>'
    '<g clip-path="url(#bodyclip)">'
    '<path d="M0 0 H520 V66 C380 74 200 56 0 68Z" fill="#E7C08F"/>'
    '<path d="M0 68 C200 56 380 74 520 66 V98 C380 106 200 88 0 100Z" fill="#FFF6E5"/>'
    '<path d="M0 138 C200 126 380 146 520 134 V156 C380 168 200 148 0 160Z" fill="#FFF6E5"/>'
    '<path d="M0 200 C200 192 380 204 520 196 V250 H0Z" fill="#C9645C"/>'
    '<path d="M470 0 H520 V250 H470Z" fill="#000000" opacity=".08"/>'
    + HIGHLIGHT.format(cx=200, cy=52, rx=90, ry=7, r=-2) + HIGHLIGHT.format(cx=160, cy=114, rx=60, ry=7, r=-2)
    + '</g>',
    [150, 256, 362],
)

# Potato: a lumpy golden-brown oval with its eyes.
EYES = "".join(f'<path d="M{x - 8} {y} Q{x} {y - 7} {x + 8} {y}" fill="none" stroke="#7A4A2A" stroke-width="5" '
               f'stroke-linecap="round"/>' for x, y in [(140, 100), (250, 80), (330, 150), (190, 170), (390, 96)])
ingredient(
    "potato", (480, 270),
    "M66 136 C60 82 112 48 184 52 C230 40 300 36 360 56 C420 74 452 118 440 164 C428 212 370 232 300 226 "
    "C250 236 170 236 120 214 C84 198 70 172 66 136Z",
    shaded(EYES + HIGHLIGHT.format(cx=200, cy=88, rx=70, ry=16, r=-10), "#B5703C", "#D9A05B", -12, -12),
    [156, 252, 346],
)

# Red radish: a round red root with its tail at the right, the leaves at the left.
ingredient(
    "redradish", (480, 260),
    "M120 130 C120 72 180 48 250 50 C330 52 392 84 396 130 C400 176 336 210 256 210 C180 210 120 188 120 130Z",
    shaded('<path d="M150 120 C200 110 300 112 380 126" fill="none" stroke="#FFFFFF" stroke-width="4" opacity=".3"/>'
           + HIGHLIGHT.format(cx=216, cy=90, rx=50, ry=16, r=-14), "#B8302A", "#E8483B", -12, -10),
    [196, 264, 330],
    outside='<path d="M394 136 C420 140 446 142 470 132" fill="none" stroke="#4A2C1D" stroke-width="14" '
            'stroke-linecap="round"/><path d="M394 136 C420 140 446 142 470 132" fill="none" stroke="#F7A1C4" '
            'stroke-width="5" stroke-linecap="round"/>'
            '<path d="M124 124 C90 90 50 60 16 62 C20 92 54 120 124 134Z" fill="#5DBB46" stroke="#4A2C1D" '
            'stroke-width="7" stroke-linejoin="round"/>'
            '<path d="M124 136 C84 150 48 186 30 212 C70 214 104 178 126 146Z" fill="#3E8E2F" stroke="#4A2C1D" '
            'stroke-width="7" stroke-linejoin="round"/>'
            '<path d="M122 128 C96 108 66 90 40 84" fill="none" stroke="#A6D96A" stroke-width="5" '
            'stroke-linecap="round"/>',
)

# Tofu: a soft white block seen a little from above.
ingredient(
    "tofu", (460, 250),
    "M40 88 L104 42 L420 42 L420 164 L356 212 L40 212Z",
    '<path d="M40 88 L104 42 L420 42 L356 88Z" fill="#FFFFFF"/>'
    '<path d="M40 88 L356 88 L356 212 L40 212Z" fill="#FFF1D6"/>'
    '<path d="M356 88 L420 42 L420 164 L356 212Z" fill="#E7D3AE"/>'
    '<path d="M40 88 L356 88 L420 42" fill="none" stroke="#E7D3AE" stroke-width="5" stroke-linejoin="round"/>'
    + HIGHLIGHT.format(cx=150, cy=122, rx=70, ry=12, r=0),
    [120, 200, 280],
)

# Pak choi, standing: dark leaves on top, pale stems below; cut across in four bands.
ingredient(
    "pakchoi", (300, 580),
    "M150 556 C108 556 88 534 92 486 C96 430 86 370 64 308 C24 222 16 120 66 58 C98 20 202 20 234 58 "
    "C284 120 276 222 236 308 C214 370 204 430 208 486 C212 534 192 556 150 556Z",
    '<use href="#body" fill="#D8EDB0"/>'
    '<g clip-path="url(#bodyclip)">'
    '<path d="M0 0 H300 V320 C250 300 200 330 150 310 C100 330 50 300 0 320Z" fill="#2F7A24"/>'
    '<path d="M-10 -10 H290 V300 C240 284 200 312 150 292 C100 312 54 284 -10 300Z" fill="#3E8E2F"/>'
    '<path d="M150 300 C146 220 148 140 150 60" fill="none" stroke="#D8EDB0" stroke-width="12" stroke-linecap="round"/>'
    '<path d="M150 200 C120 170 96 150 74 146 M150 140 C126 112 104 98 86 96 M150 200 C180 170 204 150 226 146 '
    'M150 140 C174 112 196 98 214 96" fill="none" stroke="#A6D96A" stroke-width="6" stroke-linecap="round"/>'
    '<path d="M112 320 C116 400 116 470 120 550 M188 320 C184 400 184 470 180 550" fill="none" stroke="#A6D96A" '
    'stroke-width="7" stroke-linecap="round"/>'
    '<path d="M220 310 C214 400 216 480 208 560 L300 560 V310Z" fill="#A6D96A" opacity=".7"/>'
    + HIGHLIGHT.format(cx=104, cy=120, rx=22, ry=50, r=20) + HIGHLIGHT.format(cx=136, cy=420, rx=10, ry=60, r=0)
    + '</g>',
    [168, 300, 428],
    axis="y",
)


def slice_svg(name, drawing, index, lo, hi):
    w, h = drawing["size"]
    if drawing["axis"] == "x":
        box = (lo, 0, hi - lo, h)
        cut_lines = [f'M{x} 0 V{h}' for x in (lo, hi) if 0 < x < w]
    else:
        box = (0, lo, w, hi - lo)
        cut_lines = [f'M0 {y} H{w}' for y in (lo, hi) if 0 < y < h]
    bx, by, bw, bh = box
    lines = "".join(f'<path d="{d}" stroke="{OUTLINE}" stroke-width="{LINE}"/>' for d in cut_lines)
    which = "band" if drawing["axis"] == "y" else "slice"
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{bw}" height="{bh}" viewBox="{bx} {by} {bw} {bh}">\n'
        f'  <!-- {which} {index} of the whole {name} on the chopping board; made by tools/art/board_pictures.py -->\n'
        f'  <defs><path id="body" d="{drawing["silhouette"]}"/><clipPath id="bodyclip"><use href="#body"/></clipPath></defs>\n'
        f'  {drawing["outside"]}\n'
        f'  {drawing["inside"]}\n'
        f'  <g clip-path="url(#bodyclip)">{lines}</g>\n'
        f'  <use href="#body" fill="none" stroke="{OUTLINE}" stroke-width="{LINE}" stroke-linejoin="round"/>\n'
        f'  {drawing["above"]}\n'
        f'</svg>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def write_slices(name):
    """The slice SVGs of one ingredient; returns the slice widgets (tags 1..n) of its target node,
    placed in the node's space (points, y up)."""
    drawing = INGREDIENTS[name]
    w, h = drawing["size"]
    end = w if drawing["axis"] == "x" else h
    edges = [0] + drawing["cuts"] + [end]
    widgets = []
    for i in range(len(edges) - 1):
        lo, hi = edges[i], edges[i + 1]
        # Bands are numbered from the stem end up: the highest tag is the leafy top, cut first.
        tag = i + 1 if drawing["axis"] == "x" else len(edges) - 1 - i
        picture = f"picTinker/cut/cut_{name}_slice{tag}.vexth"
        write(os.path.join(ROOT, "art", picture + ".svg"), slice_svg(name, drawing, tag, lo, hi))
        if drawing["axis"] == "x":
            pos = [(lo + hi) / 4, h / 4]
        else:
            pos = [w / 4, (h - (lo + hi) / 2) / 2]
        widgets.append({"kind": "image", "name": f"slice{tag}", "tag": tag, "picture": picture, "position": pos})
    widgets.sort(key=lambda wd: wd["tag"])
    return widgets


def board_wall():
    """The chopping board on the kitchen wall: 1280 x 540 points, so that no edge shows from 4:3 to
    21:9; the design's 960 points sit in its middle (px = (design x + 160) * 2)."""
    grain = "".join(
        f'<path d="M{620 + (i % 2) * 40} {y} C{900} {y - 14} {1500} {y + 16} {1940 - (i % 3) * 30} {y - 4}" '
        f'fill="none" stroke="#C99A62" stroke-width="6" stroke-linecap="round" opacity=".55"/>'
        for i, y in enumerate(range(220, 940, 90)))
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="2560" height="1080" viewBox="0 0 2560 1080">
  <!-- the slicing screens' backdrop: soft wall tiles, the counter's edge, and a big wooden chopping
       board in the middle of the 960-point design (x 130..830, y 50..470 in design points) -->
  <defs>
    <pattern id="tiles" width="120" height="120" patternUnits="userSpaceOnUse">
      <rect width="120" height="120" fill="#D8F0F4"/>
      <rect x="5" y="5" width="110" height="110" rx="14" fill="#ECF8FA"/>
      <ellipse cx="34" cy="30" rx="16" ry="8" fill="#FFFFFF" opacity=".35"/>
    </pattern>
  </defs>
  <rect width="2560" height="1080" fill="url(#tiles)"/>
  <rect y="900" width="2560" height="180" fill="#E7C08F"/>
  <rect y="900" width="2560" height="14" fill="#FFFFFF" opacity=".35"/>
  <rect y="1040" width="2560" height="40" fill="#B5703C"/>
  <rect x="592" y="156" width="1416" height="852" rx="70" fill="#7A4A2A" opacity=".25"/>
  <rect x="580" y="140" width="1400" height="840" rx="70" fill="#B5703C"/>
  <rect x="596" y="150" width="1368" height="812" rx="60" fill="#E7C08F"/>
  <rect x="612" y="164" width="1336" height="784" rx="52" fill="#F0D3A6"/>
  {grain}
  <ellipse cx="820" cy="230" rx="160" ry="26" fill="#FFFFFF" opacity=".35"/>
  <circle cx="1870" cy="238" r="30" fill="#B5703C"/>
  <circle cx="1870" cy="238" r="20" fill="#D8F0F4"/>
</svg>
'''


def plate():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="420" height="320" viewBox="0 0 420 320">
  <!-- the plate beside the ingredient on the board: the cut pieces fly onto it -->
  <ellipse cx="214" cy="170" rx="196" ry="138" fill="#7A4A2A" opacity=".18"/>
  <ellipse cx="208" cy="160" rx="196" ry="138" fill="#D9E2EA"/>
  <ellipse cx="200" cy="152" rx="186" ry="128" fill="#FFFFFF"/>
  <ellipse cx="208" cy="164" rx="132" ry="88" fill="#D9E2EA"/>
  <ellipse cx="202" cy="158" rx="128" ry="84" fill="#F4F8FB"/>
  <ellipse cx="120" cy="78" rx="58" ry="16" fill="#FFFFFF" opacity=".35" transform="rotate(-14 120 78)"/>
  <ellipse cx="208" cy="160" rx="196" ry="138" fill="none" stroke="#4A2C1D" stroke-width="7"/>
</svg>
'''


def layout(about, children):
    root = {"kind": "panel", "name": "root", "size": [960, 540], "children": [
        {"kind": "image", "name": "board", "tag": 250, "picture": "picTinker/cut/bg_cut.vxjpg",
         "position": [480, 270]},
        {"kind": "panel", "name": "content", "tag": 249, "size": [960, 540], "children": children},
    ]}
    return {"version": 1, "designSize": [960, 540], "_about": about, "root": root}


def dump(path, data):
    # One widget a line where it fits: diffs stay readable.
    text = json.dumps(data, indent=2)
    write(path, text + "\n")


# Where things stand on the board, in design points.
TARGET_CENTRE = [350, 300]  # the ingredient of the slicing screens
CUT1_IDS = {"bean": 0, "corn": 5, "cucumber": 6, "eggplant": 8, "pork": 17, "potato": 18, "redradish": 20, "tofu": 24}
HEAP = [740, 290]  # the landing marker: fragments land up to 100 points left of and below it
WHOLE = [400, 240]  # the whole tomato or chicken: its halves and pieces land around it


def main():
    write(os.path.join(ART, "bg_cut.vxjpg.svg"), board_wall())
    write(os.path.join(ART, "plate.vexth.svg"), plate())
    plate_widget = {"kind": "image", "name": "plate", "tag": 251, "picture": "picTinker/cut/plate.vexth",
                    "position": [HEAP[0] - 50, HEAP[1] - 50]}

    nodes = []
    for name, ident in sorted(CUT1_IDS.items(), key=lambda kv: kv[1]):
        w, h = INGREDIENTS[name]["size"]
        nodes.append({"kind": "widget", "name": name, "tag": ident + 10, "position": TARGET_CENTRE,
                      "anchor": [0.5, 0.5], "size": [w / 2, h / 2], "visible": False,
                      "children": write_slices(name)})
    dump(os.path.join(LAYOUTS, "tinker _cut1.json"), layout(
        "Slicing: one hidden node per ingredient (tag = id + 10) holding its slices (tags 1..n, from the "
        "left end), the heap's marker (100) and its plate; made by tools/art/board_pictures.py.",
        [plate_widget, *nodes,
         {"kind": "widget", "name": "heap", "tag": 100, "position": HEAP}]))

    w, h = INGREDIENTS["pakchoi"]["size"]
    pak = {"kind": "widget", "name": "pakchoi", "tag": 10, "position": TARGET_CENTRE, "anchor": [0.5, 0.5],
           "size": [w / 2, h / 2], "children": write_slices("pakchoi")}
    marker = {"kind": "widget", "name": "heap", "tag": 20, "position": HEAP}
    dump(os.path.join(LAYOUTS, "tinker _cut2.json"), layout(
        "Pak choi: the standing head (10) in four bands (tags 1..4 from the stem end up), the heap's marker "
        "(20) and its plate; made by tools/art/board_pictures.py.",
        [plate_widget, pak, marker]))

    dump(os.path.join(LAYOUTS, "tinker _cut3.json"), layout(
        "Tomato or chicken: the whole (16), halved and then cut in pieces on the board; made by "
        "tools/art/board_pictures.py.",
        [{"kind": "image", "name": "whole", "tag": 16, "position": WHOLE, "size": [160, 160], "visible": False}]))


if __name__ == "__main__":
    main()
