"""Building blocks for the figures: drawing helpers, the rig, pose evaluation and file output.

A figure is drawn in one canvas (points, y down, origin between the feet). Every display is a
list of SVG elements in canvas coordinates; the rig cuts each display out along its visible
extent, which gives the part picture, and derives each bone's rest transform and the pivot of
its display from the joints given in the same canvas. Key values are offsets from the rest
pose in the description's own axes (y up, rotation clockwise in degrees).
"""

import json
import math
import os
import struct
import subprocess
import tempfile
import zlib

OUT = "#4A2C1D"   # outline of every foreground object
SW = 3.0          # outline width in points (6 px at 2 px per point)


# ---------------------------------------------------------------- drawing helpers

class Shape:
    """One closed outline (an SVG element without paint) that can be filled, shaded and stroked."""

    def __init__(self, tag, **attrs):
        self.tag = tag
        self.attrs = attrs

    def el(self, extra=""):
        a = " ".join(f'{k.replace("_", "-")}="{_num(v)}"' for k, v in self.attrs.items())
        return f"<{self.tag} {a} {extra}/>"


def _num(v):
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def ellipse(cx, cy, rx, ry):
    return Shape("ellipse", cx=cx, cy=cy, rx=rx, ry=ry)


def circle(cx, cy, r):
    return Shape("circle", cx=cx, cy=cy, r=r)


def rrect(x, y, w, h, r):
    return Shape("rect", x=x, y=y, width=w, height=h, rx=r, ry=r)


def path(d):
    return Shape("path", d=d)


_ids = [0]


def _uid(prefix):
    _ids[0] += 1
    return f"{prefix}{_ids[0]}"


def plain(shape, fill, stroke=OUT, sw=SW, opacity=None):
    """A flat shape with the outline."""
    extra = f'fill="{fill}"'
    if stroke:
        extra += f' stroke="{stroke}" stroke-width="{_num(sw)}" stroke-linejoin="round" stroke-linecap="round"'
    if opacity is not None:
        extra += f' opacity="{_num(opacity)}"'
    return shape.el(extra)


def line(d, stroke=OUT, sw=SW, fill="none"):
    return (f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{_num(sw)}" '
            f'stroke-linejoin="round" stroke-linecap="round"/>')


def shaded(shape, base, shade, size, hl=True, sw=SW, light=(0.0, 0.0)):
    """Base colour, a darker crescent on the lower right (light from the top left), a white
    highlight at 35 % on the upper left, and the outline on top. `size` is the shape's rough
    width, for the crescent and the highlight; `light` is the highlight's centre if given."""
    cid = _uid("c")
    k = size * 0.09
    out = [f'<clipPath id="{cid}">{shape.el()}</clipPath>',
           shape.el(f'fill="{shade}"'),
           f'<g clip-path="url(#{cid})"><g transform="translate({_num(-k)},{_num(-k)})">'
           + shape.el(f'fill="{base}"') + '</g>']
    if hl:
        bx, by = _centre(shape)
        if light != (0.0, 0.0):
            hx, hy = light
        else:
            hx, hy = bx - size * 0.18, by - size * 0.2
        out.append(f'<ellipse cx="{_num(hx)}" cy="{_num(hy)}" rx="{_num(size * 0.16)}" '
                   f'ry="{_num(size * 0.09)}" fill="#FFFFFF" opacity="0.35" '
                   f'transform="rotate(-30 {_num(hx)} {_num(hy)})"/>')
    out.append("</g>")
    out.append(shape.el(f'fill="none" stroke="{OUT}" stroke-width="{_num(sw)}" stroke-linejoin="round"'))
    return "".join(out)


