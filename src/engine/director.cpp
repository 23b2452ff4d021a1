#include "engine/director.h"

#include "engine/armature.h"
#include "engine/platform/freed_memory.h"
#include "engine/texture_cache.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/clock.h"
#include "engine/http.h"
#include "engine/log.h"
#include "engine/picture_scale.h"

namespace eng {

Director& Director::shared() {
  // Never destroyed: nodes released at exit still find their dispatcher and scheduler.
  static Director* d = new Director();
  return *d;
}

Director::Director() = default;
Director::~Director() = default;

// --- View ----------------------------------------------------------------------------------

void Director::setFrameSize(int width, int height) {
  ENG_ASSERT(width > 0 && height > 0, "setFrameSize: the frame needs a positive size");
  frameSize_ = {static_cast<float>(width), static_cast<float>(height)};
  // A scene already laid out keeps its view (it is letterboxed); the next one takes the new shape.
  if (!running_ && !pending_) visibleSize_ = fixedHeightView(frameSize_, kDesignHeight);
  // Pictures loaded from now on come in the form that fits a scene built for this frame.
  TextureCache::shared().setPictureScale(pictureScaleFor(frameSize_.height / kDesignHeight));
}

Size Director::beginSceneView() {
  visibleSize_ = fixedHeightView(frameSize_, kDesignHeight);
  return visibleSize_;
}

ViewFit Director::viewFit() const {
  return ViewFit::of(running_ ? running_->viewSize() : visibleSize_, frameSize_);
}

Vec2 Director::worldToScreen(Vec2 world) const { return viewFit().pixelsOf(world); }

Vec2 Director::screenToWorld(Vec2 screen) const { return viewFit().worldOf(screen); }

// --- Scenes --------------------------------------------------------------------------------

void Director::runWithScene(std::unique_ptr<Scene> scene) {
  ENG_ASSERT(scene != nullptr, "runWithScene: the scene is null");
  if (running_) {
    replaceScene(std::move(scene));
    return;
  }
  running_ = std::move(scene);
  drawnGeneration_ = ~0ull;
}

void Director::replaceScene(std::unique_ptr<Scene> scene, Transition transition) {
  ENG_ASSERT(scene != nullptr, "replaceScene: the scene is null");
  if (hasPending_) {
    // A change already waits: this later request comes from the scene that was left (or from
    // the same moment) and loses; its scene is released unseen.
    logDebug("a scene change asked for while another waits to start: dropped");
    scene->release();
    destroyLater(std::move(scene));
    sceneLeft_ = true;
    return;
  }
  // From this moment the scene being left does nothing more: its timers, actions and listeners
  // never run again, and its picture stays as it is until the change is over.
  if (running_) running_->release();
  pending_ = std::move(scene);
  pendingTransition_ = transition;
  hasPending_ = true;
}

void Director::beginPendingScene() {
  if (!hasPending_ || outgoing_) return;  // a change asked for during a transition waits for its end
  hasPending_ = false;
  dispatcher_.cancelAllTouches();
  if (!running_) {
    running_ = std::move(pending_);
    return;
  }
  std::unique_ptr<Scene> old = std::move(running_);
  running_ = std::move(pending_);
  drawnGeneration_ = ~0ull;  // the queue holds the old scene
  if (pendingTransition_.kind == TransitionKind::None || pendingTransition_.duration <= 0) {
    destroyLater(std::move(old));
    sceneLeft_ = true;
    return;
  }
  outgoing_ = std::move(old);
  outgoingDrawn_ = false;
  transition_ = pendingTransition_;
  transitionElapsed_ = 0;
}

void Director::finishTransition() {
  destroyLater(std::move(outgoing_));
  sceneLeft_ = true;
  drawnGeneration_ = ~0ull;  // the queue held both scenes
}

// --- Frame loop ----------------------------------------------------------------------------

void Director::stepFrame() {
  if (!animating_) return;
  ++frames_;
  inFrame_ = true;
  clock::advance(interval_);
  // Finished downloads first, so their handlers see the frame's state like timers do.
  HttpClient::shared().pump();
  scheduler_.update(interval_);
  if (outgoing_) {
    transitionElapsed_ += interval_;
    if (transitionElapsed_ + 1e-6 >= transition_.duration) finishTransition();
  }
  beginPendingScene();
  inFrame_ = false;
  destroyReleased();
  if (rendering_ && device_) drawFrame();
  TextureCache::shared().uploadAhead();
}

void Director::startAnimation() { animating_ = true; }

void Director::stopAnimation() {
  animating_ = false;
  dispatcher_.cancelAllTouches();
}

void Director::destroyLater(std::unique_ptr<Node> node) {
  if (node) graveyard_.push_back(std::move(node));
}

void Director::destroyReleased() {
  if (inFrame_) return;  // a callback of this frame may still be on the stack
  // Destroying a node may release more (a destructor removing a listener...): loop until empty.
  while (!graveyard_.empty()) {
    auto batch = std::move(graveyard_);
    graveyard_.clear();
    batch.clear();
  }
  // A screen that is gone takes its pictures with it: once a left scene is destroyed, the figures
  // no node shows and then the textures no sprite holds any more (the next screen holds what it
  // shares with the old one) are dropped, and the allocator's free pages go back to the system.
  // Nodes released within a screen (a drop, a piece) leave the cache alone: their pictures come back.
  if (sceneLeft_) {
    sceneLeft_ = false;
    ArmatureDataManager::shared().removeUnused();
    TextureCache::shared().removeUnused();
    returnFreedMemory();
  }
}

void Director::reset() {
  if (pending_) pending_->release();
  if (outgoing_) outgoing_->release();
  if (running_) running_->release();
  pending_.reset();
  outgoing_.reset();
  running_.reset();
  hasPending_ = false;
  inFrame_ = false;
  visibleSize_ = fixedHeightView(frameSize_, kDesignHeight);  // no scene keeps an older view
  destroyReleased();
  scheduler_.clear();
  dispatcher_.clear();
  dispatcher_.setEnabled(true);
  animating_ = true;
  ended_ = false;
  frames_ = 0;
  queue_.clear();
  drawnGeneration_ = ~0ull;
  redraw_ = true;
  targets_[0].reset();
  targets_[1].reset();
  clock::reset();
}

// --- Rendering -----------------------------------------------------------------------------

void Director::setRenderDevice(RenderDevice* device) {
  device_ = device;
  queue_.clear();
  drawnGeneration_ = ~0ull;
  redraw_ = true;
  targets_[0].reset();
  targets_[1].reset();
  if (device) setFrameSize(device->pixelWidth(), device->pixelHeight());
}

void Director::drawScene(Scene& scene, Texture* target) {
  queue_.clear();
  const ViewFit fit = ViewFit::of(scene.viewSize(), frameSize_);
  const AffineTransform view = fit.toPixels();
  queue_.setWorldToPixels(view);
  const bool viewChanged = drawnFrame_ != frameSize_;
  scene.visit(queue_, view, viewChanged, 255, colors::white);
  if (!fit.fills(frameSize_)) addBars(fit);
  device_->beginTarget(target, clearColor_);
  const RenderStats s = queue_.submit(*device_);
  stats_.drawCalls += s.drawCalls;
  stats_.textureRuns += s.textureRuns;
  stats_.quads += s.quads;
  stats_.triangleLists += s.triangleLists;
}

// The frame around a letterboxed view, in the clear colour above everything the scene draws
// (pictures reaching past the scene's edges stay hidden, as they are at the frame's edges).
void Director::addBars(const ViewFit& fit) {
  const float W = frameSize_.width, H = frameSize_.height;
  const float x0 = fit.offset.x, y0 = fit.offset.y;
  const float x1 = x0 + fit.view.width * fit.scale, y1 = y0 + fit.view.height * fit.scale;
  const Rect bars[4] = {{0, 0, x0, H}, {x1, 0, W - x1, H}, {x0, 0, x1 - x0, y0}, {x0, y1, x1 - x0, H - y1}};
  for (const Rect& r : bars) {
    if (r.size.width <= 0 || r.size.height <= 0) continue;
    const float l = r.origin.x, t = r.origin.y, rt = l + r.size.width, b = t + r.size.height;
    const Vertex v[4] = {{{l, b}, clearColor_, {}}, {{rt, b}, clearColor_, {}}, {{rt, t}, clearColor_, {}},
                         {{l, t}, clearColor_, {}}};
    queue_.addQuad(std::numeric_limits<float>::max(), nullptr, BlendMode::Alpha, v);
  }
}

void Director::setNeedsRedraw() {
  redraw_ = true;
  outgoingDrawn_ = false;  // a lost device lost the old scene's picture too
}

// The queue holds the running scene as it is now: nothing changed since it was built.
bool Director::queueIsCurrent() const {
  return drawnFrame_ == frameSize_ && Node::generation_ == drawnGeneration_ && !Node::animatedDrawingThisFrame_ &&
         !queue_.hasTriangleLists();
}

void Director::drawFrame() {
  if (!device_) return;
  stats_ = {};
  const bool same = running_ && !outgoing_ && queueIsCurrent();
  // Nothing changed since the last frame: the picture shown stands (a transition always moves).
  if (same && !redraw_) return;
  redraw_ = false;
  if (outgoing_) {
    drawTransition();
  } else if (running_) {
    if (same) {
      // Asked to redraw an unchanged frame: submit its queue again.
      device_->beginTarget(nullptr, clearColor_);
      stats_ = queue_.submit(*device_);
      stats_.reusedQueue = true;
    } else {
      Node::animatedDrawingThisFrame_ = false;
      drawScene(*running_, nullptr);
      drawnGeneration_ = Node::generation_;
    }
  } else {
    device_->beginTarget(nullptr, clearColor_);
  }
  drawnFrame_ = frameSize_;
  device_->present();
  stats_.presented = true;
}

void Director::drawTransition() {
  // The old scene is frozen, so its picture is drawn once into the first target; the new one is
  // drawn straight into the frame under it, except where the turning page is the new scene.
  const bool newInTarget = transition_.kind == TransitionKind::PageTurn && transition_.backward;
  for (int i = 0; i < (newInTarget ? 2 : 1); ++i) {
    auto& t = targets_[i];
    if (!t || t->pixelWidth() != device_->pixelWidth() || t->pixelHeight() != device_->pixelHeight()) {
      t = device_->createTarget();
      if (i == 0) outgoingDrawn_ = false;
    }
  }
  if (!targets_[0] || (newInTarget && !targets_[1])) {  // a device without offscreen targets: show the new scene
    drawScene(*running_, nullptr);
    return;
  }
  if (!outgoingDrawn_ || drawnFrame_ != frameSize_) {
    drawScene(*outgoing_, targets_[0].get());
    outgoingDrawn_ = true;
    drawnGeneration_ = ~0ull;  // the queue holds the old scene
  }
  // The new scene as in a plain frame: its queue again when nothing in it changed.
  Texture* inTarget = newInTarget ? targets_[1].get() : nullptr;
  if (queueIsCurrent()) {
    device_->beginTarget(inTarget, clearColor_);
    const RenderStats s = queue_.submit(*device_);
    stats_.drawCalls += s.drawCalls;
    stats_.textureRuns += s.textureRuns;
    stats_.quads += s.quads;
  } else {
    Node::animatedDrawingThisFrame_ = false;
    drawScene(*running_, inTarget);
    drawnGeneration_ = Node::generation_;
  }

  const float W = frameSize_.width, H = frameSize_.height;
  const float p = transition_.duration > 0
                      ? std::clamp(static_cast<float>(transitionElapsed_ / transition_.duration), 0.0f, 1.0f)
                      : 1.0f;
  const Texture* outTex = targets_[0].get();
  const Texture* inTex = newInTarget ? targets_[1].get() : nullptr;  // null: already in the frame
  RenderQueue q;
  // A part of a full-frame picture: pixels x0..x1, y0..y1 (y down) of the picture drawn at the
  // pixel rectangle dx0..dx1, y0..y1.
  auto part = [&](const Texture* tex, float x0, float x1, float y0, float y1, float dx0, float dx1, Color4B c) {
    if (!tex) return;  // the new scene, drawn into the frame already
    const Vertex v[4] = {{{dx0, y1}, c, {x0 / W, y1 / H}},
                         {{dx1, y1}, c, {x1 / W, y1 / H}},
                         {{dx1, y0}, c, {x1 / W, y0 / H}},
                         {{dx0, y0}, c, {x0 / W, y0 / H}}};
    // The targets are opaque (cleared with an opaque colour): a part at full opacity is copied.
    q.addQuad(0, tex, c.a == 255 && clearColor_.a == 255 ? BlendMode::Opaque : BlendMode::Alpha, v);
  };
  const Color4B white{255, 255, 255, 255};
  switch (transition_.kind) {
    case TransitionKind::FadeTiles: {
      // Tiles about 60 points square; each fades in its own window, the top-right one first.
      const int rows = 9, cols = std::max(1, static_cast<int>(std::lround(rows * W / H)));
      const float span = 0.4f;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
          // r counts from the top; distance 0 at the top-right tile, 1 at the bottom-left.
          const float d = static_cast<float>((cols - 1 - c) + r) / static_cast<float>(cols - 1 + rows - 1);
          const float start = d * (1 - span);
          const float a = 1 - std::clamp((p - start) / span, 0.0f, 1.0f);
          if (a <= 0) continue;
          const float x0 = W * static_cast<float>(c) / static_cast<float>(cols);
          const float x1 = W * static_cast<float>(c + 1) / static_cast<float>(cols);
          const float y0 = H * static_cast<float>(r) / rows, y1 = H * static_cast<float>(r + 1) / rows;
          part(outTex, x0, x1, y0, y1, x0, x1, {255, 255, 255, static_cast<std::uint8_t>(a * 255)});
        }
      break;
    }
    case TransitionKind::Wipe: {
      const float edge = W * p;
      if (edge < W) part(outTex, edge, W, 0, H, edge, W, white);
      break;
    }
    case TransitionKind::PageTurn: {
      // The turning page: flat left of the fold, its turned-over back (mirrored, paler) to the
      // left of the fold, the page below uncovered to the right. Backward plays it in reverse with
      // the new scene as the page.
      const Texture* page = transition_.backward ? inTex : outTex;
      const Texture* below = transition_.backward ? outTex : inTex;
      const float turned = transition_.backward ? 1 - p : p;
      const float fold = W * (1 - turned);
      part(below, 0, W, 0, H, 0, W, white);
      if (fold > 0) part(page, 0, fold, 0, H, 0, fold, white);
      const float back = std::min(W - fold, fold);
      if (back > 0) {
        // A shadow on the uncovered page along the fold.
        const float sw = std::min(40.0f * H / 540, W - fold);
        const Vertex shadow[4] = {{{fold, H}, {0, 0, 0, 110}, {}},
                                  {{fold + sw, H}, {0, 0, 0, 0}, {}},
                                  {{fold + sw, 0}, {0, 0, 0, 0}, {}},
                                  {{fold, 0}, {0, 0, 0, 110}, {}}};
        q.addQuad(0, nullptr, BlendMode::Alpha, shadow);
        part(page, fold + back, fold, 0, H, fold - back, fold, {225, 225, 215, 255});
      }
      break;
    }
    case TransitionKind::None: break;
  }
  if (newInTarget) device_->beginTarget(nullptr, clearColor_);
  const RenderStats s = q.submit(*device_);
  stats_.drawCalls += s.drawCalls;
  stats_.textureRuns += s.textureRuns;
}

}  // namespace eng
