// The headless backend: SDL's software renderer drawing into an offscreen surface.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/platform/sdl_device.h"

namespace eng {

struct Headless::Impl {
  SDL_Surface* frame = nullptr;
  std::unique_ptr<SdlDevice> device;
};

Headless::Headless(HeadlessOptions options) : impl_(std::make_unique<Impl>()) {
  // Each side falls back on its own: 0 x 720 becomes 960 x 720.
  const int w = options.width > 0 ? options.width : 960, h = options.height > 0 ? options.height : 540;
  impl_->frame = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  ENG_ASSERT(impl_->frame != nullptr, "Headless: cannot create the offscreen frame");
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(impl_->frame);
  ENG_ASSERT(r != nullptr, "Headless: cannot create the software renderer");
  impl_->device = std::make_unique<SdlDevice>(r);
  Director& d = Director::shared();
  d.setRenderDevice(impl_->device.get());
  d.setFrameSize(w, h);
  d.setRenderingEnabled(options.rendering);
}

Headless::~Headless() {
  Director& d = Director::shared();
  // Another device may have been set on the director since; that one is left in place.
  if (d.renderDevice() == impl_->device.get()) d.setRenderDevice(nullptr);
  // The device's renderer draws into the frame, so it goes before the surface is freed.
  impl_->device.reset();
  SDL_FreeSurface(impl_->frame);
}

RenderDevice& Headless::device() { return *impl_->device; }

void Headless::step(int frames) {
  for (int i = 0; i < frames; ++i) Director::shared().stepFrame();
}

void Headless::advance(double seconds) {
  const double interval = Director::shared().animationInterval();
  // Part of a frame counts as a whole one: at an interval of 0.25, 0.6 seconds is 2.4 intervals
  // and runs 3 frames. The 1e-6 keeps a rounding error from adding a frame: 3.0000000001 still
  // gives 3.
  step(static_cast<int>(std::ceil(seconds / interval - 1e-6)));
}

bool Headless::saveScreenshot(const std::string& path) {
  // Always drawn afresh, whether rendering is off or the last frame was left standing.
  Director::shared().setNeedsRedraw();
  Director::shared().drawFrame();
  if (IMG_SavePNG(impl_->frame, path.c_str()) != 0) {
    logError("headless: cannot write screenshot \"%s\": %s", path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

Color4B Headless::pixel(int x, int y) const {
  SDL_Surface* s = impl_->frame;
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
  // SDL may hold draw commands back in a batch; without the flush the surface could lack the
  // latest drawing.
  SDL_RenderFlush(impl_->device->renderer());
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
  std::uint32_t v = 0;
  // A pixel is four bytes because the constructor makes the frame 32-bit; SDL_GetRGBA then splits
  // the value by the surface's own format.
  std::memcpy(&v, row + x * 4, 4);
  Color4B c;
  SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace eng
