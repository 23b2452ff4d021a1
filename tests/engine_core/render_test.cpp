// The render queue, the texture cache and what reaches the screen.
#include <SDL_image.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <functional>

#include "engine/files.h"
#include "engine/layer.h"
#include "engine/platform/sdl_device.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::writePng;

namespace {

// Records the draw calls instead of drawing.
struct RecordingDevice : RenderDevice {
  struct Call {
    const Texture* texture;
    std::size_t vertices, indices;
    BlendMode blend;
    Vec2 firstCorner;  // pixels
  };
  std::vector<Call> calls;
  int presents = 0;
  int pixelWidth() const override { return 960; }
  int pixelHeight() const override { return 540; }
  void beginTarget(Texture*, Color4B) override { calls.clear(); }
  void drawTriangles(const Texture* t, std::span<const Vertex> v, std::span<const int> i, BlendMode b) override {
    calls.push_back({t, v.size(), i.size(), b, v.empty() ? Vec2{} : v[0].position});
  }
  std::shared_ptr<Texture> createTarget() override { return nullptr; }
  void present() override { ++presents; }
};

class RenderTest : public EngineTest {
 protected:
  void useRecorder() { director().setRenderDevice(&recorder); }
  void TearDown() override {
    director().setRenderDevice(nullptr);
    EngineTest::TearDown();
  }
  RecordingDevice recorder;
};

TEST_F(RenderTest, OneDrawCallPerRunOfTheSameTextureInSceneGraphOrder) {
  useRecorder();
  const auto a = TextureCache::shared().addImage(writePng("a.png", 4, 4, {255, 0, 0, 255}));
  const auto b = TextureCache::shared().addImage(writePng("b.png", 4, 4, {0, 255, 0, 255}));
  // Draw order a a b b b a (z orders shuffle the arrival order).
  const std::vector<std::pair<int, const std::shared_ptr<Texture>*>> layout = {{5, &a}, {0, &a}, {1, &a},
                                                                               {2, &b}, {3, &b}, {4, &b}};
  for (auto [z, tex] : layout) scene()->addChild(Sprite::createWithTexture(*tex), z);
  step();
  ASSERT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[0].texture, a.get());
  EXPECT_EQ(recorder.calls[0].indices, 12u);  // two quads
  EXPECT_EQ(recorder.calls[1].texture, b.get());
  EXPECT_EQ(recorder.calls[1].indices, 18u);
  EXPECT_EQ(recorder.calls[2].texture, a.get());
  EXPECT_EQ(director().lastFrameStats().drawCalls, 3);
  EXPECT_EQ(director().lastFrameStats().textureRuns, 3);
}

TEST_F(RenderTest, GlobalDrawOrderGoesAboveTheTreeAndTriangleListsDrawWhereAsked) {
  useRecorder();
  const auto a = TextureCache::shared().addImage(writePng("a.png", 4, 4, {255, 0, 0, 255}));
  const auto b = TextureCache::shared().addImage(writePng("b.png", 4, 4, {0, 255, 0, 255}));
  struct Trail : Node {
    void draw(RenderQueue& q, const AffineTransform&, bool) override {
      markAnimatedDrawing();
      const Vertex v[3] = {{{0, 0}, {255, 255, 255, 255}, {}}, {{10, 0}, {255, 255, 255, 255}, {}},
                           {{0, 10}, {255, 255, 255, 255}, {}}};
      q.addTriangles(111, v);
    }
  };
  scene()->addChild(std::make_unique<Trail>(), -5);  // first in the tree, drawn last
  scene()->addChild(Sprite::createWithTexture(a), 0);
  Sprite* top = scene()->addChild(Sprite::createWithTexture(b), 110);  // the frame's buttons
  auto* over = scene()->addChild(Sprite::createWithTexture(a), 1);
  over->setGlobalZOrder(50);  // above the buttons whatever its local z
  step();
  ASSERT_EQ(recorder.calls.size(), 4u);
  EXPECT_EQ(recorder.calls[0].texture, a.get());
  EXPECT_EQ(recorder.calls[1].texture, top->texture().get());
  EXPECT_EQ(recorder.calls[2].texture, a.get());
  EXPECT_EQ(recorder.calls[3].texture, nullptr);
  EXPECT_EQ(recorder.calls[3].vertices, 3u);
  EXPECT_EQ(recorder.calls[3].indices, 0u);
}

