/*
 * Turns a picture, or a rectangle of one, into a textured quad for the render queue. Picture holds
 * the frame, the flips and four cached corners, which its draw rebuilds after a change and
 * otherwise reuses. Sprite and ImageView wrap a Picture in the same way: a path goes through the
 * texture cache to a whole-picture frame, the frame goes into the Picture, the content size
 * follows from it, and the scene is marked as changed. Their draw then stretches the picture over
 * the current content size.
 */
#include "engine/sprite.h"

#include <utility>

#include "engine/director.h"
#include "engine/texture_cache.h"

namespace eng {

SpriteFrame SpriteFrame::whole(std::shared_ptr<Texture> texture) {
  SpriteFrame f;
  // The sizes are read before the pointer is moved away below. A null texture leaves the frame
  // without one, and Picture::draw shows nothing for it.
  if (texture) {
    const auto w = static_cast<float>(texture->pixelWidth()), h = static_cast<float>(texture->pixelHeight());
    f.rect = {0, 0, w, h};
    f.originalSize = {w, h};
  }
  f.texture = std::move(texture);
  return f;
}

// --- Picture -------------------------------------------------------------------------------

void Picture::setFrame(SpriteFrame frame) {
  frame_ = std::move(frame);
  // The cached corners were computed from the old frame, so the next visible draw must rebuild
  // them.
  dirty_ = true;
}

Size Picture::pointSize() const {
  if (!frame_.texture) return {};
  const float k = frame_.texture->scale();
  // A frame without an untrimmed size, as from a frame list that gives none, counts as untrimmed.
  // A picture 200 x 100 pixels in size with a texture scale of 2 measures 100 x 50 points.
  const Size px = frame_.originalSize.width > 0 ? frame_.originalSize : frame_.rect.size;
  return {px.width / k, px.height / k};
}

void Picture::setFlipped(bool x, bool y) {
  if (x == flipX_ && y == flipY_) return;
  flipX_ = x;
  flipY_ = y;
  dirty_ = true;
}

void Picture::draw(RenderQueue& queue, float globalOrder, const AffineTransform& toPixels, bool transformChanged,
                   Size size, Color4B color) {
  // The corners depend on both size and toPixels, but neither is compared with the last call:
  // transformChanged must be true when either has changed.
  const Texture* tex = frame_.texture.get();
  if (!tex) return;
  // A change seen while nothing is shown must still reach the corners later.
  dirty_ = dirty_ || transformChanged;
  if (color.a == 0) return;
  if (dirty_) {
    dirty_ = false;
    // Where the trimmed rectangle sits inside the untrimmed picture, in points, stretched to size.
    const Size whole = pointSize();
    const float k = tex->scale();
    // A picture without width or height gets a factor of 0, which avoids dividing by zero.
    const float sx = whole.width > 0 ? size.width / whole.width : 0, sy = whole.height > 0 ? size.height / whole.height : 0;
    const float w = frame_.rect.size.width / k, h = frame_.rect.size.height / k;
    // With k = 1, an 80 x 60 rectangle from a 100 x 100 original, offset (5, -10), spans x from 10
    // + 5 = 15 to 95 and y from 20 - 10 = 10 to 70.
    float x0 = (whole.width - w) * 0.5f + frame_.offset.x / k, y0 = (whole.height - h) * 0.5f + frame_.offset.y / k;
    float x1 = x0 + w, y1 = y0 + h;
    // Mirrors about the middle of the untrimmed picture, so the transparent margin changes sides
    // too: 15 and 95 become 85 and 5. The texture coordinates stay as they are.
    if (flipX_) { x0 = whole.width - x0; x1 = whole.width - x1; }
    if (flipY_) { y0 = whole.height - y0; y1 = whole.height - y1; }
    const Vec2 pts[4] = {{x0 * sx, y0 * sy}, {x1 * sx, y0 * sy}, {x1 * sx, y1 * sy}, {x0 * sx, y1 * sy}};
    // Texture coordinates: the frame's rectangle, y down; a rotated frame is stored turned clockwise.
    const float tw = static_cast<float>(tex->pixelWidth()), th = static_cast<float>(tex->pixelHeight());
    // The rectangle keeps its upright size, so a rotated 80 x 60 frame covers 60 x 80 pixels of
    // the sheet.
    const float rw = frame_.rotated ? frame_.rect.size.height : frame_.rect.size.width;
    const float rh = frame_.rotated ? frame_.rect.size.width : frame_.rect.size.height;
    const float u0 = frame_.rect.origin.x / tw, u1 = (frame_.rect.origin.x + rw) / tw;
    const float v0 = frame_.rect.origin.y / th, v1 = (frame_.rect.origin.y + rh) / th;
    // (s, t): corner of the displayed picture, 0/1 for left/right and bottom/top.
    constexpr float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      const float s = st[i][0], t = st[i][1];
      corners_[i].position = toPixels.apply(pts[i]);
      // For a rotated frame u follows the height and v the width: the picture's top-left (0, 1)
      // reads (u1, v0), the top-right of the stored area. Upright, the same corner reads (u0, v0).
      corners_[i].uv = frame_.rotated ? Vec2{u0 + (u1 - u0) * t, v0 + (v1 - v0) * s}
                                      : Vec2{u0 + (u1 - u0) * s, v1 + (v0 - v1) * t};
    }
  }
  // Set on each visible draw, so fading or tinting needs no rebuild of the corners.
  for (Vertex& v : corners_) v.color = color;
  // With full alpha in both colour and texture, alpha blending would give the source colour
  // anyway, so the quad can be drawn as opaque.
  const bool copy = blend == BlendMode::Alpha && color.a == 255 && tex->opaque();
  queue.addQuad(globalOrder, tex, copy ? BlendMode::Opaque : blend, corners_);
}

