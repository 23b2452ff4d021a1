// The desktop's picture decoder on every PNG layout and on JPEG, and a picture that meets several
// render devices (tests make several; a window may make its renderer again).
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/platform/picture_decoder.h"
#include "engine/platform/sdl_device.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

constexpr int kW = 5, kH = 3;  // odd sizes: every pass of an interlaced picture is cut short

// A PNG from its samples as the format stores them, rows without filter bytes (16-bit ones big-endian).
std::vector<std::uint8_t> encodePng(std::uint8_t colourType, std::uint8_t depth, bool interlaced, std::vector<std::uint8_t> raw,
                                    const std::vector<Color4B>& palette = {}) {
  spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{kW, kH, depth, colourType, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)};
  spng_set_ihdr(enc, &ihdr);
  if (!palette.empty()) {
    spng_plte plte{};
    spng_trns trns{};
    plte.n_entries = static_cast<std::uint32_t>(palette.size());
    trns.n_type3_entries = plte.n_entries;
    for (std::size_t i = 0; i < palette.size(); ++i) {
      plte.entries[i] = {palette[i].r, palette[i].g, palette[i].b, 0};
      trns.type3_alpha[i] = palette[i].a;
    }
    spng_set_plte(enc, &plte);
    spng_set_trns(enc, &trns);
  }
  const int rc = spng_encode_image(enc, raw.data(), raw.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  EXPECT_EQ(rc, 0) << spng_strerror(rc);
  std::size_t size = 0;
  int error = 0;
  auto* png = static_cast<std::uint8_t*>(spng_get_png_buffer(enc, &size, &error));
  std::vector<std::uint8_t> bytes(png, png + size);
  std::free(png);
  spng_ctx_free(enc);
  return bytes;
}

std::vector<std::uint8_t> encodeJpeg(int components, const std::function<Color4B(int, int)>& pixel, int w, int h) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w * components));
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < w; ++x) {
      const Color4B c = pixel(x, static_cast<int>(info.next_scanline));
      const std::uint8_t rgb[3] = {c.r, c.g, c.b};
      for (int k = 0; k < components; ++k) row[static_cast<std::size_t>(x * components + k)] = rgb[k];
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

struct Decoded {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;
  std::vector<Color4B> pixels;
};

// Decodes into rows wider than the picture (as a texture's may be), then reads the colours back in
// the format the decoder names.
Decoded decode(const std::vector<std::uint8_t>& bytes) {
  Decoded d;
  PictureDecoder decoder(bytes);
  if (!decoder.start()) {
    d.error = decoder.error();
    return d;
  }
  d.width = decoder.width();
  d.height = decoder.height();
  const int pitch = d.width * 4 + 12;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(pitch * d.height), 0xEE);
  if (!decoder.decode(rows.data(), pitch)) {
    d.error = decoder.error();
    return d;
  }
  SDL_PixelFormat* format = SDL_AllocFormat(decoder.format());
  EXPECT_NE(format, nullptr);
  EXPECT_EQ(format->BytesPerPixel, 4);
  EXPECT_NE(format->Amask, 0u);
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      std::uint32_t v = 0;
      std::memcpy(&v, &rows[static_cast<std::size_t>(y * pitch + x * 4)], 4);
      Color4B c;
      SDL_GetRGBA(v, format, &c.r, &c.g, &c.b, &c.a);
      d.pixels.push_back(c);
    }
  SDL_FreeFormat(format);
  d.ok = true;
  return d;
}

Color4B colourAt(int x, int y) {
  return {static_cast<std::uint8_t>(40 * x + 7), static_cast<std::uint8_t>(80 * y + 3), static_cast<std::uint8_t>(200 - 30 * x),
          static_cast<std::uint8_t>(255 - 60 * y)};
}

}  // namespace

