"""The five animal customers: one biped rig, five heads, bodies and tails.

Canvas: points, y down, origin between the feet. A customer stands about 300 points tall
(the giraffe 380) with a head of about 40 % of that; the order counter shows it at 0.425 to
0.85 and the meal at 0.95.
"""

from rig import (Figure, circle, closed_eye, cheek, chew_mouth, ellipse, eye, key, line, open_mouth,
                 path, plain, rrect, shaded, smile, wave, OUT, SW)

HIP_Y = -72.0
SHOULDER_Y = -146.0


def biped(name, c, head_y, draw_head, draw_ears=None, draw_tail=None, draw_body_extra=None,
          neck=None, eyes=(26.0, 13.0), mouth_y=None, mouth_w=26.0, talks=("talk1", "talk3"),
          eye_y=None, mouth_x=0.0, eye_x=0.0, keep=None, walk=None):
    """c: colours {base, shade, belly, feet}; head_y: head centre; draw_head(): svg of the head
    (without eyes and mouth); eyes: (half spacing, radius)."""
    f = Figure(name)
    f.walk_style = walk or {}
    f.bone("root")
    f.bone("hip", "root", (0.0, HIP_Y))
    tail = draw_tail() if draw_tail else None
    if tail:
        f.bone("tail", "hip", tail[0], 0, {"tail": tail[1]})
    for side, sx in (("L", -1), ("R", 1)):
        x = 27.0 * sx
        leg = (shaded(rrect(x - 17, HIP_Y - 6, 34, 70, 15), c.get("legs", c["base"]), c.get("legShade", c["shade"]), 34, hl=False)
               + shaded(ellipse(x + 4 * sx, -9, 24, 13), c["feet"], c["shade"], 46, hl=False))
        f.bone("leg" + side, "hip", (x, HIP_Y + 4), 1, {"leg" + side: leg})
    body = shaded(path("M-46,-172 C-74,-160 -70,-76 -50,-66 Q0,-50 50,-66 C70,-76 74,-160 46,-172 Q0,-184 -46,-172 Z"),
                  c["base"], c["shade"], 120)
    body += plain(ellipse(0, -106, 36, 40), c["belly"], stroke=None)
    if draw_body_extra:
        body += draw_body_extra()
    f.bone("body", "hip", (0.0, HIP_Y), 2, {"body": body})
    for side, sx in (("L", -1), ("R", 1)):
        x = 52.0 * sx
        arm = (shaded(path(f"M{x - 14},{SHOULDER_Y} Q{x + 8 * sx},{SHOULDER_Y - 10} {x + 14},{SHOULDER_Y + 4} "
                           f"L{x + 12 + 4 * sx},{SHOULDER_Y + 58} Q{x + 4 * sx},{SHOULDER_Y + 78} {x - 12 + 4 * sx},{SHOULDER_Y + 58} Z"),
                      c["base"], c["shade"], 30, hl=False)
               + shaded(circle(x + 4 * sx, SHOULDER_Y + 62, 15), c.get("hands", c["feet"]), c.get("handShade", c["shade"]), 30, hl=False))
        f.bone("arm" + side, "body", (x, SHOULDER_Y + 4), 4, {"arm" + side: arm})
    head_parent = "body"
    if neck:
        f.bone("neck", "body", neck[0], 1, {"neck": neck[1]})
        head_parent = "neck"
    f.bone("head", head_parent, (0.0, head_y + 60), 5, {"head": draw_head()})
    if draw_ears:
        for side, (joint, svg) in draw_ears().items():
            f.bone("ear" + side, "head", joint, 4, {"ear" + side: svg})
    ex, er = eyes
    ey = eye_y if eye_y is not None else head_y - 8
    f.bone("eyes", "head", (eye_x, ey), 6, {
        "eyes": eye(eye_x - ex, ey, er) + eye(eye_x + ex, ey, er),
        "eyes_shut": closed_eye(eye_x - ex, ey, er) + closed_eye(eye_x + ex, ey, er)})
    my = mouth_y if mouth_y is not None else head_y + 30
    mx = mouth_x
    f.bone("mouth", "head", (mx, my), 6, {
        "mouth": smile(mx, my, mouth_w),
        "mouth_open": open_mouth(mx, my - 2, mouth_w * 1.1, mouth_w * 0.8),
        "mouth_chew": chew_mouth(mx, my, mouth_w * 1.1)})
    add_movements(f, talks, has_tail=bool(tail), has_neck=bool(neck), keep=keep)
    return f


