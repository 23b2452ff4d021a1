// The desktop window backend: an SDL2 window, its renderer, and the frame loop.
#include <SDL.h>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/sdl_device.h"
#include "engine/touch_coalescer.h"

namespace eng {

namespace {

int keyCodeOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return keys::Back;
    case SDLK_MENU: return keys::Menu;
    case SDLK_RETURN: return keys::Enter;
    case SDLK_SPACE: return keys::Space;
    default: return keys::Other + static_cast<int>(k);
  }
}

struct WindowState {
  SDL_Window* window = nullptr;
  std::unique_ptr<SdlDevice> device;
  bool mouseDown = false;
  // At most one move per touch per frame reaches the game, the latest point.
  TouchCoalescer touches{Director::shared().dispatcher()};
  bool minimised = false;
  bool hidden = false;
  bool background = false;  // minimised or hidden, as last handed on
  // The key that toggled fullscreen: its release is not the game's (it never saw the press).
  SDL_Keycode toggleKey = SDLK_UNKNOWN;

  // Window coordinates (which may be smaller than pixels on a high-density screen) to world points.
  Vec2 toWorld(float wx, float wy) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(device->pixelWidth()) / static_cast<float>(ww) : 1;
    const float sy = wh > 0 ? static_cast<float>(device->pixelHeight()) / static_cast<float>(wh) : 1;
    return Director::shared().screenToWorld({wx * sx, wy * sy});
  }
  void updateFrameSize() const {
    // Some systems report an empty drawable while the window is minimised: keep the last frame.
    if (device->pixelWidth() > 0 && device->pixelHeight() > 0)
      Director::shared().setFrameSize(device->pixelWidth(), device->pixelHeight());
  }
  // The window was interrupted (minimised, focus taken): a drag under way is cancelled, as a phone
  // cancels touches when the app is interrupted; the button's later release is not a tap.
  void interruptTouches() {
    mouseDown = false;
    touches.flush();
    Director::shared().dispatcher().cancelAllTouches();
  }
  void toggleFullscreen() const {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
};

void handle(const SDL_Event& e, WindowState& w, const WindowOptions& options) {
  Director& d = Director::shared();
  EventDispatcher& in = d.dispatcher();
  switch (e.type) {
    case SDL_QUIT: d.end(); break;
    // The renderer lost what was drawn into its targets (a transition's pictures): drawn anew.
    case SDL_RENDER_TARGETS_RESET: d.setNeedsRedraw(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) w.updateFrameSize();
      // An unchanged frame is not drawn again: the window asks when its picture was lost.
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: d.setNeedsRedraw(); break;
        default: break;
      }
      // A minimised or hidden window is the app in the background. Restored also ends a maximised
      // or fullscreen state: only a return from the minimised one counts (as restored, or
      // maximised again where it was maximised before). X11 sends hidden with minimised and shown
      // with restored: the pair is one change.
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) w.minimised = true;
      if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        w.minimised = false;
      if (e.window.event == SDL_WINDOWEVENT_HIDDEN) w.hidden = true;
      if (e.window.event == SDL_WINDOWEVENT_SHOWN) w.hidden = false;
      if ((w.minimised || w.hidden) != w.background) {
        w.background = !w.background;
        if (w.background) {
          w.interruptTouches();
          if (options.onEnterBackground) options.onEnterBackground(); else d.stopAnimation();
        } else {
          if (options.onEnterForeground) options.onEnterForeground(); else d.startAnimation();
        }
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        w.interruptTouches();
        if (options.onFocusLost) options.onFocusLost();
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && options.onFocusGained) options.onFocusGained();
      break;
    // The mouse is touch 0; SDL's mouse events synthesised from touches are skipped (the finger
    // events carry them).
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        w.mouseDown = true;
        w.touches.began(0, w.toWorld(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && w.mouseDown)
        w.touches.moved(0, w.toWorld(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && w.mouseDown) {
        w.mouseDown = false;
        w.touches.ended(0, w.toWorld(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Normalised to the window; touch ids above 0 (the mouse has 0).
      const Vec2 p = d.screenToWorld({e.tfinger.x * static_cast<float>(w.device->pixelWidth()),
                                      e.tfinger.y * static_cast<float>(w.device->pixelHeight())});
      const int id = 1 + static_cast<int>(e.tfinger.fingerId & 0xffff);
      if (e.type == SDL_FINGERDOWN) w.touches.began(id, p);
      else if (e.type == SDL_FINGERMOTION) w.touches.moved(id, p);
      else w.touches.ended(id, p);
      break;
    }
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_F11 ||
          (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0)) {
        if (!e.key.repeat) w.toggleFullscreen();
        w.toggleKey = e.key.keysym.sym;
        break;
      }
      if (!e.key.repeat) in.keyPressed(keyCodeOf(e.key.keysym.sym));
      break;
    case SDL_KEYUP:
      if (e.key.keysym.sym == w.toggleKey) {
        w.toggleKey = SDLK_UNKNOWN;
        break;
      }
      in.keyReleased(keyCodeOf(e.key.keysym.sym));
      break;
    default: break;
  }
}

}  // namespace

int runWindow(const WindowOptions& options, const SceneFactory& firstScene) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    logError("window: cannot start SDL video: %s", SDL_GetError());
    return 1;
  }
  const std::string title = options.title.empty() ? "Gullwing" : options.title;
  const int w = options.width > 0 ? options.width : 960, h = options.height > 0 ? options.height : 540;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Lives until the loop has finished (the browser's loop returns from here before that).
  auto* running = new WindowState;
  WindowState& state = *running;
  state.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!state.window) {
    logError("window: cannot open the window: %s", SDL_GetError());
    delete running;
    SDL_Quit();
    return 1;
  }
  SDL_Renderer* r = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                             SDL_RENDERER_TARGETTEXTURE);
  if (!r) {
    logWarn("window: no accelerated renderer (%s); using the software one", SDL_GetError());
    r = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) {
    logError("window: cannot create a renderer: %s", SDL_GetError());
    SDL_DestroyWindow(state.window);
    delete running;
    SDL_Quit();
    return 1;
  }
  SDL_SetWindowMinimumSize(state.window, 320, 180);
  state.device = std::make_unique<SdlDevice>(r);
  Director& d = Director::shared();
  d.setRenderDevice(state.device.get());
  state.updateFrameSize();
  // Making the renderer may hide and show the window again: no trip to the background.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_WINDOWEVENT);
  if (firstScene) {
    if (auto scene = firstScene()) d.runWithScene(std::move(scene));
  }

  runFrameLoop(
      [running, options] {
        Director& director = Director::shared();
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e, *running, options);
        running->touches.flush();
        if (director.hasEnded()) return FrameTick::Ended;
        if (!director.isAnimating()) return FrameTick::Idle;
        director.stepFrame();
        return FrameTick::Stepped;
      },
      [running] {
        Director& director = Director::shared();
        director.reset();
        director.setRenderDevice(nullptr);
        running->device.reset();
        SDL_DestroyWindow(running->window);
        delete running;
        SDL_Quit();
      });
  return 0;
}

}  // namespace eng