def _centre(shape):
    a = shape.attrs
    if shape.tag in ("ellipse", "circle"):
        return float(a["cx"]), float(a["cy"])
    if shape.tag == "rect":
        return float(a["x"]) + float(a["width"]) / 2, float(a["y"]) + float(a["height"]) / 2
    nums = [float(t) for t in a["d"].replace(",", " ").split() if _isnum(t)]
    xs, ys = nums[0::2], nums[1::2]
    return (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2


def _isnum(t):
    try:
        float(t)
        return True
    except ValueError:
        return False


def eye(cx, cy, r, look=(0.0, 0.0)):
    """A big dark eye with a white catch-light (and a small second one)."""
    lx, ly = look
    return (f'<circle cx="{_num(cx)}" cy="{_num(cy)}" r="{_num(r)}" fill="#2B1A10"/>'
            f'<circle cx="{_num(cx - r * 0.32 + lx)}" cy="{_num(cy - r * 0.34 + ly)}" r="{_num(r * 0.36)}" fill="#FFFFFF"/>'
            f'<circle cx="{_num(cx + r * 0.35 + lx)}" cy="{_num(cy + r * 0.3 + ly)}" r="{_num(r * 0.15)}" fill="#FFFFFF"/>')


def closed_eye(cx, cy, r):
    return line(f"M{_num(cx - r)},{_num(cy)} Q{_num(cx)},{_num(cy + r * 0.8)} {_num(cx + r)},{_num(cy)}", sw=SW * 1.1)


def cheek(cx, cy, r):
    return f'<ellipse cx="{_num(cx)}" cy="{_num(cy)}" rx="{_num(r)}" ry="{_num(r * 0.62)}" fill="#F7A1C4" opacity="0.85"/>'


def smile(cx, cy, w):
    return line(f"M{_num(cx - w / 2)},{_num(cy)} Q{_num(cx)},{_num(cy + w * 0.55)} {_num(cx + w / 2)},{_num(cy)}")


def open_mouth(cx, cy, w, h):
    """An open, laughing mouth with a tongue."""
    cid = _uid("m")
    d = (f"M{_num(cx - w / 2)},{_num(cy)} Q{_num(cx)},{_num(cy - h * 0.12)} {_num(cx + w / 2)},{_num(cy)} "
         f"Q{_num(cx + w * 0.45)},{_num(cy + h)} {_num(cx)},{_num(cy + h)} "
         f"Q{_num(cx - w * 0.45)},{_num(cy + h)} {_num(cx - w / 2)},{_num(cy)} Z")
    return (f'<clipPath id="{cid}"><path d="{d}"/></clipPath>'
            f'<path d="{d}" fill="#8A2C2C"/>'
            f'<ellipse cx="{_num(cx)}" cy="{_num(cy + h)}" rx="{_num(w * 0.3)}" ry="{_num(h * 0.42)}" '
            f'fill="#E8483B" clip-path="url(#{cid})"/>'
            + line(d, sw=SW * 0.9))


def chew_mouth(cx, cy, w):
    """A full, closed mouth with puffed cheeks (chewing)."""
    return (line(f"M{_num(cx - w / 2)},{_num(cy)} Q{_num(cx - w / 4)},{_num(cy + w * 0.22)} {_num(cx)},{_num(cy)} "
                 f"Q{_num(cx + w / 4)},{_num(cy + w * 0.22)} {_num(cx + w / 2)},{_num(cy)}"))


# ---------------------------------------------------------------- the rig

class Bone:
    def __init__(self, name, parent, joint, z, displays):
        self.name = name
        self.parent = parent
        self.joint = joint
        self.z = z
        self.displays = displays  # list of (frame name, svg text in canvas coordinates)


class Figure:
    def __init__(self, name):
        _ids[0] = 0  # clip ids count per figure, so one figure's files never depend on another's
        self.name = name
        self.bones = []
        self.movements = []
        self._by = {}

    def bone(self, name, parent=None, joint=(0.0, 0.0), z=0, displays=None):
        """A bone. `displays` maps frame names (without ".png") to SVG text; the first is shown
        at rest."""
        assert name not in self._by, name
        assert parent is None or parent in self._by, parent
        items = list((displays or {}).items())
        b = Bone(name, parent, joint, z, items)
        self.bones.append(b)
        self._by[name] = b
        return b

    def movement(self, name, duration, loop=True, blend=0.2, tracks=None):
        for bone in (tracks or {}):
            assert bone in self._by, (self.name, name, bone)
        self.movements.append({"name": name, "duration": duration, "loop": loop, "blend": blend,
                               "tracks": tracks or {}})

    def display_index(self, bone, frame):
        names = [n for n, _ in self._by[bone].displays]
        return names.index(frame)


def key(t, ease=None, **values):
    k = {"t": round(t, 4)}
    for name in ("x", "y", "rotation", "scaleX", "scaleY", "opacity", "display"):
        if name in values:
            v = values.pop(name)
            k[name] = v if name == "display" else round(float(v), 3)
    assert not values, values
    if ease:
        k["ease"] = ease
    return k


def wave(duration, steps, fn, ease="inOut"):
    """Keys at `steps` even times over the duration (plus the end), values from fn(phase 0..1)."""
    return [key(duration * i / steps, ease, **fn(i / steps)) for i in range(steps + 1)]


# ---------------------------------------------------------------- rendering and cutting

def _render(svg_text, scale, png_path):
    subprocess.run(["rsvg-convert", "-z", str(scale), "-o", png_path], input=svg_text.encode(),
                   check=True)


def _alpha_box(png_path):
    """Bounding box (x0, y0, x1, y1) in pixels of the pixels whose alpha is not zero."""
    with open(png_path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype == 6, "RGBA 8-bit expected"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * 4
    prev = bytearray(stride)
    x0, y0, x1, y1 = width, height, -1, -1
    for y in range(height):
        start = y * (stride + 1)
        ftype = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        if ftype == 1:
            for i in range(4, stride):
                row[i] = (row[i] + row[i - 4]) & 255
        elif ftype == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, prev))
        elif ftype == 3:
            for i in range(stride):
                left = row[i - 4] if i >= 4 else 0
                row[i] = (row[i] + ((left + prev[i]) >> 1)) & 255
        elif ftype == 4:
            for i in range(stride):
                a = row[i - 4] if i >= 4 else 0
                b = prev[i]
                c = prev[i - 4] if i >= 4 else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + pred) & 255
        alphas = row[3::4]
        if any(alphas):
            first = next(i for i, a in enumerate(alphas) if a)
            last = len(alphas) - 1 - next(i for i, a in enumerate(reversed(alphas)) if a)
            x0, x1 = min(x0, first), max(x1, last)
            y0 = min(y0, y)
            y1 = y
        prev = row
    return x0, y0, x1, y1