// A frame in which nothing changed is not drawn: the picture shown stands. Any change draws the
// next frame; a redraw asked for (the window exposed) submits the same queue again.
TEST_F(RenderTest, OnlyAChangedFrameOrAnAskedRedrawIsDrawn) {
  useRecorder();
  auto* s = scene()->addChild(Sprite::create(writePng("a.png", 4, 4, {255, 0, 0, 255})));
  auto* other = scene()->addChild(Sprite::create(writePng("b.png", 4, 4, {0, 0, 255, 255})));
  step();
  EXPECT_TRUE(director().lastFrameStats().presented);
  const struct {
    const char* what;
    std::function<void()> change;
    bool drawn, reused;
    std::size_t calls;  // when drawn
  } frames[] = {
      {"nothing", [] {}, false, false, 0},
      {"nothing again", [] {}, false, false, 0},
      {"a redraw asked for", [] { Director::shared().setNeedsRedraw(); }, true, true, 2},
      {"nothing after it", [] {}, false, false, 0},
      {"moved", [&] { s->setPosition(300, 200); }, true, false, 2},
      {"faded", [&] { other->setOpacity(10); }, true, false, 2},
      {"hidden", [&] { other->setVisible(false); }, true, false, 1},
      {"clear colour", [] { Director::shared().setClearColor({9, 9, 9, 255}); }, true, false, 1},
      {"frame resized", [] { Director::shared().setFrameSize(1920, 1080); }, true, false, 1},
      {"nothing at the new size", [] {}, false, false, 0},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.what);
    const int presents = recorder.presents;
    f.change();
    step();
    EXPECT_EQ(director().lastFrameStats().presented, f.drawn);
    EXPECT_EQ(recorder.presents - presents, f.drawn ? 1 : 0);
    EXPECT_EQ(director().lastFrameStats().reusedQueue, f.reused);
    if (f.drawn) {
      EXPECT_EQ(recorder.calls.size(), f.calls);
    }
  }
  director().setClearColor({0, 0, 0, 255});

  // Moved while fully transparent, then faded in: drawn where it is now.
  director().setFrameSize(960, 540);
  other->removeFromParent();
  s->setOpacity(0);
  step();
  s->setPosition(300, 200);
  step();
  s->setOpacity(255);
  step();
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].firstCorner, (Vec2{299, 540 - 199}));  // 2 x 2 points, anchor at the centre
}