def add_movements(f, talks, has_tail, has_neck, keep=None):
    OPEN, SHUT, CHEW = 1, 0, 2
    head = "neck" if has_neck else "head"

    # walk: the hip bobs twice per cycle, the legs lift in turn, the arms swing against them,
    # the body sways and the head counters it. `walk` scales it: the tinker only steps in place
    # behind the counter, the rabbit hops, the giraffe's neck sways, the monkey's tail swings.
    style = f.walk_style
    lift, swing, bob = style.get("lift", 12), style.get("swing", 22), style.get("bob", 7)
    d = 0.8
    tracks = {
        "hip": wave(d, 4, lambda p: {"y": bob if int(p * 4) % 2 else 0, "rotation": [0, 4, 0, -4, 0][round(p * 4)]}),
        "legL": wave(d, 4, lambda p: {"y": [0, lift, 0, 0, 0][round(p * 4)], "rotation": [0, 10, 0, -6, 0][round(p * 4)]}),
        "legR": wave(d, 4, lambda p: {"y": [0, 0, 0, lift, 0][round(p * 4)], "rotation": [0, 6, 0, -10, 0][round(p * 4)]}),
        "armL": wave(d, 4, lambda p: {"rotation": [0, -swing, 0, swing, 0][round(p * 4)]}),
        "armR": wave(d, 4, lambda p: {"rotation": [0, -swing, 0, swing, 0][round(p * 4)]}),
        head: wave(d, 4, lambda p: {"rotation": [0, -4, 0, 4, 0][round(p * 4)] * style.get("neck", 1)}),
    }
    if style.get("hop"):
        # Both feet together: up on the first half, a squash on landing.
        tracks["hip"] = [key(0, "out", scaleY=0.94, scaleX=1.04), key(0.2, "in", y=26), key(0.4, "out", scaleY=0.94, scaleX=1.04),
                         key(0.6, "in", y=26), key(0.8, scaleY=0.94, scaleX=1.04)]
        tracks["legL"] = [key(0, "inOut"), key(0.2, "inOut", rotation=8), key(0.4, "inOut"), key(0.6, "inOut", rotation=8), key(0.8)]
        tracks["legR"] = [key(0, "inOut"), key(0.2, "inOut", rotation=-8), key(0.4, "inOut"), key(0.6, "inOut", rotation=-8), key(0.8)]
        for arm, sign in (("armL", 1), ("armR", -1)):
            tracks[arm] = [key(0, "inOut"), key(0.2, "inOut", rotation=30 * sign), key(0.4, "inOut"), key(0.6, "inOut", rotation=30 * sign), key(0.8)]
        if "earL" in f._by:
            tracks["earL"] = [key(0, "inOut", rotation=6), key(0.2, "inOut", rotation=-8), key(0.4, "inOut", rotation=6), key(0.6, "inOut", rotation=-8), key(0.8, rotation=6)]
            tracks["earR"] = [key(0, "inOut", rotation=-6), key(0.2, "inOut", rotation=8), key(0.4, "inOut", rotation=-6), key(0.6, "inOut", rotation=8), key(0.8, rotation=-6)]
    if has_tail:
        t = style.get("tail", 10)
        tracks["tail"] = wave(d, 4, lambda p: {"rotation": [0, t, 0, -t, 0][round(p * 4)]})
    f.movement("walk", d, True, 0.15, tracks)

    # idle: breathing, a blink, a small look around.
    d = 2.4
    tracks = {
        "body": [key(0, "inOut"), key(1.2, "inOut", scaleY=1.035, scaleX=1.01), key(2.4)],
        head: [key(0, "inOut"), key(1.2, "inOut", y=2, rotation=3), key(2.4)],
        "eyes": [key(0, "step", display=0), key(1.9, "step", display=1), key(2.05, "step", display=0), key(2.4)],
        "armL": [key(0, "inOut"), key(1.2, "inOut", rotation=4), key(2.4)],
        "armR": [key(0, "inOut"), key(1.2, "inOut", rotation=-4), key(2.4)],
    }
    if has_tail:
        tracks["tail"] = [key(0, "inOut"), key(1.2, "inOut", rotation=8), key(2.4)]
    f.movement("idle", d, True, 0.2, tracks)

    def chatter(d, step=0.15):
        n = int(round(d / step))
        return [key(i * step, "step", display=OPEN if i % 2 == 0 else SHUT) for i in range(n)] + [key(d, display=OPEN)]

    # talk1: leans in, mouth chatters, one hand gestures out and back.
    d = 1.2
    f.movement("talk1", d, True, 0.15, {
        "mouth": chatter(d),
        head: [key(0, "inOut"), key(0.3, "inOut", rotation=-7), key(0.6, "inOut", rotation=4), key(0.9, "inOut", rotation=-7), key(1.2)],
        "body": [key(0, "inOut"), key(0.6, "inOut", rotation=-3, scaleY=1.02), key(1.2)],
        "armR": [key(0, "out"), key(0.3, "inOut", rotation=-95), key(0.6, "inOut", rotation=-70), key(0.9, "inOut", rotation=-95), key(1.2)],
    })
    # talk2: both arms open wide, then a nod.
    d = 1.2
    f.movement("talk2", d, True, 0.15, {
        "mouth": chatter(d),
        "armL": [key(0, "out"), key(0.35, "inOut", rotation=70), key(0.85, "inOut", rotation=60), key(1.2)],
        "armR": [key(0, "out"), key(0.35, "inOut", rotation=-70), key(0.85, "inOut", rotation=-60), key(1.2)],
        head: [key(0, "inOut"), key(0.4, "inOut", y=-3), key(0.7, "inOut", y=3, rotation=4), key(1.2)],
    })
    # talk3: waves (hello and goodbye).
    d = 1.0
    f.movement("talk3", d, True, 0.15, {
        "mouth": chatter(d, 0.2),
        "armL": [key(0, "out"), key(0.2, "inOut", rotation=140), key(0.4, "inOut", rotation=115),
                 key(0.6, "inOut", rotation=145), key(0.8, "inOut", rotation=115), key(1.0, rotation=140)],
        head: [key(0, "inOut"), key(0.5, "inOut", rotation=6), key(1.0)],
        "hip": [key(0, "inOut"), key(0.5, "inOut", y=4), key(1.0)],
    })
    # talk4: laughs with the hands on the belly, bouncing.
    d = 0.8
    f.movement("talk4", d, True, 0.15, {
        "mouth": [key(0, display=OPEN)],
        "eyes": [key(0, display=1)],
        "armL": [key(0, rotation=-40)],
        "armR": [key(0, rotation=40)],
        "body": wave(d, 4, lambda p: {"scaleY": [1, 0.96, 1, 0.96, 1][round(p * 4)], "scaleX": [1, 1.03, 1, 1.03, 1][round(p * 4)]}),
        head: wave(d, 4, lambda p: {"y": [0, -3, 0, -3, 0][round(p * 4)], "rotation": [0, 5, 0, -5, 0][round(p * 4)]}),
    })
    # eat: the hand brings food to the mouth, the mouth chews, the head bobs.
    d = 0.8
    f.movement("eat", d, True, 0.2, {
        "mouth": [key(0, "step", display=OPEN), key(0.2, "step", display=CHEW), key(0.4, "step", display=SHUT),
                  key(0.6, "step", display=CHEW), key(0.8, display=OPEN)],
        "armL": [key(0, "inOut", rotation=-150), key(0.4, "inOut", rotation=-118), key(0.8, rotation=-150)],
        head: [key(0, "inOut", rotation=-3), key(0.2, "inOut", y=-4, rotation=2), key(0.4, "inOut", rotation=-3),
               key(0.6, "inOut", y=-4, rotation=2), key(0.8, rotation=-3)],
        "eyes": [key(0, display=1)],
        "body": [key(0, "inOut"), key(0.4, "inOut", scaleX=1.03, scaleY=0.98), key(0.8)],
    })
    # happy: jumps with the arms up, squashes on landing.
    d = 0.7
    f.movement("happy", d, True, 0.1, {
        "root": [key(0, "out"), key(0.3, "in", y=48), key(0.55, "out"), key(0.7)],
        "hip": [key(0, "out", scaleY=0.9, scaleX=1.06), key(0.15, "out", scaleY=1.05), key(0.55, "out", scaleY=0.9, scaleX=1.06), key(0.7, scaleY=0.9, scaleX=1.06)],
        "armL": [key(0, "out", rotation=120), key(0.3, "inOut", rotation=155), key(0.7, rotation=120)],
        "armR": [key(0, "out", rotation=-120), key(0.3, "inOut", rotation=-155), key(0.7, rotation=-120)],
        "legL": [key(0, "out"), key(0.3, "inOut", rotation=12, y=4), key(0.55, "out"), key(0.7)],
        "legR": [key(0, "out"), key(0.3, "inOut", rotation=-12, y=4), key(0.55, "out"), key(0.7)],
        "mouth": [key(0, display=OPEN)],
        "eyes": [key(0, display=1)],
    })
    # Only the movements this figure needs.
    keep = keep or {"walk", "idle", "eat", "happy", *talks}
    f.movements = [m for m in f.movements if m["name"] in keep]