CANVAS = 1000  # points each way around the origin, enough for every figure


def _canvas_svg(content, box=None):
    if box is None:
        box = (-CANVAS / 2, -CANVAS, CANVAS, CANVAS * 1.5)
    x, y, w, h = box
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{_num(w)}" height="{_num(h)}" '
            f'viewBox="{_num(x)} {_num(y)} {_num(w)} {_num(h)}">{content}</svg>')


def cut_parts(figure, box):
    """Measures every display; returns {frame: (x, y, w, h)} in canvas points, whole pixels at 2x."""
    boxes = {}
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "p.png")
        for b in figure.bones:
            for frame, svg in b.displays:
                _render(_canvas_svg(svg, box), 1, png)
                x0, y0, x1, y1 = _alpha_box(png)
                assert x1 >= 0, f"{figure.name}/{frame} draws nothing"
                pad = 2
                bx = math.floor(box[0] + x0 - pad)
                by = math.floor(box[1] + y0 - pad)
                bw = math.ceil(box[0] + x1 + 1 + pad) - bx
                bh = math.ceil(box[1] + y1 + 1 + pad) - by
                boxes[frame] = (bx, by, bw, bh)
    return boxes


def write_figure(figure, root, box):
    """Writes parts/*.svg and <name>.ExportJson under root/<name>/."""
    folder = os.path.join(root, figure.name)
    parts = os.path.join(folder, "parts")
    os.makedirs(parts, exist_ok=True)
    for old in os.listdir(parts):
        os.remove(os.path.join(parts, old))
    boxes = cut_parts(figure, box)
    by = {b.name: b for b in figure.bones}
    bones = []
    for b in figure.bones:
        entry = {"name": b.name}
        if b.parent:
            entry["parent"] = b.parent
            px, py = by[b.parent].joint
        else:
            px, py = 0.0, 0.0
        x, y = b.joint[0] - px, -(b.joint[1] - py)
        if x:
            entry["x"] = round(x, 2)
        if y:
            entry["y"] = round(y, 2)
        if b.z:
            entry["z"] = b.z
        if b.displays:
            entry["displays"] = [f + ".png" for f, _ in b.displays]
            # One pivot for all displays of a bone: the joint's place in the first display's box;
            # swapped displays are cut to the same box so that they line up.
            bx, byy, bw, bh = _union([boxes[f] for f, _ in b.displays])
            for f, _ in b.displays:
                boxes[f] = (bx, byy, bw, bh)
            entry["pivot"] = [round((b.joint[0] - bx) / bw, 4), round(1 - (b.joint[1] - byy) / bh, 4)]
        bones.append(entry)
    for b in figure.bones:
        for frame, svg in b.displays:
            bx, byy, bw, bh = boxes[frame]
            text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{bw * 2}" height="{bh * 2}" '
                    f'viewBox="{bx} {byy} {bw} {bh}">{svg}</svg>\n')
            with open(os.path.join(parts, frame + ".svg"), "w") as f:
                f.write(text)
    doc = {"format": "tk-armature", "version": 1,
           "armatures": [{"name": figure.name, "bones": bones, "movements": figure.movements}]}
    with open(os.path.join(folder, figure.name + ".ExportJson"), "w") as f:
        f.write(_dump(doc))
    return doc, boxes


def _union(bs):
    x0 = min(b[0] for b in bs)
    y0 = min(b[1] for b in bs)
    x1 = max(b[0] + b[2] for b in bs)
    y1 = max(b[1] + b[3] for b in bs)
    return x0, y0, x1 - x0, y1 - y0


