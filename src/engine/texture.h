// A decoded picture, shared by the sprites that show it, and the frame (a rectangle of it).
// Sizes of textures and frame rectangles are in pixels of the texture; a sprite's content size in
// points is pixels / the texture's scale (2 for pictures as authored, 1 for their 1x forms), so a
// picture shows at the same size in points at either scale.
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
  // Pixels per point: 2 (pictures are authored at 2 px per point, render targets), 1 for a
  // picture loaded in its 1x form.
  float scale() const { return scale_; }
  void setScale(float pixelsPerPoint) { scale_ = pixelsPerPoint; }
  // Every pixel is opaque (a JPEG): drawn at full opacity with alpha blending, it is drawn as a
  // plain copy instead, which gives the same pixels faster.
  bool opaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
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
  float scale_ = 2;
  bool opaque_ = false;
  std::unique_ptr<Native> native_;
};

// A rectangle of a texture, as sprite sheets describe it. A default SpriteFrame has no texture and
// draws nothing.
struct SpriteFrame {
  std::shared_ptr<Texture> texture;
  Rect rect;             // pixels of the texture, y down from its top-left
  bool rotated = false;  // stored turned 90 degrees clockwise in the sheet
  Vec2 offset;           // pixels, centre of the trimmed rectangle relative to the untrimmed centre (y up)
  Size originalSize;     // pixels, untrimmed size; zero means rect.size

  // The whole picture.
  static SpriteFrame whole(std::shared_ptr<Texture> texture);
  bool valid() const { return texture != nullptr; }
};

}  // namespace eng