# ---------------------------------------------------------------- the five

def bear():
    c = {"base": "#B5703C", "shade": "#7A4A2A", "belly": "#E7C08F", "feet": "#9A5C30"}
    hy = -228.0

    def head():
        return (shaded(ellipse(0, hy, 74, 66), c["base"], c["shade"], 148)
                + plain(ellipse(0, hy + 26, 34, 25), c["belly"], sw=SW * 0.8)
                + plain(ellipse(0, hy + 12, 11, 8), "#4A2C1D", stroke=None)
                + plain(ellipse(-3, hy + 10, 4, 2.5), "#FFFFFF", stroke=None, opacity=0.6)
                + cheek(-46, hy + 22, 12) + cheek(46, hy + 22, 12))

    def ears():
        out = {}
        for side, sx in (("L", -1), ("R", 1)):
            x, y = 52 * sx, hy - 50
            out[side] = ((x * 0.8, y + 16), shaded(circle(x, y, 24), c["base"], c["shade"], 48, hl=False)
                         + plain(circle(x, y + 2, 12), c["belly"], stroke=None))
        return out

    def bow():
        return (plain(path("M0,-168 L-26,-180 Q-32,-168 -26,-156 Z"), "#E8483B", sw=SW * 0.8)
                + plain(path("M0,-168 L26,-180 Q32,-168 26,-156 Z"), "#E8483B", sw=SW * 0.8)
                + plain(circle(0, -168, 7), "#F28C28", sw=SW * 0.8))

    def tail():
        return ((50, -70), shaded(circle(58, -64, 13), c["base"], c["shade"], 26, hl=False))

    return biped("bear", c, hy, head, ears, tail, bow, mouth_y=hy + 30,
                 talks=("talk1", "talk2", "talk3", "talk4"))


