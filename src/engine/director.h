// The director: the view, the running scene, and the frame.
//
// View: a design height of 540 points fills the frame (fixed-height policy); the visible width is
// 540 x the frame's aspect ratio and the visible origin is (0, 0). A scene keeps the view it was
// built for: when the frame changes shape under it, it is drawn whole and centred with bars (see
// view.h) and touches map into it, until the next scene is built for the new shape.
//
// One frame (stepFrame): the engine clock advances by the frame interval; the HTTP client delivers
// the handlers of finished requests; the scheduler runs its frame hooks, timers and actions (see
// scheduler.h); a pending scene change starts; nodes released
// during the frame are destroyed; then the running scene (both scenes during a transition) is drawn
// into the render device and presented, unless nothing in it changed since the last frame (the
// picture shown then stands; see setNeedsRedraw). While the frame loop is stopped (stopAnimation), stepFrame
// does nothing.
#pragma once
#include <functional>
#include <memory>

#include "engine/input.h"
#include "engine/layer.h"
#include "engine/render.h"
#include "engine/scheduler.h"
#include "engine/transition.h"
#include "engine/types.h"
#include "engine/view.h"

namespace eng {

class Director {
 public:
  static Director& shared();

  // --- View ---------------------------------------------------------------------------------
  static constexpr float kDesignWidth = 960, kDesignHeight = 540;
  // The frame in pixels (the window's drawable or the headless image). With no scene running or
  // waiting it sets the visible size at once; otherwise the next scene built takes the new shape.
  // It also sets the scale of the pictures loaded from now on (picture_scale.h).
  void setFrameSize(int width, int height);
  Size frameSize() const { return frameSize_; }
  // The view screens lay themselves out in: the newest scene's (layers laid over a running scene
  // match it), the frame's fixed-height shape for the scene being built.
  Size visibleSize() const { return visibleSize_; }
  Vec2 visibleOrigin() const { return {0, 0}; }
  Size winSize() const { return visibleSize_; }
  // A scene is being built (Scene's constructor): the view follows the frame's shape again.
  // Returns that view.
  Size beginSceneView();
  // How the running scene's view (the visible size without one) sits in the frame.
  ViewFit viewFit() const;
  // Pixels per point of the frame.
  float viewScale() const { return viewFit().scale; }
  // Pixels per point of pictures as authored (2), and of the rectangles of frame lists; a texture
  // says its own scale (Texture::scale: 1 for a picture's 1x form).
  float contentScaleFactor() const { return contentScale_; }
  void setContentScaleFactor(float factor) { contentScale_ = factor; }
  Vec2 worldToScreen(Vec2 world) const;  // frame pixels, y down
  Vec2 screenToWorld(Vec2 screen) const;

  double animationInterval() const { return interval_; }
  void setAnimationInterval(double seconds) { interval_ = seconds; }

  // --- Scenes -------------------------------------------------------------------------------
  void runWithScene(std::unique_ptr<Scene> scene);
  // The running scene is released at once (removeFromParent's rule: none of its timers, actions or
  // listeners runs again, and what is added to it is released too); it still draws, frozen, until
  // the change is over. The change starts at the next frame, or at the end of the transition under
  // way. While a change waits to start, a further request is dropped (its scene released unseen):
  // the first request wins, so a scene that was left asks for no other.
  void replaceScene(std::unique_ptr<Scene> scene, Transition transition = {});
  // A change was asked for and has not started yet.
  bool hasPendingScene() const { return hasPending_; }
  // The scene that receives input; during a transition, the incoming one.
  Scene* runningScene() const { return running_.get(); }
  bool isInTransition() const { return outgoing_ != nullptr; }

  // --- Frame loop ---------------------------------------------------------------------------
  void stepFrame();
  void startAnimation();
  void stopAnimation();  // the app went to the background
  bool isAnimating() const { return animating_; }
  // Asks the main loop to end (the window backend returns from runWindow).
  void end() { ended_ = true; }
  bool hasEnded() const { return ended_; }
  long long frameCount() const { return frames_; }