TEST_F(RenderTest, MissingOrBrokenPicturesLogTheFileAndDrawNothing) {
  const std::string good = writePng("good.png", 6, 4, {1, 2, 3, 255});
  std::vector<std::uint8_t> pngBytes = files::readPlainFile(good);
  // A PNG under a name that says nothing: the content decides.
  const std::string noExtension = enginetest::tempDir() + "picture.bin";
  files::writeFile(noExtension, pngBytes);
  std::vector<std::uint8_t> cut(pngBytes.begin(), pngBytes.begin() + 40);
  const std::string truncated = enginetest::tempDir() + "cut.png";
  files::writeFile(truncated, cut);
  // Whole in length, one byte of its pixel data changed.
  std::vector<std::uint8_t> damagedBytes = pngBytes;
  const auto idat = std::search(damagedBytes.begin(), damagedBytes.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  ASSERT_NE(idat, damagedBytes.end());
  idat[6] ^= 0x55;
  const std::string damaged = enginetest::tempDir() + "damaged.png";
  files::writeFile(damaged, damagedBytes);
  // A header declaring 100000 x 4 pixels: refused before decoding.
  std::vector<std::uint8_t> huge = pngBytes;
  huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
  const std::string hugePath = enginetest::tempDir() + "huge.png";
  files::writeFile(hugePath, huge);
  const std::string text = enginetest::tempDir() + "text.png";
  files::writeFile(text, std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'});
  const std::string empty = enginetest::tempDir() + "empty.png";
  files::writeFile(empty, std::vector<std::uint8_t>{});
  // A little over the side limit, and formats the decoder would take whatever size they declare.
  std::vector<std::uint8_t> wide = pngBytes;
  wide[16] = 0, wide[17] = 0, wide[18] = 0x10, wide[19] = 0x01;  // 4097 px wide
  const std::string widePath = enginetest::tempDir() + "wide.png";
  files::writeFile(widePath, wide);
  std::vector<std::uint8_t> bmp(54, 0);
  bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40, bmp[18] = 0x80, bmp[19] = 0x3E, bmp[22] = 0x80, bmp[23] = 0x3E;
  bmp[26] = 1, bmp[28] = 24;  // 16000 x 16000, 24 bits
  const std::string bmpPath = enginetest::tempDir() + "big.bmp";
  files::writeFile(bmpPath, bmp);
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='20000' height='20000'/>";
  const std::string svgPath = enginetest::tempDir() + "big.svg";
  files::writeFile(svgPath, {reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()});

  struct Case {
    std::string path;
    bool loads;
    const char* logged;
  };
  const std::vector<Case> cases = {{noExtension, true, nullptr},
                                   {enginetest::tempDir() + "nowhere.png", false, "cannot read"},
                                   {truncated, false, "cannot decode"},
                                   {damaged, false, "cannot decode"},
                                   {hugePath, false, "100000 x 4"},
                                   {text, false, "not a PNG or JPEG"},
                                   {empty, false, "cannot read"},
                                   {widePath, false, "4097 x 4"},
                                   {bmpPath, false, "not a PNG or JPEG"},
                                   {svgPath, false, "not a PNG or JPEG"}};
  // The same whether frames are drawn or not (a headless run leaves whole pictures to be decoded
  // when first drawn, but tells a damaged one when it is loaded).
  for (const bool drawing : {true, false})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (drawing ? " drawing" : " not drawing"));
    TextureCache::shared().clear();
    director().setRenderingEnabled(drawing);
    enginetest::LogCapture log;
    auto sprite = Sprite::create(c.path);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture() != nullptr, c.loads);
    if (c.loads) {
      EXPECT_EQ(sprite->contentSize(), (Size{3, 2}));  // 2 px per point
      EXPECT_TRUE(log.lines.empty());
    } else {
      EXPECT_EQ(sprite->contentSize(), (Size{0, 0}));
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_THAT(log.lines[0], ::testing::HasSubstr(c.logged));
      EXPECT_THAT(log.lines[0], ::testing::HasSubstr(c.path));
    }
  }
  director().setRenderingEnabled(true);
  // An empty sprite in the scene, or one given no texture, draws nothing and does not stop the others.
  useRecorder();
  scene()->addChild(Sprite::create(enginetest::tempDir() + "nowhere.png"));
  scene()->addChild(Sprite::createWithTexture(nullptr));
  scene()->addChild(Sprite::create(good));
  step();
  EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST_F(RenderTest, TheCacheSharesOneTextureAndReinitialisingASpriteResetsItsRectangle) {
  const std::string big = writePng("big.png", 40, 20, {0, 0, 255, 255});
  const std::string small = writePng("small.png", 10, 10, {0, 255, 0, 255});
  auto s1 = Sprite::create(big);
  auto s2 = Sprite::create(big);
  EXPECT_EQ(s1->texture(), s2->texture());
  EXPECT_EQ(TextureCache::shared().size(), 1u);
  s1->setTextureRect({0, 0, 8, 8});
  EXPECT_EQ(s1->contentSize(), (Size{4, 4}));
  EXPECT_TRUE(s1->setTexture(small));
  EXPECT_EQ(s1->spriteFrame().rect, (Rect{0, 0, 10, 10}));
  EXPECT_EQ(s1->contentSize(), (Size{5, 5}));
  s2.reset();
  s1.reset();
  TextureCache::shared().removeUnused();
  EXPECT_EQ(TextureCache::shared().size(), 0u);
}