def eyu():
    c = {"base": "#5DBB46", "shade": "#3E8E2F", "belly": "#FFF1A8", "feet": "#4FA83A"}
    hy = -226.0

    def head():
        # Seen a little from the side: the long snout points to the left, the eyes sit in
        # bumps on top, a row of round teeth shows along the jaw.
        skull = path(f"M-20,{hy - 40} Q30,{hy - 66} 66,{hy - 24} Q80,{hy + 20} 50,{hy + 44} "
                     f"Q0,{hy + 58} -40,{hy + 50} L-98,{hy + 44} Q-122,{hy + 36} -116,{hy + 14} "
                     f"Q-110,{hy - 4} -80,{hy - 8} Q-50,{hy - 14} -20,{hy - 40} Z")
        teeth = "".join(plain(path(f"M{x},{hy + 40} l5,9 l5,-9 Z"), "#FFFFFF", sw=SW * 0.5) for x in (-96, -80, -64, 22, 36))
        return (teeth + shaded(skull, c["base"], c["shade"], 190, light=(-10.0, hy - 30))
                + plain(ellipse(-106, hy + 8, 4, 3), OUT, stroke=None) + plain(ellipse(-94, hy + 6, 4, 3), OUT, stroke=None)
                + "".join(plain(circle(x, y, 4), "#3E8E2F", stroke=None) for x, y in ((36, hy - 14), (50, hy), (24, hy + 4)))
                + shaded(circle(-34, hy - 44, 22), c["base"], c["shade"], 44, hl=False)
                + shaded(circle(12, hy - 50, 22), c["base"], c["shade"], 44, hl=False)
                + plain(circle(-34, hy - 44, 15), "#FFFFFF", sw=SW * 0.7)
                + plain(circle(12, hy - 50, 15), "#FFFFFF", sw=SW * 0.7)
                + cheek(40, hy + 24, 12))

    def tail():
        t = path("M30,-70 Q90,-78 120,-40 Q132,-18 112,-14 Q96,-40 40,-44 Z")
        spikes = "".join(plain(path(f"M{x},{y} l6,-12 l8,11 Z"), "#3E8E2F", sw=SW * 0.6) for x, y in ((64, -70), (86, -64), (104, -52)))
        return ((36, -58), spikes + shaded(t, c["base"], c["shade"], 90, hl=False))

    def extra():  # belly stripes and a yellow bow
        return ("".join(line(f"M-22,{y} Q0,{y + 5} 22,{y}", stroke="#E3CB6A", sw=2.5) for y in (-120, -104, -88))
                + plain(path("M0,-170 L-22,-182 Q-27,-170 -22,-158 Z"), "#FFD93D", sw=SW * 0.8)
                + plain(path("M0,-170 L22,-182 Q27,-170 22,-158 Z"), "#FFD93D", sw=SW * 0.8)
                + plain(circle(0, -170, 6), "#F28C28", sw=SW * 0.8))

    # The eyes sit in the bumps on top; the wide mouth runs across the snout.
    return biped("eYu", c, hy, head, None, tail, extra, eyes=(23.0, 9.0), eye_y=hy - 45, eye_x=-11.0, mouth_y=hy + 36,
                 mouth_x=-40.0, mouth_w=56)


