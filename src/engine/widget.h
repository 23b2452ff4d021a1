// Widgets: the node kinds of layouts that can take part in touch dispatch.
//
// A touch-enabled widget is asked like any listener bound to a node (scene-graph priority): it
// claims a touch that goes down inside its content rectangle (hit-tested in its own space, so scale,
// rotation and mirroring count) and swallows it. Its callback gets Began, Moved for every move,
// then Ended when the finger is lifted inside, or Cancelled when lifted outside or when the touch is
// cancelled.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/input.h"
#include "engine/node.h"

namespace eng {

class Picture;

enum class TouchEventType { Began, Moved, Ended, Cancelled };

class Widget : public Node {
 public:
  using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;

  Widget();
  ~Widget() override;
  static std::unique_ptr<Widget> create() { return std::make_unique<Widget>(); }

  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  void addTouchEventListener(TouchCallback callback) { callback_ = std::move(callback); }
  void setSwallowTouches(bool swallow);
  // A disabled widget claims no touch (a button then shows its disabled picture, if it has one).
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  bool isHighlighted() const { return highlighted_; }

  // Whether a world point lies inside the content rectangle.
  bool hitTest(Vec2 world) const;
  // Where the current (or last) touch went down and where it is, in world points.
  Vec2 touchBeganPosition() const { return began_; }
  Vec2 touchMovePosition() const { return moved_; }
  Vec2 touchEndPosition() const { return ended_; }

 protected:
  virtual void onHighlightChanged() {}
  virtual void onEnabledChanged() {}

 private:
  void emit(TouchEventType type);
  TouchCallback callback_;
  ListenerId listener_ = 0;
  bool touchEnabled_ = false;
  bool swallow_ = true;
  bool enabled_ = true;
  bool highlighted_ = false;
  Vec2 began_, moved_, ended_;
};

// A container widget; it may fill its rectangle with a colour.
class Panel : public Widget {
 public:
  Panel();
  static std::unique_ptr<Panel> create() { return std::make_unique<Panel>(); }
  // opacity 0 (the default) draws no background.
  void setBackgroundColor(Color3B color, std::uint8_t opacity = 255);
  void draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged) override;

 private:
  Color3B background_;
  std::uint8_t backgroundOpacity_ = 0;
};

// A button: normal, pressed (shown while the finger is down inside) and optional disabled pictures.
// Touch is enabled from the start. Without a pressed picture the normal one stays.
class Button : public Widget {
 public:
  Button();
  ~Button() override;
  static std::unique_ptr<Button> create(std::string_view normal = {}, std::string_view pressed = {},
                                        std::string_view disabled = {});
  void loadTextureNormal(std::string_view path);
  void loadTexturePressed(std::string_view path);
  void loadTextureDisabled(std::string_view path);
  void loadTextures(std::string_view normal, std::string_view pressed, std::string_view disabled = {});
  const std::string& normalPath() const { return paths_[0]; }

  void draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged) override;

 protected:
  void onHighlightChanged() override;
  void onEnabledChanged() override;

 private:
  int shownPicture() const;  // 0 normal, 1 pressed, 2 disabled
  std::unique_ptr<Picture> pictures_[3];  // normal, pressed, disabled
  std::string paths_[3];
  int shownIndex_ = 0;
};

}  // namespace eng
