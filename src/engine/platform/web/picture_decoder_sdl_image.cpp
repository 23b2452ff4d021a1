// The browser's picture decoder: SDL_image (its built-in PNG and JPEG decoders) decodes the whole
// picture at start; decode() converts it into the caller's rows in one pass.
#include <SDL_image.h>

#include "engine/platform/picture_decoder.h"

namespace eng {

struct PictureDecoder::State {
  SDL_Surface* decoded = nullptr;
  ~State() {
    if (decoded) SDL_FreeSurface(decoded);
  }
};

PictureDecoder::PictureDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes), state_(std::make_unique<State>()) {}

PictureDecoder::~PictureDecoder() = default;

bool PictureDecoder::start() {
  static const bool ready = [] {
    const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
    return (IMG_Init(wanted) & wanted) == wanted;
  }();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
  state_->decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!state_->decoded) {
    error_ = ready ? IMG_GetError() : std::string("no picture decoders: ") + IMG_GetError();
    return false;
  }
  width_ = state_->decoded->w;
  height_ = state_->decoded->h;
  // A 32-bit picture with alpha is taken in its own layout; others (RGB, palettes, JPEG) become ARGB8888.
  const Uint32 f = state_->decoded->format->format;
  const bool keep = SDL_BITSPERPIXEL(f) == 32 && SDL_ISPIXELFORMAT_ALPHA(f) && !SDL_ISPIXELFORMAT_INDEXED(f);
  format_ = keep ? f : SDL_PIXELFORMAT_ARGB8888;
  return true;
}

bool PictureDecoder::decode(void* pixels, int pitch) {
  SDL_Surface* d = state_->decoded;
  if (SDL_ISPIXELFORMAT_INDEXED(d->format->format)) {  // a palette (and its transparent key) converted first
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(d, format_, 0);
    if (!converted) {
      error_ = SDL_GetError();
      return false;
    }
    SDL_FreeSurface(d);
    d = state_->decoded = converted;
  }
  if (SDL_ConvertPixels(width_, height_, d->format->format, d->pixels, d->pitch, format_, pixels, pitch) != 0) {
    error_ = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace eng