TEST_F(RenderTest, PictureHeadersGiveTheirSizeWithoutDecoding) {
  int w = 0, h = 0;
  const auto png = enginetest::makePng(300, 7, [](int, int) { return Color4B{}; });
  ASSERT_TRUE(readPictureSize(png, w, h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 7);
  // A JPEG: SOI, an APP0 segment, then the baseline frame header.
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0,
                                          0x00, 0x11, 0x08, 0x01, 0x2C, 0x02, 0x58, 0x03};
  ASSERT_TRUE(readPictureSize(jpeg, w, h));
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 300);
  EXPECT_FALSE(readPictureSize(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}, w, h));
  EXPECT_FALSE(readPictureSize(std::vector<std::uint8_t>{'G', 'I', 'F'}, w, h));
}

// Large turned pictures on big frames, drawn by the software renderer (the headless frame, and a
// window without a graphics driver): every pixel of the frame shows the part of the picture that
// lies under it, with no read outside the picture.
TEST_F(RenderTest, LargeTurnedPicturesShowTheRightPartOfThePictureOnBigFrames) {
  // 1024 x 512 px; red grows to the right, green downwards: a pixel's colour says where it came from.
  auto colourAt = [](int x, int y) {
    return Color4B{static_cast<std::uint8_t>(x / 4), static_cast<std::uint8_t>(y / 2), 0, 255};
  };
  const std::string path = writePng("gradient.png", 1024, 512, colourAt);
  struct Frame {
    int width, height;
  };
  for (const Frame f : {Frame{1280, 540}, Frame{1920, 1080}}) {
    Headless frame({f.width, f.height});
    director().replaceScene(Scene::create());  // built for this frame
    step();
    const Size view = director().visibleSize();
    // The whole picture, and a part of it far from its origin (as a frame of a sheet).
    for (const Rect part : {Rect{0, 0, 1024, 512}, Rect{400, 200, 600, 300}}) {
      for (const float degrees : {10.0f, 45.0f, 90.0f, 180.0f, 270.0f, -30.0f}) {
        for (const float scale : {1.0f, 3.0f, -3.0f}) {
          SCOPED_TRACE(::testing::Message() << f.width << " x " << f.height << ", part at " << part.origin.x << ", "
                                            << degrees << " degrees, scale " << scale);
          auto* s = director().runningScene()->addChild(Sprite::create(path));
          s->setTextureRect(part);
          s->setPosition(view.width / 2, view.height / 2);
          s->setScale(scale, std::abs(scale));
          s->setRotation(degrees);
          step();
          int checked = 0;
          for (int sy = 5; sy < f.height; sy += f.height / 15) {
            for (int sx = 5; sx < f.width; sx += f.width / 21) {
              // The picture's pixel under the frame's pixel centre (2 picture pixels per point, rows down).
              const Vec2 centre{static_cast<float>(sx) + 0.5f, static_cast<float>(sy) + 0.5f};
              const Vec2 local = s->convertToNodeSpace(director().screenToWorld(centre));
              const float px = part.origin.x + local.x * 2, py = part.origin.y + (s->contentSize().height - local.y) * 2;
              if (px < part.origin.x + 8 || py < part.origin.y + 8 || px > part.origin.x + part.size.width - 8 ||
                  py > part.origin.y + part.size.height - 8)
                continue;  // outside, or too near an edge
              const Color4B want = colourAt(static_cast<int>(px), static_cast<int>(py));
              const Color4B got = frame.pixel(sx, sy);
              EXPECT_NEAR(got.r, want.r, 4) << "at " << sx << ", " << sy;
              EXPECT_NEAR(got.g, want.g, 4) << "at " << sx << ", " << sy;
              ++checked;
            }
          }
          EXPECT_GT(checked, 10);  // the sampling met the picture
          s->removeFromParent();
        }
      }
    }
  }
}

