"""The tinker (the restaurant's cook), the cooking smoke and the celebration fireworks."""

import math

from customers import biped
from rig import (Figure, circle, cheek, ellipse, key, line, path, plain, rrect, shaded, OUT, SW)


def tinker():
    """A cheerful small tinker in a chef's hat and apron, a spanner in the apron pocket. About
    400 points tall with the hat; the screens show it at 0.4 and 0.5."""
    c = {"base": "#E8483B", "shade": "#B8342A", "belly": "#E8483B", "feet": "#7A4A2A",
         "legs": "#7A4A2A", "legShade": "#5A341D", "hands": "#FCD7B0", "handShade": "#E7B48A"}
    hy = -236.0
    skin, skin_shade = "#FCD7B0", "#EDB98E"

    def head():
        hat = (shaded(path(f"M-52,{hy - 58} Q-96,{hy - 92} -70,{hy - 130} Q-56,{hy - 160} -22,{hy - 150} "
                           f"Q0,{hy - 186} 26,{hy - 152} Q62,{hy - 162} 72,{hy - 126} Q94,{hy - 90} 52,{hy - 58} Z"),
                      "#FFFFFF", "#D9E2EA", 160)
               + shaded(rrect(-56, hy - 74, 112, 30, 12), "#FFFFFF", "#D9E2EA", 112, hl=False)
               + line(f"M-20,{hy - 78} Q-24,{hy - 110} -30,{hy - 128}", stroke="#AEBBC6", sw=3)
               + line(f"M20,{hy - 78} Q24,{hy - 110} 30,{hy - 128}", stroke="#AEBBC6", sw=3))
        hair = plain(path(f"M-66,{hy - 8} Q-72,{hy - 52} -30,{hy - 56} Q0,{hy - 60} 30,{hy - 56} Q72,{hy - 52} 66,{hy - 8} "
                          f"Q56,{hy - 34} 30,{hy - 30} Q0,{hy - 44} -30,{hy - 30} Q-56,{hy - 34} -66,{hy - 8} Z"), "#B5703C")
        return (shaded(circle(-70, hy + 6, 14), skin, skin_shade, 28, hl=False)
                + shaded(circle(70, hy + 6, 14), skin, skin_shade, 28, hl=False)
                + shaded(ellipse(0, hy, 70, 64), skin, skin_shade, 140)
                + hair + hat
                + plain(ellipse(0, hy + 12, 8, 6), "#F2A47A", sw=SW * 0.7)
                + cheek(-40, hy + 24, 13) + cheek(40, hy + 24, 13))

    def apron():
        return (plain(path("M-40,-160 L40,-160 Q46,-110 50,-62 Q0,-50 -50,-62 Q-46,-110 -40,-160 Z"), "#FFFFFF", sw=SW * 0.9)
                + line("M-40,-160 L-30,-178 M40,-160 L30,-178", sw=5)
                + plain(rrect(-20, -124, 40, 28, 8), "#D9E2EA", sw=SW * 0.7)
                # the spanner in the pocket
                + plain(path("M6,-124 L10,-150 Q2,-156 4,-164 L10,-160 L16,-164 Q20,-154 12,-148 L10,-124 Z"),
                        "#AEBBC6", sw=SW * 0.6)
                + plain(rrect(-20, -124, 40, 10, 5), "#D9E2EA", sw=SW * 0.7))

    return biped("tinker", c, hy, head, None, None, apron, eyes=(25.0, 12.0), mouth_y=hy + 32, mouth_w=26,
                 keep={"walk", "talk1", "talk2", "talk3"}, walk={"lift": 6, "swing": 10, "bob": 4})


def _puff(cx, cy, r):
    """A soft, round steam cloud: three overlapping circles, white with a pale edge."""
    blobs = [(cx - r * 0.5, cy + r * 0.15, r * 0.62), (cx + r * 0.45, cy + r * 0.1, r * 0.66), (cx, cy - r * 0.25, r * 0.75)]
    edge = "".join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rr + 2.5:.1f}" fill="#AEBBC6" opacity="0.55"/>' for x, y, rr in blobs)
    fill = "".join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rr:.1f}" fill="#FFFFFF"/>' for x, y, rr in blobs)
    cid = f"pc{int(cx + 500)}{int(cy + 500)}"
    clip = f'<clipPath id="{cid}">' + "".join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rr:.1f}"/>' for x, y, rr in blobs) + "</clipPath>"
    shade = (clip + f'<g clip-path="url(#{cid})"><circle cx="{cx + r * 0.35:.1f}" cy="{cy + r * 0.75:.1f}" r="{r * 0.8:.1f}" '
             f'fill="#E3EAF0"/></g>')
    return edge + fill + shade


def _cycle(duration, offset, steps, fn):
    """Keys of a looping track whose phase is shifted by `offset` seconds: fn(u) for u in 0..1 of
    its own cycle. Around the wrap the values jump (the puff is invisible there)."""
    keys = []
    wrap = (duration - offset) % duration
    times = sorted({round(duration * i / steps, 4) for i in range(steps + 1)} | {round(wrap, 4)})
    for t in times:
        u = ((t + offset) % duration) / duration
        if abs(t - wrap) < 1e-6 and 0 < t < duration:
            keys.append(key(t - 0.001, **fn(1.0)))
        keys.append(key(t, **fn(u)))
    return keys