  // --- Services -----------------------------------------------------------------------------
  Scheduler& scheduler() { return scheduler_; }
  EventDispatcher& dispatcher() { return dispatcher_; }
  // Per-frame callbacks not bound to a node (run first in each frame); returns an id for removal.
  int addFrameHook(std::function<void()> hook) { return scheduler_.addFrameHook(std::move(hook)); }
  void removeFrameHook(int id) { scheduler_.removeFrameHook(id); }

  // --- Rendering ----------------------------------------------------------------------------
  void setRenderDevice(RenderDevice* device);
  RenderDevice* renderDevice() const { return device_; }
  // Off: frames run without drawing (fast-forwarding headless runs).
  void setRenderingEnabled(bool enabled) { rendering_ = enabled; }
  bool isRenderingEnabled() const { return rendering_; }
  void setClearColor(Color4B color) {
    clearColor_ = color;
    drawnGeneration_ = ~0ull;
  }
  // Draws the current state when it changed since the last frame or a redraw was asked for
  // (stepFrame does it; screenshots ask for a redraw and call it directly).
  void drawFrame();
  // The picture shown was lost or may be stale (the window was exposed, resized or restored, the
  // device lost its textures, a screenshot is taken): the next drawFrame draws and presents even
  // when nothing changed.
  void setNeedsRedraw();
  const RenderStats& lastFrameStats() const { return stats_; }

  // --- Lifecycle ----------------------------------------------------------------------------
  // Releases the scenes and everything they hold, clears timers, actions, listeners and hooks,
  // and resets the engine clock. Tests call it between cases.
  void reset();
  // Keeps a released node until the next safe point (end of frame or input event).
  void destroyLater(std::unique_ptr<Node> node);
  void destroyReleased();
  // A layer that stands for a screen of its own (a mini-game over the station) has been removed:
  // once the released nodes are destroyed, the figures and pictures no node shows go, as when a
  // scene is left.
  void layerLeft() { sceneLeft_ = true; }

  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

 private:
  Director();
  ~Director();
  void beginPendingScene();
  void finishTransition();
  void drawScene(Scene& scene, Texture* target);
  void addBars(const ViewFit& fit);
  void drawTransition();
  bool queueIsCurrent() const;

  Size frameSize_{kDesignWidth, kDesignHeight};
  Size visibleSize_{kDesignWidth, kDesignHeight};
  float contentScale_ = 2;
  double interval_ = 1.0 / 60;
  bool animating_ = true;
  bool ended_ = false;
  bool rendering_ = true;
  bool inFrame_ = false;
  long long frames_ = 0;
  Color4B clearColor_{0, 0, 0, 255};

  Scheduler scheduler_;
  EventDispatcher dispatcher_;
  std::unique_ptr<Scene> running_;
  std::unique_ptr<Scene> pending_;
  Transition pendingTransition_;
  bool hasPending_ = false;
  std::unique_ptr<Scene> outgoing_;
  bool outgoingDrawn_ = false;  // targets_[0] holds the frozen old scene's picture
  Transition transition_;
  double transitionElapsed_ = 0;
  std::vector<std::unique_ptr<Node>> graveyard_;
  bool sceneLeft_ = false;  // a left scene waits in the graveyard: its pictures go with it

  RenderDevice* device_ = nullptr;
  RenderQueue queue_;
  RenderStats stats_;
  std::uint64_t drawnGeneration_ = ~0ull;  // the scene state queue_ holds (~0: none)
  bool redraw_ = true;                     // draw the next frame even if nothing changed
  Size drawnFrame_;
  std::shared_ptr<Texture> targets_[2];
};

// Shorthands.
inline Director& director() { return Director::shared(); }

}  // namespace eng
