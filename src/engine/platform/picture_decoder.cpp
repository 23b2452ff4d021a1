// The desktop's picture decoder: PNG through libspng, JPEG through libjpeg-turbo, each writing its
// 32-bit layout straight into the caller's rows (PNG as R G B A bytes, JPEG as B G R A with opaque
// alpha), with no conversion pass.
#include "engine/platform/picture_decoder.h"

#include <jpeglib.h>
#include <spng.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

namespace eng {

namespace {
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the call
// that started the work. Only plain C objects live between the setjmp and the jump.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->back, 1);
}
void jpegQuiet(j_common_ptr) {}  // warnings (a short file is filled with grey) are not printed
}  // namespace

struct PictureDecoder::State {
  bool png = false;
  spng_ctx* spng = nullptr;
  jpeg_decompress_struct jpeg{};
  JpegError jpegError{};
  bool jpegCreated = false;

  ~State() {
    if (spng) spng_ctx_free(spng);
    if (jpegCreated) jpeg_destroy_decompress(&jpeg);
  }
};

PictureDecoder::PictureDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes), state_(std::make_unique<State>()) {}

PictureDecoder::~PictureDecoder() = default;

namespace {
bool startJpeg(jpeg_decompress_struct& jpeg, JpegError& error, std::span<const std::uint8_t> bytes) {
  if (setjmp(error.back)) return false;
  jpeg_mem_src(&jpeg, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&jpeg, TRUE);
  jpeg.out_color_space = JCS_EXT_BGRA;  // SDL's BGRA32: ARGB8888 on little-endian machines
  return true;
}

bool decodeJpeg(jpeg_decompress_struct& jpeg, JpegError& error, std::uint8_t* pixels, int pitch) {
  if (setjmp(error.back)) return false;
  jpeg_start_decompress(&jpeg);
  while (jpeg.output_scanline < jpeg.output_height) {
    JSAMPROW rows[8];
    const JDIMENSION first = jpeg.output_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(8, jpeg.output_height - first);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = pixels + static_cast<std::size_t>(first + i) * static_cast<std::size_t>(pitch);
    jpeg_read_scanlines(&jpeg, rows, count);
  }
  jpeg_finish_decompress(&jpeg);
  return true;
}
}  // namespace

bool PictureDecoder::start() {
  State& s = *state_;
  if (bytes_.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, bytes_.begin())) {
    s.png = true;
    // The chunks' checksums cover the stored bytes; the inflated stream's own sum is not checked again.
    s.spng = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
    if (!s.spng) {
      error_ = "out of memory";
      return false;
    }
    spng_ihdr ihdr{};
    int rc = spng_set_png_buffer(s.spng, bytes_.data(), bytes_.size());
    if (rc == 0) rc = spng_get_ihdr(s.spng, &ihdr);
    if (rc != 0) {
      error_ = spng_strerror(rc);
      return false;
    }
    width_ = static_cast<int>(std::min<std::uint32_t>(ihdr.width, 0x7fffffff));
    height_ = static_cast<int>(std::min<std::uint32_t>(ihdr.height, 0x7fffffff));
    format_ = SDL_PIXELFORMAT_RGBA32;
    return true;
  }
  s.jpeg.err = jpeg_std_error(&s.jpegError.manager);
  s.jpegError.manager.error_exit = jpegErrorExit;
  s.jpegError.manager.output_message = jpegQuiet;
  jpeg_create_decompress(&s.jpeg);
  s.jpegCreated = true;
  if (!startJpeg(s.jpeg, s.jpegError, bytes_)) {
    error_ = s.jpegError.message;
    return false;
  }
  width_ = static_cast<int>(s.jpeg.image_width);
  height_ = static_cast<int>(s.jpeg.image_height);
  format_ = SDL_PIXELFORMAT_BGRA32;
  return true;
}

bool PictureDecoder::decode(void* pixels, int pitch) {
  State& s = *state_;
  auto* out = static_cast<std::uint8_t*>(pixels);
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  if (!s.png) {
    if (!decodeJpeg(s.jpeg, s.jpegError, out, pitch)) {
      error_ = s.jpegError.message;
      return false;
    }
    return true;
  }
  int rc = 0;
  if (static_cast<std::size_t>(pitch) == row) {
    rc = spng_decode_image(s.spng, out, row * static_cast<std::size_t>(height_), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  } else {
    // Rows apart: one at a time (an interlaced picture comes back to each row in every pass).
    rc = spng_decode_image(s.spng, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
    while (rc == 0) {
      spng_row_info info{};
      rc = spng_get_row_info(s.spng, &info);
      if (rc != 0) break;
      rc = spng_decode_row(s.spng, out + static_cast<std::size_t>(info.row_num) * static_cast<std::size_t>(pitch), row);
    }
    if (rc == SPNG_EOI) rc = 0;
  }
  if (rc != 0) {
    error_ = spng_strerror(rc);
    return false;
  }
  return true;
}

}  // namespace eng
