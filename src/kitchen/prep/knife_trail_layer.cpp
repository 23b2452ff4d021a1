#include "kitchen/prep/knife_trail_layer.h"

#include "engine/director.h"
#include "engine/render.h"

KnifeTrailLayer::KnifeTrailLayer() : eng::LayerColor({0, 0, 0, 0}) {
  eng::TouchListener listener;
  listener.swallowTouches = true;
  listener.onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
  listener.onMoved = [this](const eng::Touch& t) { onTouchMoved(t); };
  listener.onEnded = [this](const eng::Touch& t) { onTouchEnded(t); };
  listener.onCancelled = [this](const eng::Touch& t) { onTouchCancelled(t); };
  eng::director().dispatcher().addTouchListener(std::move(listener), *this);
  scheduleUpdate([this](float dt) { frameUpdate(dt); });
}

bool KnifeTrailLayer::onTouchBegan(const eng::Touch& touch) {
  // A second finger while one cuts is taken (it must not reach the station) and ignored: it would
  // start the trail again and open the gate for another cut.
  if (activeTouch_ != kNoTouch) return true;
  activeTouch_ = touch.id();
  trail_.restart(touch.location());
  markSceneChanged();
  if (owner_ != nullptr) {
    owner_->cutBusy = false;
    owner_->PorcessHit(touch, eng::TouchEventType::Began);
  }
  return true;
}

void KnifeTrailLayer::onTouchMoved(const eng::Touch& touch) {
  if (touch.id() != activeTouch_ || !trail_.offer(touch.location())) return;
  markSceneChanged();
  if (owner_ != nullptr) {
    owner_->PorcessHit(touch, eng::TouchEventType::Moved);
    owner_->cutBusy = true;
  }
}

void KnifeTrailLayer::onTouchEnded(const eng::Touch& touch) {
  if (touch.id() != activeTouch_) return;
  activeTouch_ = kNoTouch;
  if (owner_ != nullptr) owner_->PorcessHit(touch, eng::TouchEventType::Ended);
}

void KnifeTrailLayer::onTouchCancelled(const eng::Touch& touch) {
  // The system took the touch (the app was interrupted): it cuts nothing more, and the next
  // finger is free to cut. The trail fades by itself.
  if (touch.id() == activeTouch_) activeTouch_ = kNoTouch;
}

void KnifeTrailLayer::frameUpdate(float) {
  const int before = trail_.trailLength;
  trail_.decay();
  if (trail_.trailLength != before) markSceneChanged();
}

void KnifeTrailLayer::drawLine(eng::RenderQueue& queue) {
  const int count = buildTrailRibbon(trail_.points(), ribbon_);
  if (count == 0) return;
  queue.addTriangles(kTrailDrawOrder, std::span<const eng::Vertex>(ribbon_.data(), static_cast<std::size_t>(count)));
  markAnimatedDrawing();
}

void KnifeTrailLayer::draw(eng::RenderQueue& queue, const eng::AffineTransform&, bool) { drawLine(queue); }