def giraffa():
    c = {"base": "#FFD93D", "shade": "#F2B92B", "belly": "#FFF1A8", "feet": "#B5703C"}
    hy = -306.0
    spots = [(-30, -150, 13), (28, -132, 11), (-12, -95, 10), (34, -90, 8), (-40, -110, 7)]

    def extra():
        return ("".join(plain(ellipse(x, y, r * 1.2, r), "#F28C28", stroke=None) for x, y, r in spots)
                + plain(path("M-40,-166 Q0,-150 40,-166 L44,-156 Q0,-138 -44,-156 Z"), "#8E5DB8", sw=SW * 0.8))

    neck_svg = (shaded(path("M-20,-240 L-24,-160 Q0,-150 24,-160 L20,-240 Z"), c["base"], c["shade"], 44, hl=False)
                + "".join(plain(ellipse(x, y, 7, 6), "#F28C28", stroke=None) for x, y in ((-8, -222), (9, -200), (-7, -178))))

    def head():
        return (shaded(ellipse(0, hy, 62, 58), c["base"], c["shade"], 124)
                + plain(ellipse(0, hy + 34, 40, 26), "#FFF1A8", sw=SW * 0.8)
                + plain(ellipse(-12, hy + 32, 4, 3), OUT, stroke=None) + plain(ellipse(12, hy + 32, 4, 3), OUT, stroke=None)
                + plain(ellipse(-34, hy - 24, 8, 6), "#F28C28", stroke=None) + plain(ellipse(36, hy - 30, 6, 5), "#F28C28", stroke=None)
                + cheek(-42, hy + 16, 11) + cheek(42, hy + 16, 11))

    def ears():
        out = {}
        for side, sx in (("L", -1), ("R", 1)):
            horn = (line(f"M{16 * sx},{hy - 50} L{20 * sx},{hy - 82}", sw=7) + line(f"M{16 * sx},{hy - 50} L{20 * sx},{hy - 82}", stroke="#B5703C", sw=3)
                    + plain(circle(20 * sx, hy - 86, 9), "#B5703C"))
            ear = plain(path(f"M{50 * sx},{hy - 22} Q{86 * sx},{hy - 38} {92 * sx},{hy - 24} Q{80 * sx},{hy - 6} {50 * sx},{hy - 8} Z"),
                        c["base"]) + plain(ellipse(72 * sx, hy - 21, 10, 5), "#F7A1C4", stroke=None)
            out[side] = ((48 * sx, hy - 16), horn + ear)
        return out

    def tail():
        return ((44, -80), line("M44,-80 Q70,-70 74,-40", sw=7) + line("M44,-80 Q70,-70 74,-40", stroke=c["base"], sw=3)
                + plain(path("M74,-44 Q86,-30 76,-18 Q62,-28 74,-44 Z"), "#B5703C"))

    return biped("giraffa", c, hy, head, ears, tail, extra, neck=((0.0, -164.0), neck_svg),
                 eyes=(24.0, 12.0), mouth_y=hy + 44, mouth_w=24, walk={"neck": 2.5})


