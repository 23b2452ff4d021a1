#!/usr/bin/env python3
"""Writes the figures' part pictures and animation descriptions under assets/armatures/.

    python3 tools/armatures/make_armatures.py            # every figure
    python3 tools/armatures/make_armatures.py bear smoke # some
    python3 tools/armatures/make_armatures.py --preview DIR [names]  # also pose strips as PNG

The output is committed; run this after changing a figure. It needs rsvg-convert.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import customers  # noqa: E402
import others  # noqa: E402
from rig import preview, write_figure  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "armatures")

# name -> (builder, cutting box in canvas points (x, y, w, h))
FIGURES = {
    "lihua": (others.lihua, (-500, -300, 1000, 600)),
    "tinker": (others.tinker, (-250, -460, 500, 500)),
    "smoke": (others.smoke, (-150, -300, 300, 320)),
    "eYu": (customers.eyu, (-250, -400, 500, 420)),
    "bear": (customers.bear, (-250, -400, 500, 420)),
    "giraffa": (customers.giraffa, (-250, -440, 500, 460)),
    "rabit": (customers.rabit, (-250, -440, 500, 460)),
    "monkey": (customers.monkey, (-250, -400, 500, 420)),
}


def main(argv):
    out_dir = None
    if argv[:1] == ["--preview"]:
        out_dir, argv = argv[1], argv[2:]
        os.makedirs(out_dir, exist_ok=True)
    names = argv or list(FIGURES)
    for name in names:
        build, box = FIGURES[name]
        fig = build()
        doc, boxes = write_figure(fig, ROOT, box)
        print(f"{name}: {len(fig.bones)} bones, {len(boxes)} frames, movements "
              + ", ".join(m["name"] for m in fig.movements))
        if out_dir:
            frames = [(None, 0.0)]
            for m in fig.movements:
                frames += [(m["name"], m["duration"] * p) for p in (0.25, 0.5, 0.75)]
            preview(fig, boxes, frames, os.path.join(out_dir, name + ".png"), box, 0.5)


if __name__ == "__main__":
    main(sys.argv[1:])
