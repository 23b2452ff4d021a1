// Shelf packing of a figure's part pictures into one sheet, and the sheet's frame list.
#pragma once
#include <string>
#include <vector>

namespace tk {

struct PackItem {
  std::string name;  // frame name, e.g. "head.png"
  int w = 0, h = 0;
  int x = 0, y = 0;  // filled by packShelves
};

struct PackResult {
  int width = 0, height = 0;
};

// Places every item on horizontal shelves, tallest first (ties by name, so the result depends
// only on the input set, not its order), leaving `padding` pixels around each item. The sheet is
// a power of two wide, chosen so that the sheet comes out roughly square; its height is the used
// height rounded up to a multiple of 4.
PackResult packShelves(std::vector<PackItem>& items, int padding = 2);

// The same layout at half the size, for the sheet built at 1 px per point from parts rendered at half
// their size: every place and size halved, exactly. False (and `half` unchanged) when a part, a
// place or the sheet is an odd number of pixels, which cannot halve exactly.
bool halveLayout(const std::vector<PackItem>& items, const PackResult& sheet, std::vector<PackItem>& half,
                 PackResult& halfSheet);

// The frame list as an XML property list: "frames" (name -> frame rectangle, zero offset, not
// rotated, source size) and "metadata" (format 2, texture file name, sheet size).
std::string framePlist(const std::vector<PackItem>& items, const PackResult& sheet,
                       const std::string& textureFileName);

}  // namespace tk
