/*
 * Lays images out on one texture sheet and writes the plist that says where they lie. packShelves
 * sorts the items, picks a power-of-two width and has placeOnShelves write x and y into them.
 * halveLayout and framePlist read those positions, so the packing has to come first.
 */
#include "pack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tk {

namespace {

// Shelf packing into a sheet `width` wide; returns the used height.
int placeOnShelves(std::vector<PackItem>& items, int width, int padding) {
  int x = padding, y = padding, shelfHeight = 0;
  for (auto& item : items) {
    // At width 64 and padding 2, a second item 30 wide would need 34 + 30 + 2 = 66, so it starts a
    // new shelf. The test x > padding keeps an item too wide for the sheet from leaving an empty
    // shelf behind.
    if (x + item.w + padding > width && x > padding) {
      y += shelfHeight + padding;
      x = padding;
      shelfHeight = 0;
    }
    item.x = x;
    item.y = y;
    x += item.w + padding;
    shelfHeight = std::max(shelfHeight, item.h);
  }
  return y + shelfHeight + padding;
}

}  // namespace

PackResult packShelves(std::vector<PackItem>& items, int padding) {
  // Tallest first, so that neighbours on a shelf are close in height and little room is wasted.
  // The name settles ties, so the layout does not depend on the input order when names differ.
  std::sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) {
    if (a.h != b.h) return a.h > b.h;
    if (a.w != b.w) return a.w > b.w;
    return a.name < b.name;
  });
  long area = 0;
  int widest = 0;
  for (const auto& item : items) {
    area += static_cast<long>(item.w + padding) * (item.h + padding);
    widest = std::max(widest, item.w + 2 * padding);
  }
  int width = 64;
  while (width < widest) width *= 2;
  // Widen while the sheet would come out more than twice as tall as wide.
  while (static_cast<long>(width) * width * 2 < area * 2 && width < 8192) width *= 2;
  int height = placeOnShelves(items, width, padding);
  // Checks the real height this time. A new try writes all positions again, so they match the last
  // width.
  while (height > 2 * width && width < 8192) {
    width *= 2;
    height = placeOnShelves(items, width, padding);
  }
  // Rounds the height up to a multiple of 4: 37 gives 40.
  return {width, (height + 3) / 4 * 4};
}

bool halveLayout(const std::vector<PackItem>& items, const PackResult& sheet, std::vector<PackItem>& half,
                 PackResult& halfSheet) {
  auto even = [](int v) { return v % 2 == 0; };
  // Everything is checked before half is written, so the outputs are untouched on false. An odd
  // value would lose half a pixel in the division.
  if (!even(sheet.width) || !even(sheet.height)) return false;
  for (const auto& item : items)
    if (!even(item.x) || !even(item.y) || !even(item.w) || !even(item.h)) return false;
  half = items;
  for (auto& item : half) {
    item.x /= 2;
    item.y /= 2;
    item.w /= 2;
    item.h /= 2;
  }
  halfSheet = {sheet.width / 2, sheet.height / 2};
  return true;
}

std::string framePlist(const std::vector<PackItem>& items, const PackResult& sheet,
                       const std::string& textureFileName) {
  // Sorts pointers, so the caller's items keep their order.
  std::vector<const PackItem*> byName;
  for (const auto& item : items) byName.push_back(&item);
  std::sort(byName.begin(), byName.end(), [](auto* a, auto* b) { return a->name < b->name; });

  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
  char buf[512];
  for (const auto* item : byName) {
    std::snprintf(buf, sizeof buf,
                  "    <key>%s</key>\n    <dict>\n"
                  "      <key>frame</key>\n      <string>{{%d,%d},{%d,%d}}</string>\n"
                  "      <key>offset</key>\n      <string>{0,0}</string>\n"
                  "      <key>rotated</key>\n      <false/>\n"
                  "      <key>sourceColorRect</key>\n      <string>{{0,0},{%d,%d}}</string>\n"
                  "      <key>sourceSize</key>\n      <string>{%d,%d}</string>\n"
                  "    </dict>\n",
                  item->name.c_str(), item->x, item->y, item->w, item->h, item->w, item->h, item->w,
                  item->h);
    out += buf;
  }
  std::snprintf(buf, sizeof buf,
                "  </dict>\n  <key>metadata</key>\n  <dict>\n"
                "    <key>format</key>\n    <integer>2</integer>\n"
                "    <key>size</key>\n    <string>{%d,%d}</string>\n"
                "    <key>textureFileName</key>\n    <string>%s</string>\n"
                "  </dict>\n</dict>\n</plist>\n",
                sheet.width, sheet.height, textureFileName.c_str());
  out += buf;
  return out;
}

}  // namespace tk
