// Scenes and layers. A scene is the root of one screen; a layer is a full-screen node for a
// screen's content; a colour layer fills its rectangle with a colour.
#pragma once
#include <memory>

#include "engine/node.h"

namespace eng {

class Scene : public Node {
 public:
  // Built for the frame's current shape (the director's visible size follows it again), which it
  // keeps as its view; content size: that view; placed by its bottom-left, turns about its centre.
  Scene();
  static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }
  // The points this scene was laid out in; a frame of another shape shows it letterboxed.
  Size viewSize() const { return view_; }

 private:
  Size view_;
};

class Layer : public Node {
 public:
  Layer();  // as a scene: the visible size, placed by its bottom-left, turns about its centre
  static std::unique_ptr<Layer> create() { return std::make_unique<Layer>(); }
};

class LayerColor : public Layer {
 public:
  explicit LayerColor(Color4B color = {0, 0, 0, 0});
  LayerColor(Color4B color, Size size);
  static std::unique_ptr<LayerColor> create(Color4B color) { return std::make_unique<LayerColor>(color); }
  static std::unique_ptr<LayerColor> create(Color4B color, Size size) { return std::make_unique<LayerColor>(color, size); }
  void draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged) override;
};

}  // namespace eng