TEST_F(RenderTest, TintOpacityAndMirroringReachThePixels) {
  // Left half red, right half white, 40 x 20 px: a 20 x 10 point sprite.
  const std::string path = writePng("half.png", 40, 20, [](int x, int) {
    return x < 20 ? Color4B{255, 0, 0, 255} : Color4B{255, 255, 255, 255};
  });
  auto* plain = scene()->addChild(Sprite::create(path));
  plain->setPosition(100, 100);
  auto* mirrored = scene()->addChild(Sprite::create(path));
  mirrored->setPosition(200, 100);
  mirrored->setScaleX(-1);
  auto* tinted = scene()->addChild(Sprite::create(path));
  tinted->setPosition(300, 100);
  tinted->setColor({0, 0, 255});
  auto* plate = scene()->addChild(Node::create());
  plate->setOpacity(0);
  auto* piece = plate->addChild(Sprite::create(path));
  piece->setPosition(400, 100);
  step();
  auto px = [&](int x) { return headless().pixel(x, 540 - 100); };
  EXPECT_EQ(px(95), (Color4B{255, 0, 0, 255}));  // left of the plain one is red
  EXPECT_EQ(px(105), (Color4B{255, 255, 255, 255}));
  EXPECT_EQ(px(195), (Color4B{255, 255, 255, 255}));  // mirrored
  EXPECT_EQ(px(205), (Color4B{255, 0, 0, 255}));
  EXPECT_EQ(px(305), (Color4B{0, 0, 255, 255}));  // white tinted blue
  EXPECT_EQ(px(295).r, 0);
  EXPECT_EQ(px(405), (Color4B{0, 0, 0, 255}));  // the plate's opacity hides its piece
}