// --- Sprite --------------------------------------------------------------------------------

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

std::unique_ptr<Sprite> Sprite::create(std::string_view path) {
  auto s = std::make_unique<Sprite>();
  s->setTexture(path);
  return s;
}

std::unique_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture) {
  auto s = std::make_unique<Sprite>();
  s->setTexture(std::move(texture));
  return s;
}

std::unique_ptr<Sprite> Sprite::createWithFrame(SpriteFrame frame) {
  auto s = std::make_unique<Sprite>();
  s->setSpriteFrame(std::move(frame));
  return s;
}

bool Sprite::setTexture(std::string_view path) {
  auto t = path.empty() ? nullptr : TextureCache::shared().addImage(path);
  // Noted before the pointer is moved away. A failed load still goes on, replacing the old picture
  // with nothing.
  const bool ok = t != nullptr;
  setTexture(std::move(t));
  return ok;
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) { setSpriteFrame(SpriteFrame::whole(std::move(texture))); }

void Sprite::setSpriteFrame(SpriteFrame frame) {
  // The frame goes in first because pointSize reads it. The content size is overwritten, so a
  // custom size must be set again after a change of picture.
  picture_.setFrame(std::move(frame));
  setContentSize(picture_.pointSize());
  markSceneChanged();
}

void Sprite::setTextureRect(Rect pixels) {
  // Starts from a copy to keep the texture, then clears the trimming and rotation that belonged to
  // the old rectangle.
  SpriteFrame f = picture_.frame();
  f.rect = pixels;
  f.originalSize = pixels.size;
  f.offset = {};
  f.rotated = false;
  setSpriteFrame(std::move(f));
}

void Sprite::setFlippedX(bool flipped) {
  // The other axis is passed back unchanged, since setFlipped sets both.
  picture_.setFlipped(flipped, picture_.flippedY());
  markSceneChanged();
}

void Sprite::setFlippedY(bool flipped) {
  picture_.setFlipped(picture_.flippedX(), flipped);
  markSceneChanged();
}

void Sprite::setBlendMode(BlendMode blend) {
  // Blending is no part of the corners, so they stay valid.
  picture_.blend = blend;
  markSceneChanged();
}

void Sprite::draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged) {
  picture_.draw(queue, globalZOrder(), toPixels, transformChanged, contentSize(), drawColor());
}

// --- ImageView -----------------------------------------------------------------------------

ImageView::ImageView() { setAnchorPoint({0.5f, 0.5f}); }

std::unique_ptr<ImageView> ImageView::create(std::string_view path) {
  auto v = std::make_unique<ImageView>();
  // Without a path the load is skipped, so the content size is left untouched rather than set to
  // zero.
  if (!path.empty()) v->loadTexture(path);
  return v;
}

bool ImageView::loadTexture(std::string_view path) {
  auto t = path.empty() ? nullptr : TextureCache::shared().addImage(path);
  const bool ok = t != nullptr;
  // The SpriteFrame argument selects the other overload, which does the rest.
  loadTexture(SpriteFrame::whole(std::move(t)));
  return ok;
}

void ImageView::loadTexture(SpriteFrame frame) {
  picture_.setFrame(std::move(frame));
  setContentSize(picture_.pointSize());
  markSceneChanged();
}

void ImageView::setFlippedX(bool flipped) {
  picture_.setFlipped(flipped, picture_.flippedY());
  markSceneChanged();
}

void ImageView::setFlippedY(bool flipped) {
  picture_.setFlipped(picture_.flippedX(), flipped);
  markSceneChanged();
}

void ImageView::draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged) {
  picture_.draw(queue, globalZOrder(), toPixels, transformChanged, contentSize(), drawColor());
}

}  // namespace eng