def smoke():
    """Steam from a pan: puffs rise, grow and fade in turns. Origin at the bottom of the steam."""
    f = Figure("smoke")
    f.bone("root")
    spots = [(-24, -20, 34), (22, -24, 30), (-6, -30, 38), (30, -16, 26)]
    for i, (x, y, r) in enumerate(spots):
        f.bone(f"puff{i + 1}", "root", (x, y), i, {f"puff{i + 1}": _puff(x, y, r)})

    def rise(height, sway):
        def fn(u):
            return {"y": height * u, "x": sway * math.sin(u * math.pi * 2),
                    "scaleX": 0.45 + 0.9 * u, "scaleY": 0.45 + 0.9 * u,
                    "opacity": min(1.0, u * 4) * (1 - u) ** 0.8 * 0.95}
        return fn

    d = 2.4
    f.movement("smoke1", d, True, 0.2, {f"puff{i + 1}": _cycle(d, d * i / 4, 8, rise(170, 10 + 4 * i)) for i in range(4)})
    d = 3.0
    f.movement("smoke2", d, True, 0.2, {f"puff{i + 1}": _cycle(d, d * ((i * 3) % 4) / 4, 8, rise(210, -16 + 6 * i)) for i in range(4)})
    return f


PALETTE = ["#E8483B", "#F28C28", "#FFD93D", "#5DBB46", "#8E5DB8", "#F7A1C4", "#FFB347"]


def _burst(cx, cy, r, colour, inner):
    rays = []
    for i in range(12):
        a = math.tau * i / 12
        x0, y0 = cx + math.cos(a) * r * 0.3, cy + math.sin(a) * r * 0.3
        x1, y1 = cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8
        d = f"M{x0:.1f},{y0:.1f} L{x1:.1f},{y1:.1f}"
        rays.append(line(d, sw=11) + line(d, stroke=colour, sw=6))
        dx, dy = cx + math.cos(a) * r, cy + math.sin(a) * r
        rays.append(plain(circle(dx, dy, 6 if i % 2 else 8), inner if i % 2 else colour, sw=2.5))
    return "".join(rays) + plain(circle(cx, cy, r * 0.16), "#FFF1A8", sw=2.5)


def lihua():
    """The celebration: five fireworks burst in turn around the centre and confetti rains down;
    "go" plays once (2.4 s) and ends with everything faded out. Origin at the centre."""
    f = Figure("lihua")
    f.bone("root")
    bursts = [(-300, -110, 130), (290, -130, 140), (0, -190, 115), (-200, 120, 110), (230, 110, 115), (0, 40, 100)]
    for i, (x, y, r) in enumerate(bursts):
        f.bone(f"burst{i + 1}", "root", (x, y), 1,
               {f"burst{i + 1}": _burst(x, y, r, PALETTE[i % len(PALETTE)], PALETTE[(i + 2) % len(PALETTE)])})
    confetti = []
    for i in range(28):
        a = math.tau * i / 28 + 0.3
        rr = 150 + (i * 53) % 170
        x, y = math.cos(a) * rr * 1.5, math.sin(a) * rr * 0.75 - 40
        colour = PALETTE[i % len(PALETTE)]
        kind = i % 4
        if kind == 0:
            shape = circle(x, y, 9)
        elif kind == 1:
            shape = path(f"M{x - 11:.1f},{y + 8:.1f} L{x:.1f},{y - 11:.1f} L{x + 11:.1f},{y + 8:.1f} Z")
        elif kind == 2:  # a little star
            pts = " ".join(f"{x + math.cos(math.tau * k / 10 - math.pi / 2) * (12 if k % 2 == 0 else 5):.1f},"
                           f"{y + math.sin(math.tau * k / 10 - math.pi / 2) * (12 if k % 2 == 0 else 5):.1f}" for k in range(10))
            shape = path(f"M{pts} Z")
        else:
            shape = rrect(x - 12, y - 6, 24, 12, 4)
        f.bone(f"bit{i + 1}", "root", (x, y), 2, {f"bit{i + 1}": plain(shape, colour, sw=2.5)})
        confetti.append((x, y))
    d = 2.4
    tracks = {}
    for i, (x, y, r) in enumerate(bursts):
        t0 = 0.05 + 0.18 * i
        tracks[f"burst{i + 1}"] = [key(0, "step", opacity=0, scaleX=0.1, scaleY=0.1),
                                   key(t0, "out", scaleX=0.15, scaleY=0.15),
                                   key(t0 + 0.45, "linear", scaleX=1.05, scaleY=1.05, rotation=10),
                                   key(t0 + 0.95, scaleX=1.2, scaleY=1.2, rotation=16, opacity=0),
                                   key(d, opacity=0)]
    for i, (x, y) in enumerate(confetti):
        spin = 360 + 180 * (i % 3)
        fall = 160 + (i * 29) % 120
        sway = 30 if i % 2 else -30
        tracks[f"bit{i + 1}"] = [key(0, "out", x=-x * 0.9, y=y * 0.9, scaleX=0.3, scaleY=0.3),
                                 key(0.45, "inOut", rotation=spin * 0.2),
                                 key(1.2, "inOut", x=sway, y=-fall * 0.45, rotation=spin * 0.6),
                                 key(1.8, "linear", x=-sway, y=-fall * 0.8, rotation=spin * 0.85),
                                 key(d, x=0, y=-fall, rotation=spin, opacity=0)]
    f.movement("go", d, False, 0.0, tracks)
    return f
