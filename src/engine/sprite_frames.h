// Sprite-sheet frames: the frame lists (.plist, the XML property list that sprite-sheet packers
// write) read into named frames of the sheet's texture, so that sprites, image views and figures
// can be made from a frame name.
//
//   eng::FrameCache::shared().addSheet("picTinker/ani/bear/bear0.plist", "picTinker/ani/bear/bear0.vexth");
//   auto head = eng::FrameCache::shared().makeSprite("bear_head.png");
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sprite.h"
#include "engine/texture.h"

namespace eng {

// What a frame list says, before any texture is attached.
struct FrameList {
  struct Entry {
    std::string name;
    SpriteFrame frame;  // no texture yet
  };
  std::vector<Entry> frames;       // in file order
  std::string textureFileName;     // metadata's textureFileName (relative to the list), may be empty
};

// Reads a frame list: a root dict with "frames" (name -> dict with "frame" "{{x,y},{w,h}}",
// "offset" "{x,y}", "rotated", "sourceSize" "{w,h}"; or the older "x", "y", "width", "height",
// "offsetX", "offsetY", "originalWidth", "originalHeight"; or "textureRect", "spriteOffset",
// "textureRotated", "spriteSourceSize") and "metadata" (with "textureFileName"). nullopt, with
// one line naming `what` and the frame at fault, when the bytes are not such a list.
std::optional<FrameList> readFrameList(std::span<const std::uint8_t> bytes, std::string_view what);

// A frame list's rectangles are pixels of the picture as authored (Director::contentScaleFactor);
// this scales a frame read from one to the pixels of `texture` (halved for a 1x form).
void fitToTexture(SpriteFrame& frame, const Texture& texture);
// Scales a frame's rectangle, offset and source size by k (to a sheet of another form).
void scaleFrame(SpriteFrame& frame, float k);

class FrameCache {
 public:
  static FrameCache& shared();

  // Reads the frame list through files::readFile and registers its frames by name (a later sheet's
  // frame replaces an earlier one of the same name), each sharing the sheet's texture from the
  // texture cache: `picture`, or else the list's textureFileName taken relative to the list's
  // folder, or else the list's path with ".png". False, with a log line, and nothing registered
  // when the list or its picture cannot be read or a frame lies outside the picture. A sheet
  // already added is not read again.
  bool addSheet(std::string_view frameList, std::string_view picture = {});

  bool has(std::string_view name) const;
  // The frame of that name; an invalid frame (draws nothing) with a log line when there is none.
  SpriteFrame frame(std::string_view name) const;
  // A sprite showing the frame; an empty sprite (never null) with a log line when there is none.
  std::unique_ptr<Sprite> makeSprite(std::string_view name) const;

  std::size_t size() const { return frames_.size(); }
  void clear();

 private:
  std::map<std::string, SpriteFrame, std::less<>> frames_;
  std::set<std::string, std::less<>> sheets_;  // "list|picture" of the sheets added
};

}  // namespace eng