TEST(PictureDecoder, EveryPngLayoutGivesItsColoursWithStraightAlpha) {
  const std::vector<Color4B> palette = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}};
  auto paletteIndex = [](int x, int y) { return (x + y) % 3; };
  auto grey = [](int x, int y) { return static_cast<std::uint8_t>(50 * x + 20 * y); };
  struct Case {
    const char* name;
    std::uint8_t colourType, depth;
    std::function<void(std::vector<std::uint8_t>&, int, int)> store;  // one pixel's stored bytes
    std::function<Color4B(int, int)> want;
  };
  const std::vector<Case> cases = {
      {"rgba", 6, 8, [](auto& o, int x, int y) { const Color4B c = colourAt(x, y); o.insert(o.end(), {c.r, c.g, c.b, c.a}); },
       colourAt},
      {"rgb", 2, 8, [](auto& o, int x, int y) { const Color4B c = colourAt(x, y); o.insert(o.end(), {c.r, c.g, c.b}); },
       [](int x, int y) { Color4B c = colourAt(x, y); c.a = 255; return c; }},
      {"rgba 16-bit", 6, 16,
       [](auto& o, int x, int y) {
         const Color4B c = colourAt(x, y);
         for (std::uint8_t v : {c.r, c.g, c.b, c.a}) o.insert(o.end(), {v, v});  // v * 257: exact in 8 bits
       },
       colourAt},
      {"palette with transparency", 3, 8, [&](auto& o, int x, int y) { o.push_back(static_cast<std::uint8_t>(paletteIndex(x, y))); },
       [&](int x, int y) { return palette[static_cast<std::size_t>(paletteIndex(x, y))]; }},
      {"grey", 0, 8, [&](auto& o, int x, int y) { o.push_back(grey(x, y)); },
       [&](int x, int y) { const std::uint8_t g = grey(x, y); return Color4B{g, g, g, 255}; }},
      {"grey with alpha", 4, 8, [&](auto& o, int x, int y) { o.insert(o.end(), {grey(x, y), static_cast<std::uint8_t>(90 * y)}); },
       [&](int x, int y) { const std::uint8_t g = grey(x, y); return Color4B{g, g, g, static_cast<std::uint8_t>(90 * y)}; }},
  };
  for (const Case& c : cases) {
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (interlaced ? ", interlaced" : ""));
      std::vector<std::uint8_t> raw;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) c.store(raw, x, y);
      const Decoded d = decode(encodePng(c.colourType, c.depth, interlaced, raw, c.colourType == 3 ? palette : std::vector<Color4B>{}));
      ASSERT_TRUE(d.ok) << d.error;
      ASSERT_EQ(d.width, kW);
      ASSERT_EQ(d.height, kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) EXPECT_EQ(d.pixels[static_cast<std::size_t>(y * kW + x)], c.want(x, y)) << x << ", " << y;
    }
  }
}

TEST(PictureDecoder, JpegsComeOutOpaqueInTheirColoursAndDamagedOnesSayWhy) {
  // Four flat 8 x 8 blocks: what JPEG keeps nearly exactly.
  auto blocks = [](int x, int y) {
    const Color4B c[4] = {{220, 30, 40, 255}, {20, 200, 60, 255}, {30, 40, 210, 255}, {240, 240, 230, 255}};
    return c[(x / 8) + 2 * (y / 8)];
  };
  for (const int components : {3, 1}) {
    SCOPED_TRACE(components == 3 ? "colour" : "grey");
    const Decoded d = decode(encodeJpeg(components, blocks, 16, 16));
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.width, 16);
    for (const auto& [x, y] : {std::pair{3, 3}, {12, 3}, {3, 12}, {12, 12}}) {
      Color4B want = blocks(x, y);
      if (components == 1) want.g = want.b = want.r;  // the grey picture stores the red channel
      const Color4B got = d.pixels[static_cast<std::size_t>(y * 16 + x)];
      EXPECT_NEAR(got.r, want.r, 6);
      EXPECT_NEAR(got.g, want.g, 6);
      EXPECT_NEAR(got.b, want.b, 6);
      EXPECT_EQ(got.a, 255);
    }
  }
  // The decoder's errors come back as a line, never as the end of the process.
  const std::vector<std::uint8_t> good = encodeJpeg(3, blocks, 16, 16);
  const std::vector<std::uint8_t> headerOnly = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03};
  std::vector<std::uint8_t> noTables(good.begin(), good.begin() + 2);  // start of image, then a frame with no tables
  noTables.insert(noTables.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xDA,
                                   0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12, 0x34, 0xFF, 0xD9});
  for (const std::vector<std::uint8_t>* bytes : {&headerOnly, static_cast<const std::vector<std::uint8_t>*>(&noTables)}) {
    const Decoded d = decode(*bytes);
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.error.empty());
  }
}

