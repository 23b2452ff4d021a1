// A decoded picture, shared by the sprites that show it, and the frame (a rectangle of it).
// Sizes of textures and frame rectangles are in pixels; a sprite's content size in points is
// pixels / contentScaleFactor (2 by default: pictures are authored at 2 px per point).
#pragma once
#include <memory>
#include <string>

#include "engine/types.h"

namespace eng {

class Texture {
 public:
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  // The name it was loaded under (a path or a cache key); empty for render targets.
  const std::string& name() const { return name_; }

  // Platform data (pixels and the uploaded copy); defined by the backend.
  struct Native;
  Native* native() const { return native_.get(); }

  // Backends make textures; game code gets them from the texture cache.
  Texture(std::string name, int width, int height, std::unique_ptr<Native> native);

 private:
  std::string name_;
  int width_ = 0, height_ = 0;
  std::unique_ptr<Native> native_;
};

// A rectangle of a texture, as sprite sheets describe it. A default SpriteFrame has no texture and
// draws nothing.
struct SpriteFrame {
  std::shared_ptr<Texture> texture;
  Rect rect;             // pixels in the texture, y down from its top-left
  bool rotated = false;  // stored turned 90 degrees clockwise in the sheet
  Vec2 offset;           // pixels, centre of the trimmed rectangle relative to the untrimmed centre (y up)
  Size originalSize;     // pixels, untrimmed size; zero means rect.size

  // The whole picture.
  static SpriteFrame whole(std::shared_ptr<Texture> texture);
  bool valid() const { return texture != nullptr; }
};

}  // namespace eng
