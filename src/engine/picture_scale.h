// Which form of a picture a window loads. Every picture is built at 2 px per point under its path
// and at 1 px per point under "1x/" + path (assets/README.md, "Scales"). A window loads the
// smallest scale that is at least its pixels per point, so a picture is never enlarged on screen
// (beyond a sliver of rounding) and shrunk no more than needed: the 1x form up to 1 pixel per
// point (960 x 540), the 2x form above (1280 x 720, 1920 x 1080, ...).
#pragma once
#include <string>
#include <string_view>

namespace eng {

// 1 for a window of at most about 1 pixel per point (1/64 of slack for a window a pixel or two
// off its size), 2 above; 2 also for a value that is not a positive number.
inline float pictureScaleFor(float pixelsPerPoint) {
  return pixelsPerPoint > 0 && pixelsPerPoint <= 1.0f + 1.0f / 64 ? 1.0f : 2.0f;
}

// The file of a picture's form at a scale: the path as it stands at 2, "1x/" + path at 1.
inline std::string scaledPicturePath(std::string_view path, float scale) {
  if (scale == 1.0f && !path.empty() && path.front() != '/') return "1x/" + std::string(path);
  return std::string(path);
}

}  // namespace eng