def rabit():
    c = {"base": "#FFFFFF", "shade": "#D9E2EA", "belly": "#FDEAF3", "feet": "#F5E1F0"}
    hy = -226.0

    def head():
        return (shaded(ellipse(0, hy, 68, 62), c["base"], c["shade"], 136)
                + plain(path(f"M-6,{hy + 14} L6,{hy + 14} L0,{hy + 21} Z"), "#F7A1C4", sw=SW * 0.7)
                + "".join(line(f"M{sx * 20},{hy + 20} L{sx * 44},{hy + 14 + dy}", sw=1.8) for sx in (-1, 1) for dy in (-4, 6))
                + cheek(-40, hy + 24, 12) + cheek(40, hy + 24, 12))

    def ears():
        out = {}
        for side, sx in (("L", -1), ("R", 1)):
            x = 28 * sx
            outer = path(f"M{x - 18},{hy - 40} Q{x - 24 + 10 * sx},{hy - 150} {x + 6 * sx},{hy - 156} "
                         f"Q{x + 24 + 10 * sx},{hy - 150} {x + 18},{hy - 40} Z")
            inner = path(f"M{x - 8},{hy - 52} Q{x - 10 + 8 * sx},{hy - 134} {x + 6 * sx},{hy - 138} "
                         f"Q{x + 12 + 8 * sx},{hy - 134} {x + 8},{hy - 52} Z")
            out[side] = ((x, hy - 44), shaded(outer, c["base"], c["shade"], 44, hl=False) + plain(inner, "#F7A1C4", stroke=None))
        return out

    def extra():  # a purple pinafore with a pocket
        return (plain(path("M-40,-150 L40,-150 Q52,-100 44,-66 Q0,-54 -44,-66 Q-52,-100 -40,-150 Z"), "#8E5DB8", sw=SW * 0.8)
                + plain(rrect(-16, -118, 32, 24, 8), "#A77BD0", sw=SW * 0.6)
                + line("M-34,-150 L-44,-170", sw=6) + line("M34,-150 L44,-170", sw=6)
                + line("M-34,-150 L-44,-170", stroke="#8E5DB8", sw=3) + line("M34,-150 L44,-170", stroke="#8E5DB8", sw=3))

    def tail():
        return ((44, -74), shaded(circle(56, -70, 16), c["base"], c["shade"], 32, hl=False))

    return biped("rabit", c, hy, head, ears, tail, extra, eyes=(26.0, 13.0), mouth_y=hy + 28, mouth_w=22,
                 walk={"hop": True})


def monkey():
    c = {"base": "#8A5532", "shade": "#6A3C20", "belly": "#E7C08F", "feet": "#E7C08F"}
    hy = -228.0

    def head():
        face = path(f"M0,{hy - 20} Q-30,{hy - 52} -52,{hy - 18} Q-66,{hy + 26} -36,{hy + 48} Q0,{hy + 64} 36,{hy + 48} "
                    f"Q66,{hy + 26} 52,{hy - 18} Q30,{hy - 52} 0,{hy - 20} Z")
        return (shaded(ellipse(0, hy, 72, 66), c["base"], c["shade"], 144)
                + plain(face, "#E7C08F", sw=SW * 0.8)
                + plain(path(f"M-10,{hy - 60} Q0,{hy - 86} 6,{hy - 62}"), c["base"])
                + plain(ellipse(-6, hy + 18, 3.5, 3), OUT, stroke=None) + plain(ellipse(6, hy + 18, 3.5, 3), OUT, stroke=None)
                + cheek(-38, hy + 24, 11) + cheek(38, hy + 24, 11))

    def ears():
        out = {}
        for side, sx in (("L", -1), ("R", 1)):
            x = 74 * sx
            out[side] = ((60 * sx, hy), shaded(circle(x, hy + 2, 24), c["base"], c["shade"], 48, hl=False)
                         + plain(circle(x, hy + 2, 13), "#F7A1C4", stroke=None))
        return out

    def extra():  # a yellow T-shirt with a banana badge
        return (plain(path("M-50,-160 Q0,-176 50,-160 Q60,-120 52,-96 Q0,-84 -52,-96 Q-60,-120 -50,-160 Z"), "#FFD93D", sw=SW * 0.8)
                + plain(path("M-12,-138 Q0,-112 18,-130 Q4,-120 -12,-138 Z"), "#F28C28", sw=SW * 0.6))

    def tail():
        t = "M40,-76 Q96,-84 96,-132 Q96,-160 72,-160 Q54,-158 60,-138 Q66,-126 76,-134"
        return ((40, -76), line(t, sw=13) + line(t, stroke=c["base"], sw=7))

    return biped("monkey", c, hy, head, ears, tail, extra, eyes=(22.0, 12.0), mouth_y=hy + 34, mouth_w=28,
                 walk={"tail": 22, "swing": 30})


ALL = [eyu, bear, giraffa, rabit, monkey]