// A turned picture on the software renderer is copied turned, not filled triangle by triangle:
// the pixels match what SDL's triangle filler draws for the same corners, whatever the turn,
// mirroring, stretching and tint, and for a sheet's frame stored turned.
TEST_F(RenderTest, TurnedPicturesCopiedMatchTheFilledTriangles) {
  // 160 x 80 px (80 x 40 points) in four colours, one per quarter: a wrong turn or mirror moves them.
  auto colourAt = [](int x, int y) {
    const bool right = x >= 80, low = y >= 40;
    return right ? (low ? Color4B{255, 255, 0, 255} : Color4B{0, 255, 0, 255})
                 : (low ? Color4B{0, 0, 255, 255} : Color4B{255, 0, 0, 255});
  };
  const std::string path = writePng("quarters.png", 160, 80, colourAt);
  // The whole picture stored turned clockwise in an 80 x 160 sheet.
  const std::string sheetPath = writePng("sheet.png", 80, 160, [&](int x, int y) { return colourAt(y, 79 - x); });
  // Draws through the headless device and keeps the corners it was handed.
  struct Keeping : RenderDevice {
    RenderDevice* real = nullptr;
    std::vector<Vertex> corners;
    int pixelWidth() const override { return real->pixelWidth(); }
    int pixelHeight() const override { return real->pixelHeight(); }
    void beginTarget(Texture* t, Color4B c) override {
      corners.clear();
      real->beginTarget(t, c);
    }
    void drawTriangles(const Texture* t, std::span<const Vertex> v, std::span<const int> i, BlendMode b) override {
      corners.assign(v.begin(), v.end());
      real->drawTriangles(t, v, i, b);
    }
    std::shared_ptr<Texture> createTarget() override { return real->createTarget(); }
    void present() override { real->present(); }
  } keeping;
  keeping.real = &headless().device();
  director().setRenderDevice(&keeping);
  SDL_Surface* reference = SDL_CreateRGBSurfaceWithFormat(0, 960, 540, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* filler = SDL_CreateSoftwareRenderer(reference);
  const struct {
    float degrees, scaleX, scaleY;
    Color3B tint;
    bool sheet;
  } cases[] = {
      {20, 1, 1, {255, 255, 255}, false},    {-35, 1, 1, {255, 255, 255}, false}, {90, 1, 1, {255, 255, 255}, false},
      {135, 2.5f, 2.5f, {255, 255, 255}, false}, {200, -1, 1, {255, 255, 255}, false}, {70, 1, -1.5f, {255, 255, 255}, false},
      {30, 1.5f, 0.75f, {255, 255, 255}, false}, {-60, 1, 1, {120, 200, 255}, false}, {25, 1, 1, {255, 255, 255}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, scale " << c.scaleX << " x " << c.scaleY
                                      << (c.sheet ? ", from the sheet" : ""));
    std::unique_ptr<Sprite> made;
    if (c.sheet) {
      SpriteFrame f;
      f.texture = TextureCache::shared().addImage(sheetPath);
      f.rect = {0, 0, 160, 80};
      f.rotated = true;
      made = Sprite::createWithFrame(f);
    } else {
      made = Sprite::create(path);
    }
    auto* s = scene()->addChild(std::move(made));
    s->setPosition(480.3f, 270.6f);
    s->setScale(c.scaleX, c.scaleY);
    s->setRotation(c.degrees);
    s->setColor(c.tint);
    step();
    ASSERT_EQ(keeping.corners.size(), 4u);

    // The same corners through the filler.
    SDL_Surface* picture = IMG_Load(c.sheet ? sheetPath.c_str() : path.c_str());
    SDL_Texture* texture = SDL_CreateTextureFromSurface(filler, picture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(filler, 0, 0, 0, 255);
    SDL_RenderClear(filler);
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    // SDL fills an upright quad as a copy that loses a quarter turn: a hundredth of a pixel keeps
    // it two triangles.
    std::vector<Vertex> corners = keeping.corners;
    corners[2].position.x += 0.01f;
    SDL_RenderGeometry(filler, texture, reinterpret_cast<const SDL_Vertex*>(corners.data()), 4, quad, 6);
    SDL_RenderFlush(filler);

    int covered = 0, off = 0;  // pixels the filler covers; pixels unlike the filler's
    for (int y = 0; y < 540; ++y)
      for (int x = 0; x < 960; ++x) {
        Color4B want;
        const auto* row = static_cast<const std::uint8_t*>(reference->pixels) + y * reference->pitch;
        std::uint32_t v = 0;
        std::memcpy(&v, row + x * 4, 4);
        SDL_GetRGBA(v, reference->format, &want.r, &want.g, &want.b, &want.a);
        const Color4B got = headless().pixel(x, y);
        if (want.r + want.g + want.b > 0) ++covered;
        if (std::abs(got.r - want.r) > 40 || std::abs(got.g - want.g) > 40 || std::abs(got.b - want.b) > 40) ++off;
      }
    EXPECT_GT(covered, 2000);
    // Only pixels on the outline may differ (the edges' rounding): fewer than one and a half outlines.
    const Vec2 a = corners[1].position - corners[0].position, b = corners[3].position - corners[0].position;
    const float outline = 2 * (std::hypot(a.x, a.y) + std::hypot(b.x, b.y));
    EXPECT_LT(off, static_cast<int>(1.5f * outline)) << off << " of " << covered << " pixels differ";
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(picture);
    s->removeFromParent();
  }
  SDL_DestroyRenderer(filler);
  SDL_FreeSurface(reference);
}

}  // namespace