namespace {
class PictureDevicesTest : public EngineTest {};
}  // namespace

// However a picture's texture was first made (decoded onto the director's device, decoded with no
// device to take it, read ahead on the worker, loaded while frames are not drawn and so left to be
// decoded when first drawn), it draws right on that device and on every later
// one, from the file's bytes kept in the texture (the file is gone by then).
TEST_F(PictureDevicesTest, APictureDrawsOnEveryDeviceItMeets) {
  const auto cornerColour = [](int x, int y) { return x < 10 ? Color4B{250, 10, 10, 255} : y < 10 ? Color4B{10, 250, 10, 255} : Color4B{10, 10, 250, 255}; };
  enum class Made { OnTheDevice, WithNoDevice, ReadAhead, WithoutDrawing };
  for (const Made made : {Made::OnTheDevice, Made::WithNoDevice, Made::ReadAhead, Made::WithoutDrawing}) {
    SCOPED_TRACE(static_cast<int>(made));
    TextureCache::shared().clear();
    const std::string path = enginetest::writePng("devices.png", 20, 20, cornerColour);
    std::shared_ptr<Texture> texture;
    if (made == Made::WithNoDevice) {
      director().setRenderDevice(nullptr);
      texture = TextureCache::shared().addImage(path);
      director().setRenderDevice(&headless().device());
    } else if (made == Made::WithoutDrawing) {
      director().setRenderingEnabled(false);
      TextureCache::shared().prefetch(std::vector<std::string>{path});
      texture = TextureCache::shared().addImage(path);
      ASSERT_NE(texture, nullptr);
      EXPECT_EQ(texture->pixelWidth(), 20);
      EXPECT_EQ(texture->native()->texture, nullptr) << "decoded although nothing is drawn";
      // Unless the run asks for the memory a window would hold.
      TextureCache::shared().setDecodedWithoutDrawing(true);
      const std::string other = enginetest::writePng("decoded.png", 4, 4, cornerColour);
      EXPECT_NE(TextureCache::shared().addImage(other)->native()->texture, nullptr);
      TextureCache::shared().setDecodedWithoutDrawing(false);
      director().setRenderingEnabled(true);
    } else {
      if (made == Made::ReadAhead) {
        TextureCache::shared().prefetch(std::vector<std::string>{path});
        step(3);  // its texture may be made ahead in these frames, or when it is asked for
      }
      texture = TextureCache::shared().addImage(path);
    }
    ASSERT_NE(texture, nullptr);
    std::filesystem::remove(path);
    director().replaceScene(Scene::create());
    step();
    auto* s = director().runningScene()->addChild(Sprite::createWithTexture(texture));
    s->setScale(4);  // 40 x 40 px on the frame, its top-left corner at 100, 100
    s->setPosition(120, 540 - 120);
    auto check = [&](Headless& frame) {
      EXPECT_EQ(frame.pixel(105, 105), (Color4B{250, 10, 10, 255}));
      EXPECT_EQ(frame.pixel(135, 105), (Color4B{10, 250, 10, 255}));
      EXPECT_EQ(frame.pixel(135, 135), (Color4B{10, 10, 250, 255}));
    };
    step();
    check(headless());
    for (int again = 0; again < 2; ++again) {  // a second device, then a third after it is gone
      Headless other;
      step();
      check(other);
    }
    director().setRenderDevice(&headless().device());
    step();
    check(headless());
  }
}
