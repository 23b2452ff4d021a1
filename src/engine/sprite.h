// Sprites and image views: nodes that show a picture (or a frame of a sprite sheet).
// A missing or undecodable picture logs one line (from the texture cache) and the node draws nothing;
// its content size is then zero.
#pragma once
#include <memory>
#include <string_view>

#include "engine/node.h"
#include "engine/render.h"
#include "engine/texture.h"
#include "engine/widget.h"

namespace eng {

// The drawing part shared by every node kind that shows a picture.
class Picture {
 public:
  void setFrame(SpriteFrame frame);
  const SpriteFrame& frame() const { return frame_; }
  // Size in points (the untrimmed size / content scale factor).
  Size pointSize() const;
  void setFlipped(bool x, bool y);
  bool flippedX() const { return flipX_; }
  bool flippedY() const { return flipY_; }
  BlendMode blend = BlendMode::Alpha;

  // Queues the picture stretched over the rectangle (0, 0, size) of the node's space.
  void draw(RenderQueue& queue, float globalOrder, const AffineTransform& toPixels, bool transformChanged, Size size,
            Color4B color);

 private:
  SpriteFrame frame_;
  bool flipX_ = false, flipY_ = false;
  bool dirty_ = true;
  Vertex corners_[4];
};

class Sprite : public Node {
 public:
  Sprite();
  // A sprite of a picture file, of a texture, or of a frame. A picture that cannot be loaded gives
  // an empty sprite (never null).
  static std::unique_ptr<Sprite> create(std::string_view path);
  static std::unique_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture);
  static std::unique_ptr<Sprite> createWithFrame(SpriteFrame frame);

  // Re-initialises the sprite with another picture: the texture rectangle becomes the whole picture
  // and the content size follows. False (and the sprite shows nothing) when it cannot be loaded.
  bool setTexture(std::string_view path);
  void setTexture(std::shared_ptr<Texture> texture);
  void setSpriteFrame(SpriteFrame frame);
  // Part of the current texture, in pixels (y down from its top-left).
  void setTextureRect(Rect pixels);
  const std::shared_ptr<Texture>& texture() const { return picture_.frame().texture; }
  const SpriteFrame& spriteFrame() const { return picture_.frame(); }

  void setFlippedX(bool flipped);
  void setFlippedY(bool flipped);
  bool isFlippedX() const { return picture_.flippedX(); }
  bool isFlippedY() const { return picture_.flippedY(); }
  void setBlendMode(BlendMode blend);

  void draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged) override;

 private:
  Picture picture_;
};

// The image view widget of layouts: a picture that can take part in touch dispatch.
class ImageView : public Widget {
 public:
  ImageView();
  static std::unique_ptr<ImageView> create(std::string_view path = {});
  // Re-initialises with another picture (content size follows). False when it cannot be loaded.
  bool loadTexture(std::string_view path);
  void loadTexture(SpriteFrame frame);
  const std::shared_ptr<Texture>& texture() const { return picture_.frame().texture; }
  void setFlippedX(bool flipped);
  void setFlippedY(bool flipped);

  void draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged) override;

 private:
  Picture picture_;
};

}  // namespace eng
