// The platform backends: a desktop window and a headless frame.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/layer.h"
#include "engine/render.h"

namespace eng {

using SceneFactory = std::function<std::unique_ptr<Scene>()>;

struct WindowOptions {  // zero values are the defaults
  int width = 0, height = 0;  // 0: 960 x 540 pixels
  bool fullscreen = false;
  std::string title;  // empty: "Gullwing"
  // The app went to the background / came back (window minimised / restored). Unset: the director's
  // stopAnimation / startAnimation.
  std::function<void()> onEnterBackground, onEnterForeground;
  // The window lost or regained the keyboard focus (the game pauses its sound meanwhile).
  std::function<void()> onFocusLost, onFocusGained;
};

// Opens the window, runs the first scene and the frame loop (1/60 s) until Director::end() or the
// window is closed; returns the process exit code. Mouse and touch become engine touches, Escape the
// back key (6); F11 or Alt+Enter toggles fullscreen; the 540-point height fills the window.
int runWindow(const WindowOptions& options, const SceneFactory& firstScene);

struct HeadlessOptions {  // zero values are the defaults
  int width = 0, height = 0;  // 0: 960 x 540 pixels
  bool rendering = true;      // false: frames run without drawing
};

// A frame without a window: SDL's software renderer into an offscreen image. While it lives it is the
// director's render device; it sets the director's frame size.
class Headless {
 public:
  explicit Headless(HeadlessOptions options = {});
  ~Headless();
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  void step(int frames = 1);
  // Runs frames until at least seconds of game time have passed.
  void advance(double seconds);
  // Writes the current frame as a PNG (drawing it first when rendering is off). False on failure.
  bool saveScreenshot(const std::string& path);
  // The colour of a pixel of the current frame.
  Color4B pixel(int x, int y) const;
  RenderDevice& device();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
