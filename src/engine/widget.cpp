/*
 * Turns touches into highlight state and callback events, and draws the two widget kinds that have
 * a look of their own. A touch-enabled widget holds one listener at the director's dispatcher; its
 * handlers hit-test the touch, update the highlight, call the change hook and then the callback.
 * Changes of state do not draw anything themselves: they mark the scene changed, and the next draw
 * reads the current fields. Panel draws one coloured quad, while Button picks one of its three
 * pictures at that moment.
 */
#include "engine/widget.h"

#include "engine/director.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"

namespace eng {

Widget::Widget() { setAnchorPoint({0.5f, 0.5f}); }

Widget::~Widget() {
  // An id of 0 means that nothing is registered. The handlers capture this, so the listener must
  // not outlive the widget.
  if (listener_) Director::shared().dispatcher().removeListener(listener_);
}

bool Widget::hitTest(Vec2 world) const {
  const Vec2 p = convertToNodeSpace(world);
  const Size s = contentSize();
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

void Widget::emit(TouchEventType type) {
  if (!callback_) return;
  auto cb = callback_;  // the callback may replace itself or release this widget
  cb(this, type);
}

// The setting is copied into the listener when it is made, so a registered widget needs a new one.
// The flag is cleared by hand first, or setTouchEnabled would find nothing to change and return.
void Widget::setSwallowTouches(bool swallow) {
  if (swallow == swallow_) return;
  swallow_ = swallow;
  if (touchEnabled_) {
    touchEnabled_ = false;  // register again with the new setting
    setTouchEnabled(true);
  }
}

void Widget::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  // The listener stays registered while the widget is disabled; onBegan tests enabled_ and turns
  // new touches down.
  enabled_ = enabled;
  onEnabledChanged();
  markSceneChanged();
}

void Widget::setTouchEnabled(bool enabled) {
  // Flag and listener must both agree with the request before the work is skipped. When
  // setSwallowTouches has cleared the flag, the old listener is still there and is removed below
  // before another is added.
  if (enabled == touchEnabled_ && (listener_ != 0) == enabled) return;
  touchEnabled_ = enabled;
  EventDispatcher& d = Director::shared().dispatcher();
  if (listener_) {
    d.removeListener(listener_);
    listener_ = 0;
  }
  if (!enabled) return;
  TouchListener l;
  l.swallowTouches = swallow_;
  // The listener is bound to this widget: it never runs after the widget is released.
  l.onBegan = [this](const Touch& t) {
    // Refused before any field is written, so an unclaimed touch leaves the positions and
    // highlight of the last one alone.
    if (!touchEnabled_ || !enabled_ || !hitTest(t.location())) return false;
    began_ = moved_ = t.location();
    highlighted_ = true;
    onHighlightChanged();
    // In each handler emit comes after the last use of a member, because the callback may release
    // this widget.
    emit(TouchEventType::Began);
    return true;
  };
  l.onMoved = [this](const Touch& t) {
    moved_ = t.location();
    const bool inside = hitTest(moved_);
    // The hook runs only when the finger crosses the edge, but Moved is sent for every move,
    // inside or out.
    if (inside != highlighted_) {
      highlighted_ = inside;
      onHighlightChanged();
    }
    emit(TouchEventType::Moved);
  };
  l.onEnded = [this](const Touch& t) {
    ended_ = t.location();
    const bool inside = hitTest(ended_);
    // Cleared before the callback runs, so that it already sees the widget as released.
    highlighted_ = false;
    onHighlightChanged();
    emit(inside ? TouchEventType::Ended : TouchEventType::Cancelled);
  };
  l.onCancelled = [this](const Touch& t) {
    ended_ = t.location();
    highlighted_ = false;
    onHighlightChanged();
    emit(TouchEventType::Cancelled);
  };
  listener_ = d.addTouchListener(std::move(l), *this);
}

// --- Panel ---------------------------------------------------------------------------------

Panel::Panel() { setAnchorPoint({0, 0}); }

void Panel::setBackgroundColor(Color3B color, std::uint8_t opacity) {
  background_ = color;
  backgroundOpacity_ = opacity;
  markSceneChanged();
}

namespace {
void fillRect(RenderQueue& queue, float order, const AffineTransform& toPixels, Size size, Color4B color) {
  if (color.a == 0 || size.width <= 0 || size.height <= 0) return;
  const Vec2 pts[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
  Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {toPixels.apply(pts[i]), color, {0, 0}};
  queue.addQuad(order, nullptr, BlendMode::Alpha, v);
}
}  // namespace

void Panel::draw(RenderQueue& queue, const AffineTransform& toPixels, bool) {
  if (backgroundOpacity_ == 0) return;
  const Color4B c = drawColor();
  // Adding 127 rounds the product to the nearest step: 150 and 200 give 30127 / 255 = 118, where
  // plain division gives 117. The colour channels below are cut down instead.
  const auto a = static_cast<std::uint8_t>((c.a * backgroundOpacity_ + 127) / 255);
  fillRect(queue, globalZOrder(), toPixels, contentSize(),
           {static_cast<std::uint8_t>(background_.r * c.r / 255), static_cast<std::uint8_t>(background_.g * c.g / 255),
            static_cast<std::uint8_t>(background_.b * c.b / 255), a});
}

// --- Button --------------------------------------------------------------------------------

Button::Button() {
  // Every slot holds a Picture from here on, so loading, shownPicture and draw use the pointers
  // without a null check; an unloaded slot is told by its frame.
  for (auto& p : pictures_) p = std::make_unique<Picture>();
  setTouchEnabled(true);
}

Button::~Button() = default;

std::unique_ptr<Button> Button::create(std::string_view normal, std::string_view pressed, std::string_view disabled) {
  auto b = std::make_unique<Button>();
  b->loadTextures(normal, pressed, disabled);
  return b;
}

namespace {
void loadInto(Picture& p, std::string& path, std::string_view file) {
  // The path is kept even when the picture fails to load. An empty name skips the texture cache
  // and passes a null texture.
  path = std::string(file);
  p.setFrame(SpriteFrame::whole(file.empty() ? nullptr : TextureCache::shared().addImage(file)));
}
}  // namespace

void Button::loadTextureNormal(std::string_view path) {
  loadInto(*pictures_[0], paths_[0], path);
  // Only the normal picture sets the content size, which is also the touch area; draw hands the
  // same size to whichever picture is shown.
  setContentSize(pictures_[0]->pointSize());
  markSceneChanged();
}

void Button::loadTexturePressed(std::string_view path) {
  loadInto(*pictures_[1], paths_[1], path);
  markSceneChanged();
}

void Button::loadTextureDisabled(std::string_view path) {
  loadInto(*pictures_[2], paths_[2], path);
  markSceneChanged();
}

void Button::loadTextures(std::string_view normal, std::string_view pressed, std::string_view disabled) {
  loadTextureNormal(normal);
  loadTexturePressed(pressed);
  loadTextureDisabled(disabled);
}

// Disabled goes before pressed, and a state without a valid picture falls through to the next: a
// disabled, highlighted button with no disabled picture shows its pressed one.
int Button::shownPicture() const {
  if (!isEnabled() && pictures_[2]->frame().valid()) return 2;
  if (isHighlighted() && pictures_[1]->frame().valid()) return 1;
  return 0;
}

// The picture is chosen in draw, so a change of state only has to ask for a new frame.
void Button::onHighlightChanged() { markSceneChanged(); }
void Button::onEnabledChanged() { markSceneChanged(); }

void Button::draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged) {
  const int index = shownPicture();
  Picture& p = *pictures_[index];
  // A picture shown again after another one may carry corners from an older transform.
  const bool changed = transformChanged || index != shownIndex_;
  shownIndex_ = index;
  p.draw(queue, globalZOrder(), toPixels, changed, contentSize(), drawColor());
}

}  // namespace eng
