// The view: where a scene's points land in the frame's pixels.
//
// A scene is laid out for the view of the frame it was built in (fixed height: 540 points fill the
// frame's height, the width follows the aspect ratio). When the frame changes shape under a running
// scene (the window is resized), the scene is shown whole, scaled to fit and centred, with bars
// beside or above it, until the next scene is built for the new shape.
#pragma once
#include <cmath>

#include "engine/types.h"

namespace eng {

// The fixed-height view of a frame of pixels: 540 points high, as wide as the aspect ratio gives.
inline Size fixedHeightView(Size frame, float designHeight = 540) {
  return {designHeight * frame.width / frame.height, designHeight};
}

// A view of points fitted into a frame of pixels.
struct ViewFit {
  float scale = 1;  // pixels per point
  Vec2 offset;      // pixels from the frame's top-left corner to the view's top-left corner
  Size view;        // the view in points

  static ViewFit of(Size view, Size frame) {
    ViewFit f;
    f.view = view;
    if (view.width <= 0 || view.height <= 0 || frame.width <= 0 || frame.height <= 0) return f;
    // Compared by cross-multiplying, so a view of the frame's own shape takes the height branch and
    // fills the frame with no offset, whatever the rounding of its width.
    if (view.width * frame.height <= frame.width * view.height * 1.0001f) {
      f.scale = frame.height / view.height;
      f.offset = {std::round((frame.width - view.width * f.scale) / 2), 0};
    } else {
      f.scale = frame.width / view.width;
      f.offset = {0, std::round((frame.height - view.height * f.scale) / 2)};
    }
    return f;
  }

  // World points (y up from the view's bottom-left) to frame pixels (y down), and back.
  AffineTransform toPixels() const {
    return {scale, 0, 0, -scale, offset.x, offset.y + view.height * scale};
  }
  Vec2 pixelsOf(Vec2 world) const { return toPixels().apply(world); }
  Vec2 worldOf(Vec2 pixels) const {
    return {(pixels.x - offset.x) / scale, (offset.y + view.height * scale - pixels.y) / scale};
  }
  // True when the view covers the whole frame (no bars).
  bool fills(Size frame) const {
    return offset.x <= 0 && offset.y <= 0 && view.width * scale >= frame.width - 0.5f &&
           view.height * scale >= frame.height - 0.5f;
  }
};

}  // namespace eng
