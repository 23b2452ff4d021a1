// Sprite-sheet frames: the frame list layouts packers write, bad lists refused whole, frames
// sharing the sheet's texture, and sprites from frame names drawing the right part of the sheet.
#include "engine/sprite_frames.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "support.h"

using namespace eng;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// The span points into the string's own storage, so the string must outlive every use of the
// result.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The frame text goes in unescaped, so it must already be valid XML. The format number stays 2
// whatever key style the frames use.
std::string plist(const std::string& frames, const std::string& texture = "sheet.png") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n" + frames +
         "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer>"
         "<key>textureFileName</key><string>" + texture + "</string></dict>\n</dict></plist>\n";
}

// The rotation is written out even when false, while an empty source leaves the sourceSize key out
// altogether.
std::string frame2(const std::string& name, const std::string& rect, bool rotated = false,
                   const std::string& offset = "{0,0}", const std::string& source = "") {
  return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>offset</key><string>" + offset +
         "</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") +
         (source.empty() ? "" : "<key>sourceSize</key><string>" + source + "</string>") + "</dict>\n";
}

// One list mixes three key styles under a single format number, so the reader has to settle the
// style for each frame by itself. The second entry also has spaces inside its braces, which must
// not matter.
TEST(FrameList, ReadsTheLayoutsThatPackersWrite) {
  const std::string text = plist(
      frame2("a.png", "{{2,4},{10,20}}", false, "{1,-2}", "{14,26}") +
      frame2("turned.png", "{ { 12 , 0 } , { 8 , 6 } }", true) +
      "<key>old.png</key><dict><key>x</key><integer>1</integer><key>y</key><real>2.5</real>"
      "<key>width</key><integer>3</integer><key>height</key><integer>4</integer>"
      "<key>offsetX</key><real>0.5</real><key>offsetY</key><real>-1</real>"
      "<key>originalWidth</key><integer>-5</integer><key>originalHeight</key><integer>6</integer></dict>\n"
      "<key>new.png</key><dict><key>textureRect</key><string>{{7,8},{9,10}}</string>"
      "<key>spriteOffset</key><string>{3,4}</string><key>textureRotated</key><true/>"
      "<key>spriteSourceSize</key><string>{11,12}</string></dict>\n",
      "bear0.vexth");
  LogCapture log;
  std::optional<FrameList> list = readFrameList(bytesOf(text), "bear0.plist");
  ASSERT_TRUE(list) << (log.lines().empty() ? "" : log.lines()[0]);
  EXPECT_EQ(list->textureFileName, "bear0.vexth");

  struct Expected {
    const char* name;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
  };
  // Entries follow the document's order, because the loop matches them by index. turned.png has no
  // sourceSize and so gets {0, 0}; old.png's originalWidth of -5 comes out as 5. The fractions are
  // ones a float holds exactly, so plain equality works.
  const Expected expected[] = {
      {"a.png", {2, 4, 10, 20}, false, {1, -2}, {14, 26}},
      {"turned.png", {12, 0, 8, 6}, true, {0, 0}, {0, 0}},
      {"old.png", {1, 2.5f, 3, 4}, false, {0.5f, -1}, {5, 6}},
      {"new.png", {7, 8, 9, 10}, true, {3, 4}, {11, 12}},
  };
  // Stops on a wrong count, since the loop would index past the end of a shorter list.
  ASSERT_EQ(list->frames.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const FrameList::Entry& e = list->frames[i];
    EXPECT_EQ(e.name, expected[i].name);
    EXPECT_EQ(e.frame.rect, expected[i].rect) << e.name;
    EXPECT_EQ(e.frame.rotated, expected[i].rotated) << e.name;
    EXPECT_EQ(e.frame.offset, expected[i].offset) << e.name;
    EXPECT_EQ(e.frame.originalSize, expected[i].original) << e.name;
    EXPECT_FALSE(e.frame.valid());  // the texture comes with the cache
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(FrameList, ABadListIsRefusedWholeWithOneLine) {
  struct Case {
    std::string text;
    std::string logPart;
  };
  // Put ahead of the bad entry in the frame cases, so a reader that returned what it had gathered
  // up to the error would fail.
  const std::string good = frame2("good.png", "{{0,0},{1,1}}");
  // Common number parsers accept "nan" and "1e30", yet both must be refused with the same message
  // as "two". A negative corner is well formed and gets a message of its own. The last case lacks
  // y, width and height, and y is the one named.
  const Case cases[] = {
      {"", "empty"},
      {"<plist><dict><key>frames</key><dict>", "not XML at byte"},
      {"not xml at all", "not XML"},
      {"<html><body/></html>", "no <plist><dict>"},
      {"<plist><dict><key>metadata</key><dict/></dict></plist>", "no <plist><dict> with a \"frames\" dict"},
      {"<plist><dict><key>frames</key><array/></dict></plist>", "\"frames\" dict"},
      {plist(good + "<key>bad.png</key><string>x</string>"), "frame \"bad.png\" is not a dict"},
      {plist(good + frame2("bad.png", "{{0,0},{1}}")), "frame \"bad.png\": its rectangle is not"},
      {plist(good + frame2("bad.png", "{{0,0},{1,2,3}}")), "frame \"bad.png\": its rectangle is not"},
      {plist(good + frame2("bad.png", "{{0,0},{1,two}}")), "frame \"bad.png\": its rectangle is not"},
      {plist(good + frame2("bad.png", "{{0,0},{nan,2}}")), "frame \"bad.png\": its rectangle is not"},
      {plist(good + frame2("bad.png", "{{0,0},{1e30,2}}")), "frame \"bad.png\": its rectangle is not"},
      {plist(good + frame2("bad.png", "{{-1,0},{1,2}}")), "frame \"bad.png\": its rectangle is negative"},
      {plist(good + frame2("bad.png", "{{0,0},{1,2}}", false, "{1}")), "frame \"bad.png\": its offset is not"},
      {plist(good + frame2("bad.png", "{{0,0},{1,2}}", false, "{0,0}", "{-3,4}")), "its source size is negative"},
      {plist(good + "<key>bad.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string>"
                    "<key>rotated</key><string>yes</string></dict>"), "its rotation is not"},
      {plist(good + "<key>bad.png</key><dict><key>x</key><integer>1</integer><key>y</key><integer>1</integer>"
                    "<key>width</key><true/><key>height</key><integer>1</integer></dict>"), "its width is missing"},
      {plist(good + "<key>bad.png</key><dict><key>x</key><integer>1</integer></dict>"), "its y is missing"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(readFrameList(bytesOf(c.text), "sheet.plist")) << c.text;
    // Holds the reader to one line for each list and guards the indexing below. The LogCapture
    // made anew for each case keeps earlier lines out of the count.
    ASSERT_EQ(log.lines().size(), 1u) << c.text;
    EXPECT_NE(log.lines()[0].find("frame list sheet.plist: "), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(c.logPart), std::string::npos) << log.lines()[0];
  }
}

// Gives each test a scratch asset root with one sheet and its list. The caches are process-wide,
// so both are emptied before and after, or frames and textures of one test could answer lookups in
// the next.
class FrameCacheTest : public ::testing::Test {
 protected:
  FrameCacheTest() {
    TextureCache::shared().clear();
    FrameCache::shared().clear();
    files::setAssetRoot(dir.path());
    // 64 x 32: red left half, blue right half; a 32 x 16 strip at the bottom-left holds a frame
    // stored turned clockwise: its left half green (the picture's bottom), its right half yellow
    // (the picture's top).
    testing_support::writePng(dir.file("ani/bear/bear0.png"), 64, 48, [](int x, int y) -> std::uint32_t {
      if (y >= 32) return x < 16 ? 0x00ff00u : x < 32 ? 0xffff00u : 0x000000u;
      return x < 32 ? 0xff0000u : 0x0000ffu;
    });
    // The turned frame's rectangle gives its size before turning: 16 x 32 at (0, 32) takes up 32 x
    // 16 pixels of the sheet, x 0 to 31 and y 32 to 47, which is exactly the green and yellow
    // part.
    dir.write("ani/bear/bear0.plist", plist(frame2("red.png", "{{0,0},{32,32}}") + frame2("blue.png", "{{32,0},{32,32}}") +
                                                frame2("turned.png", "{{0,32},{16,32}}", true),
                                            "bear0.png"));
  }
  ~FrameCacheTest() override {
    FrameCache::shared().clear();
    TextureCache::shared().clear();
  }

  // Members are built before the constructor's body runs, so the guard records the search paths
  // before setAssetRoot replaces them. Being declared first it is destroyed last, after the folder
  // has been removed.
  testing_support::FileStateGuard guard;
  TempDir dir;
};

TEST_F(FrameCacheTest, FramesShareTheSheetPictureNamedBesideTheList) {
  LogCapture log;
  FrameCache& cache = FrameCache::shared();
  ASSERT_TRUE(cache.addSheet("ani/bear/bear0.plist"));  // the picture comes from textureFileName
  EXPECT_EQ(cache.size(), 3u);
  std::shared_ptr<Texture> sheet = TextureCache::shared().find("ani/bear/bear0.png");
  ASSERT_NE(sheet, nullptr);
  // Compares pointers, not contents: the frame must share the cached texture rather than hold a
  // second copy.
  EXPECT_EQ(cache.frame("blue.png").texture, sheet);
  EXPECT_EQ(cache.frame("blue.png").rect, (Rect{32, 0, 32, 32}));
  EXPECT_TRUE(cache.frame("turned.png").rotated);

  std::unique_ptr<Sprite> sprite = cache.makeSprite("turned.png");
  EXPECT_EQ(sprite->texture(), sheet);
  EXPECT_EQ(sprite->contentSize(), (Size{8, 16}));  // 16 x 32 pixels at 2 pixels a point

  // A sheet already added is not read again, even when its list has gone since.
  std::filesystem::remove(dir.file("ani/bear/bear0.plist"));
  EXPECT_TRUE(cache.addSheet("ani/bear/bear0.plist"));
  // Checked before the unknown names below, because those do log.
  EXPECT_TRUE(log.lines().empty());

  // Unknown names: an invalid frame and an empty sprite, each with a line.
  EXPECT_FALSE(cache.frame("nobody.png").valid());
  EXPECT_EQ(cache.makeSprite("nobody.png")->contentSize(), (Size{0, 0}));
  EXPECT_EQ(log.count("no frame named \"nobody.png\""), 2);
}

TEST_F(FrameCacheTest, ASheetThatCannotBeUsedRegistersNothing) {
  dir.write("lists/other-picture.plist", plist(frame2("x.png", "{{0,0},{8,8}}"), "nowhere.png"));
  // out.png would end at x = 68 in a picture 64 wide. in.png fits and comes first, so the empty
  // cache expected below shows that one bad frame keeps out the good ones too.
  dir.write("lists/outside.plist", plist(frame2("in.png", "{{0,0},{8,8}}") + frame2("out.png", "{{60,0},{8,8}}")));
  // Taken without the turn, 56 x 8 would fit the 64 x 48 picture; only with the sides swapped does
  // its height of 56 exceed the 48 rows.
  dir.write("lists/turned-outside.plist", plist(frame2("tall.png", "{{0,0},{56,8}}", true)));  // 8 wide, 56 tall in the sheet
  dir.write("lists/broken.plist", "<plist><dict><key>frames</key>");
  struct Case {
    const char* list;
    const char* picture;
    const char* logPart;
  };
  // An empty picture leaves the choice to the list's textureFileName, looked up beside the list:
  // nowhere.png becomes lists/nowhere.png.
  const Case cases[] = {
      {"lists/missing.plist", "", "frame list lists/missing.plist: no such file"},
      {"lists/broken.plist", "", "not XML"},
      {"lists/other-picture.plist", "", "its picture lists/nowhere.png cannot be loaded"},
      {"lists/outside.plist", "ani/bear/bear0.png", "frame \"out.png\" lies outside its 64 x 48 picture"},
      {"lists/turned-outside.plist", "ani/bear/bear0.png", "frame \"tall.png\" lies outside"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(FrameCache::shared().addSheet(c.list, c.picture)) << c.list;
    EXPECT_EQ(FrameCache::shared().size(), 0u) << c.list;
    EXPECT_EQ(log.count(c.logPart), 1) << c.list << ": " << (log.lines().empty() ? "" : log.lines().back());
  }
  // The same list with a picture that holds it is fine: the picture given wins over the list's.
  EXPECT_TRUE(FrameCache::shared().addSheet("lists/other-picture.plist", "ani/bear/bear0.png"));
  EXPECT_TRUE(FrameCache::shared().has("x.png"));
}

TEST_F(FrameCacheTest, ASpriteFromAFrameNameDrawsItsPartOfTheSheet) {
  // The director is shared too, so it is reset on both sides of the test. The inner block destroys
  // the Headless object before the closing reset.
  Director::shared().reset();
  {
    Headless frame;
    Director::shared().runWithScene(Scene::create());
    ASSERT_TRUE(FrameCache::shared().addSheet("ani/bear/bear0.plist"));
    Scene* scene = Director::shared().runningScene();
    for (const char* name : {"blue.png", "turned.png"}) {
      Sprite* sprite = scene->addChild(FrameCache::shared().makeSprite(name));
      sprite->setPosition(480, 270);
      sprite->setScale(4);  // blue: 64 x 64 points; turned: 32 x 64
      frame.step();
      // Pixels count y down from the top of the 540-pixel frame.
      if (std::string(name) == "blue.png") {
        EXPECT_EQ(frame.pixel(480, 270), (Color4B{0, 0, 255, 255}));
        // A second sample 30 right and 30 up from the centre, still inside the 32 that the scaled
        // sprite reaches each way, so its size is tested as well as its place.
        EXPECT_EQ(frame.pixel(510, 240), (Color4B{0, 0, 255, 255}));
      } else {
        // The scaled picture reaches 32 above and below its centre, so 20 each way lands well
        // inside either half. Turning the frame back the wrong way would swap the two colours.
        EXPECT_EQ(frame.pixel(480, 270 - 20), (Color4B{255, 255, 0, 255})) << "the picture's top is yellow";
        EXPECT_EQ(frame.pixel(480, 270 + 20), (Color4B{0, 255, 0, 255})) << "the picture's bottom is green";
      }
      // Taken out so that the next sprite is drawn alone at the same place.
      sprite->removeFromParent();
    }
  }
  Director::shared().reset();
}

}  // namespace