def _dump(doc):
    """JSON with every flat object (a bone, a key frame) on one line: readable and diff-friendly."""
    def flat(v):
        if isinstance(v, dict):
            return all(not isinstance(x, (dict, list)) or (isinstance(x, list) and all(not isinstance(y, (dict, list)) for y in x))
                       for x in v.values())
        return not isinstance(v, list) or all(not isinstance(y, (dict, list)) for y in v)

    def emit(v, depth):
        pad = "  " * depth
        if flat(v):
            return json.dumps(v, separators=(", ", ": "))
        if isinstance(v, dict):
            items = [f'{pad}  {json.dumps(k)}: {emit(x, depth + 1)}' for k, x in v.items()]
            return "{\n" + ",\n".join(items) + "\n" + pad + "}"
        items = [pad + "  " + emit(x, depth + 1) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"

    result = emit(doc, 0) + "\n"
    assert json.loads(result) == json.loads(json.dumps(doc))
    return result


# ---------------------------------------------------------------- pose evaluation (preview)

def _ease(name, s):
    if name == "in":
        return s * s
    if name == "out":
        return 1 - (1 - s) * (1 - s)
    if name == "inOut":
        return s * s * (3 - 2 * s)
    if name == "step":
        return 0.0
    return s


def sample(keys, t):
    """The values of a track at time t: every property of every key, eased per segment."""
    props = ("x", "y", "rotation", "scaleX", "scaleY", "opacity")
    rest = {"x": 0.0, "y": 0.0, "rotation": 0.0, "scaleX": 1.0, "scaleY": 1.0, "opacity": 1.0}
    if not keys:
        return dict(rest), None

    def full(k):
        return {p: k.get(p, rest[p]) for p in props}

    if t <= keys[0]["t"]:
        return full(keys[0]), keys[0].get("display")
    display = None
    for k in keys:
        if k["t"] <= t and "display" in k:
            display = k["display"]
    for a, b in zip(keys, keys[1:]):
        if a["t"] <= t < b["t"]:
            s = _ease(a.get("ease", "linear"), (t - a["t"]) / (b["t"] - a["t"]))
            fa, fb = full(a), full(b)
            return {p: fa[p] + (fb[p] - fa[p]) * s for p in props}, display
    return full(keys[-1]), display


def pose_svg(figure, boxes, movement=None, t=0.0):
    """The whole figure at time t of a movement as one SVG (canvas points, y down)."""
    mv = next((m for m in figure.movements if m["name"] == movement), None) if movement else None
    if mv:
        t = t % mv["duration"] if mv["loop"] else min(t, mv["duration"])
    world, alpha, shown = {}, {}, {}
    for b in figure.bones:
        vals, disp = sample(mv["tracks"].get(b.name, []) if mv else [], t)
        if b.parent:
            px, py = figure._by[b.parent].joint
            pm, pa = world[b.parent], alpha[b.parent]
        else:
            px, py, pm, pa = 0.0, 0.0, (1, 0, 0, 1, 0, 0), 1.0
        lx = b.joint[0] - px + vals["x"]
        ly = b.joint[1] - py - vals["y"]
        r = math.radians(vals["rotation"])
        c, s = math.cos(r), math.sin(r)
        local = (c * vals["scaleX"], s * vals["scaleX"], -s * vals["scaleY"], c * vals["scaleY"], lx, ly)
        world[b.name] = _mul(pm, local)
        alpha[b.name] = pa * vals["opacity"]
        shown[b.name] = 0 if disp is None else disp
    out = []
    order = sorted(range(len(figure.bones)), key=lambda i: (figure.bones[i].z, i))
    for i in order:
        b = figure.bones[i]
        if not b.displays or shown[b.name] < 0:
            continue
        frame, svg = b.displays[shown[b.name]]
        m = _mul(world[b.name], (1, 0, 0, 1, -b.joint[0], -b.joint[1]))
        out.append(f'<g transform="matrix({" ".join(_num(float(v)) for v in m)})" '
                   f'opacity="{_num(alpha[b.name])}">{svg}</g>')
    return "".join(out)


def _mul(a, b):
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def preview(figure, boxes, frames, png_path, box, cell=1.0, columns=6):
    """A grid of poses [(movement, t), ...], as a PNG."""
    x, y, w, h = box
    cells = []
    for i, (mv, t) in enumerate(frames):
        cx, cy = (i % columns) * w, (i // columns) * h
        cells.append(f'<g transform="translate({_num(cx - x)},{_num(cy - y)})">'
                     f'<rect x="{_num(x)}" y="{_num(y)}" width="{_num(w)}" height="{_num(h)}" fill="#FFF6E5" stroke="#FCE3C4"/>'
                     f'{pose_svg(figure, boxes, mv, t)}'
                     f'<text x="{_num(x + 6)}" y="{_num(y + 22)}" font-size="20" font-family="DejaVu Sans" fill="#7A4A2A">{mv or "rest"} {t:.2f}</text></g>')
    rows = (len(frames) + columns - 1) // columns
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{_num(w * min(columns, len(frames)))}" height="{_num(h * rows)}">'
           + "".join(cells) + "</svg>")
    _render(svg, cell, png_path)
