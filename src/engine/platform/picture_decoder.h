// Internal to the SDL backends: one picture's decoder, which writes 32-bit pixels with straight
// alpha into memory its caller provides (a locked texture, or a buffer of its own). The build picks
// the backend: libspng and libjpeg-turbo on the desktop, SDL_image in the browser.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace eng {

class PictureDecoder {
 public:
  // The bytes must stay alive and unchanged until the decoder is gone. Touches nothing shared:
  // any thread may run a decoder.
  explicit PictureDecoder(std::span<const std::uint8_t> bytes);
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // Reads the picture's header: its size and the SDL pixel format decode() writes (a 32-bit format
  // with alpha). False, with error() saying why, when the picture cannot be read.
  bool start();
  int width() const { return width_; }
  int height() const { return height_; }
  Uint32 format() const { return format_; }

  // Decodes the whole picture into height() rows of pitch bytes each (pitch >= 4 * width()), after
  // start(). False, with error() saying why, when the picture is damaged; rows may then be half
  // written.
  bool decode(void* pixels, int pitch);

  const std::string& error() const { return error_; }
  void fail(std::string why) { error_ = std::move(why); }

  struct State;

 private:
  std::span<const std::uint8_t> bytes_;
  int width_ = 0, height_ = 0;
  Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;
  std::string error_;
  std::unique_ptr<State> state_;
};

}  // namespace eng
