/*
 * Gives scenes and layers their full-screen size and draws a colour layer as one alpha-blended
 * quad, in pixels.
 */
#include "engine/layer.h"

#include "engine/director.h"
#include "engine/render.h"

namespace eng {

namespace {
void fullScreen(Node& n) {
  n.setContentSize(Director::shared().visibleSize());
  n.setAnchorPoint({0.5f, 0.5f});
  n.setIgnoreAnchorPointForPosition(true);
}
}  // namespace

// The initialiser of view_ runs before the body, so fullScreen reads the visible size only after
// beginSceneView has been called.
Scene::Scene() : view_(Director::shared().beginSceneView()) { fullScreen(*this); }

Layer::Layer() { fullScreen(*this); }

LayerColor::LayerColor(Color4B color) : LayerColor(color, Director::shared().visibleSize()) {}

// The Layer constructor has already set the centre anchor, so a layer of another size still turns
// about its own centre.
LayerColor::LayerColor(Color4B color, Size size) {
  setContentSize(size);
  setColor({color.r, color.g, color.b});
  setOpacity(color.a);
}

void LayerColor::draw(RenderQueue& queue, const AffineTransform& toPixels, bool) {
  const Color4B c = drawColor();
  const Size s = contentSize();
  if (c.a == 0 || s.width <= 0 || s.height <= 0) return;
  const Vec2 pts[4] = {{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}};
  Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {toPixels.apply(pts[i]), c, {0, 0}};
  queue.addQuad(globalZOrder(), nullptr, BlendMode::Alpha, v);
}

}  // namespace eng
