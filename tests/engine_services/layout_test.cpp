// Layouts: every field of every node kind, faults reported with their place, lookups by tag,
// and a loaded button answering a real tap where the file put it.
#include "engine/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "support.h"

using namespace eng;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// Each test gets a new asset root holding three small pictures and starts with an empty texture
// cache. The destructor's body runs before the members go, so the cache is emptied while the
// directory still stands. Members are destroyed in reverse order, so dir goes before guard; keep
// guard declared first.
class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() {
    // The cache is one object for the whole process, and every test writes the same picture paths
    // into a directory of its own, so textures left by an earlier test must go first.
    TextureCache::shared().clear();
    testing_support::writePng(dir.file("comm/menu_down1.png"), 80, 60);  // 40 x 30 points
    testing_support::writePng(dir.file("comm/menu_down2.png"), 80, 60);
    testing_support::writePng(dir.file("comm/bg.png"), 192, 108);
    files::setAssetRoot(dir.path());
  }
  ~LayoutTest() override { TextureCache::shared().clear(); }

  testing_support::FileStateGuard guard;
  TempDir dir;
};

// Several tests lean on details of this text. Tag 102 appears twice, as a child of the root and
// again under tag 7. The picture of tag 8 has no file, menu_down1.png is named by two buttons, and
// the deep twin has no picture at all. A change here also changes the child counts, picture list
// and log counts they expect.
const char* kFullLayout = R"({
  "version": 1,
  "designSize": [960, 540],
  "_editor": {"anything": ["goes", "here"]},
  "root": {
    "kind": "panel", "tag": 249, "name": "content", "size": [960, 540], "background": [10, 20, 30, 128],
    "children": [
      {"kind": "image", "tag": 5, "name": "bg", "picture": "comm/bg.png", "position": [480, 270], "zOrder": -1,
       "opacity": 128, "rotation": 90, "scale": [2, -1]},
      {"kind": "button", "tag": 102, "pictures": {"normal": "comm/menu_down1.png", "pressed": "comm/menu_down2.png"},
       "position": [100, 50], "anchor": [0, 1], "visible": false},
      {"kind": "button", "tag": 103, "pictures": {"normal": "comm/menu_down1.png"}, "size": [10, 20],
       "touchEnabled": false, "scale": 3},
      {"tag": 7, "position": [1.5, -2.25], "touchEnabled": true, "children": [
        {"kind": "image", "tag": 8, "picture": "comm/nowhere.png"},
        {"kind": "image", "tag": 102, "name": "deep twin"}
      ]}
    ]
  }
})";

TEST_F(LayoutTest, EveryFieldReachesItsWidget) {
  // Capturing starts before the build, so the line count at the end of the test covers every line
  // the build writes, including a complaint about the "_editor" key, which must not come.
  LogCapture log;
  std::unique_ptr<Widget> root = buildLayout(kFullLayout, "full.json");

  auto* panel = dynamic_cast<Panel*>(root.get());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->tag(), 249);
  EXPECT_EQ(panel->name(), "content");
  EXPECT_EQ(panel->contentSize(), (Size{960, 540}));
  // The file gives this panel no anchor, so this is a panel's default: its corner. The image below
  // has none either, and its default is the centre.
  EXPECT_EQ(panel->anchorPoint(), (Vec2{0, 0}));
  ASSERT_EQ(panel->childCount(), 4u);

  auto* bg = dynamic_cast<ImageView*>(panel->getChildByTag(5));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->name(), "bg");
  EXPECT_EQ(bg->contentSize(), (Size{96, 54}));  // the picture's size in points
  EXPECT_EQ(bg->anchorPoint(), (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(bg->position(), (Vec2{480, 270}));
  EXPECT_EQ(bg->localZOrder(), -1);
  EXPECT_EQ(bg->opacity(), 128);
  EXPECT_EQ(bg->rotation(), 90.0f);
  // A pair scales each axis by itself, and a negative number is kept. The single number 3 on
  // button 103 is read back through scale() instead.
  EXPECT_EQ(bg->scaleX(), 2.0f);
  EXPECT_EQ(bg->scaleY(), -1.0f);
  EXPECT_TRUE(bg->isVisible());
  EXPECT_FALSE(bg->isTouchEnabled());
  EXPECT_EQ(panel->children().front(), bg);  // z-order -1 draws first

  auto* music = dynamic_cast<Button*>(panel->getChildByTag(102));
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->normalPath(), "comm/menu_down1.png");
  // With no "size" in the file the button takes its normal picture's size: 80 x 60 pixels at two
  // pixels to a point is 40 x 30.
  EXPECT_EQ(music->contentSize(), (Size{40, 30}));
  EXPECT_EQ(music->anchorPoint(), (Vec2{0, 1}));
  EXPECT_FALSE(music->isVisible());
  EXPECT_TRUE(music->isTouchEnabled());  // buttons take touches unless told otherwise

  auto* home = dynamic_cast<Button*>(panel->getChildByTag(103));
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->contentSize(), (Size{10, 20}));  // the size given wins over the picture's
  EXPECT_EQ(home->scale(), 3.0f);
  EXPECT_FALSE(home->isTouchEnabled());

  Node* group = panel->getChildByTag(7);
  ASSERT_NE(group, nullptr);
  // An entry without "kind" must be a plain Widget. typeid tests the exact type, where a
  // dynamic_cast to Widget would also accept a panel, button or image.
  EXPECT_EQ(typeid(*group), typeid(Widget));
  EXPECT_EQ(group->position(), (Vec2{1.5f, -2.25f}));
  EXPECT_TRUE(static_cast<Widget*>(group)->isTouchEnabled());
  ASSERT_EQ(group->childCount(), 2u);
  // A picture that is missing leaves its image view empty, with the texture cache's one line.
  EXPECT_EQ(group->getChildByTag(8)->contentSize(), (Size{0, 0}));
  EXPECT_EQ(log.count("comm/nowhere.png"), 1);
  // One line in all: the missing picture is the only thing worth a word, so the image with no
  // "picture" field stays silent.
  EXPECT_EQ(log.lines().size(), 1u);
}

// The next screen's pictures read ahead on the texture cache's worker: the layout names each once,
// and building it afterwards gives the same pictures and the same one line for the missing one.
TEST_F(LayoutTest, PicturesReadAheadAreTheOnesTheLayoutShows) {
  dir.write("full.json", kFullLayout);
  // menu_down1.png is used by buttons 102 and 103 but listed once, and nowhere.png is listed
  // although it has no file. Comparing vectors fixes the order too.
  EXPECT_EQ(layoutPictures("full.json"),
            (std::vector<std::string>{"comm/bg.png", "comm/menu_down1.png", "comm/menu_down2.png", "comm/nowhere.png"}));
  // This runs before the log capture starts, so a line about the missing layout would not upset
  // the count below.
  EXPECT_TRUE(layoutPictures("missing.json").empty());

  LogCapture log;
  TextureCache::shared().prefetch(layoutPictures("full.json"));
  std::unique_ptr<Widget> root = loadLayout("full.json");
  auto* bg = findWidget<ImageView>(root.get(), 5);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->contentSize(), (Size{96, 54}));
  // find() is asked for the same picture in pixels: 192 across, against the 96 points the image
  // view reports.
  EXPECT_EQ(TextureCache::shared().find("comm/bg.png")->pixelWidth(), 192);
  EXPECT_EQ(root->getChildByTag(7)->getChildByTag(8)->contentSize(), (Size{0, 0}));
  // The missing picture is met twice, once by the prefetch and once by the build, yet it may be
  // reported only once.
  EXPECT_EQ(log.count("comm/nowhere.png"), 1);
  EXPECT_EQ(log.lines().size(), 1u);

  // Pictures still being read when the cache is cleared are dropped, and load again on demand.
  TextureCache::shared().clear();
  TextureCache::shared().prefetch(layoutPictures("full.json"));
  // Clearing straight after the prefetch may catch the worker in mid-read. The cache must count as
  // empty at once, and a dropped path must not stay blocked, which the addImage below checks.
  TextureCache::shared().clear();
  EXPECT_EQ(TextureCache::shared().size(), 0u);
  EXPECT_NE(TextureCache::shared().addImage("comm/menu_down1.png"), nullptr);
}

// Each text holds one fault, and the place is written as a JSON Pointer: array indexes count from
// 0, and inside a key "~" becomes "~0" and "/" becomes "~1", so "a/b~c" reads "a~1b~0c". Range
// cases sit just past the limit, such as 256 for opacity and 4294967296, which is 2 to the power
// 32, for a tag.
TEST_F(LayoutTest, AFaultLogsTheFileAndItsPlaceAndGivesAnEmptyRoot) {
  struct Case {
    std::string text;
    std::string place;  // what the log line must hold besides the file name
  };
  const Case cases[] = {
      {R"({"root": {"kind": "panel", "children": [{"tag": "abc"}]}})", "/root/children/0/tag: expected an integer, got a string"},
      {R"({"root": {"tag": 1.5}})", "/root/tag: expected an integer, got a number"},
      {R"({"root": {"tag": 4294967296}})", "/root/tag: integer out of range"},
      {R"({"root": {"position": [1]}})", "/root/position: expected an array of two numbers"},
      {R"({"root": {"position": [1, "2"]}})", "/root/position/1: expected a number, got a string"},
      {R"({"root": {"position": [1, 1e30]}})", "/root/position/1: number out of range"},
      {R"({"root": {"scale": true}})", "/root/scale: expected a number, got a boolean"},
      {R"({"root": {"opacity": 256}})", "/root/opacity: integer out of range 0..255"},
      {R"({"root": {"visible": 1}})", "/root/visible: expected true or false, got an integer"},
      {R"({"root": {"size": [-1, 5]}})", "/root/size: a size is not negative"},
      {R"({"root": {"kind": "slider"}})", "/root/kind: unknown kind \"slider\""},
      {R"({"root": {"kind": "panel", "picture": "comm/bg.png"}})", "/root/picture: not a field of a panel"},
      {R"({"root": {"kind": "image", "pictures": {}}})", "/root/pictures: not a field of an image"},
      {R"({"root": {"kind": "button", "pictures": {"hover": "x.png"}}})", "/root/pictures/hover: not a button picture"},
      {R"({"root": {"kind": "button", "pictures": {"normal": 3}}})", "/root/pictures/normal: expected a string"},
      {R"({"root": {"kind": "panel", "background": [1, 2]}})", "/root/background: expected [r, g, b]"},
      {R"({"root": {"posiiton": [1, 2]}})", "/root/posiiton: not a field of a widget"},
      {R"({"root": {"a/b~c": 1}})", "/root/a~1b~0c: not a field"},
      {R"({"root": {"children": {"tag": 1}}})", "/root/children: expected an array of widgets, got an object"},
      {R"({"root": {"children": [{}, 5]}})", "/root/children/1: expected a widget object, got an integer"},
      {R"({"root": []})", "/root: expected a widget object, got an array"},
      {R"({"version": 2, "root": {}})", "/version: only version 1"},
      {R"({"widgetTree": {}})", "/widgetTree: not a field of a layout"},
      {R"({"designSize": [960, 540]})", "/root: missing"},
      {R"([])", "/: expected an object"},
      {R"({"root": {"kind": "panel", "children": [{"tag": 1}, )", "not JSON at byte"},  // cut short
      {"", "not JSON at byte 0"},
      {std::string(200, '[') + std::string(200, ']'), "nested deeper than"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::unique_ptr<Widget> root = buildLayout(c.text, "screen.json");
    ASSERT_NE(root, nullptr) << c.text;
    // No half-built tree comes back. With children [{}, 5] the first child is valid, but the fault
    // in the second still leaves the root without children or tag.
    EXPECT_EQ(root->childCount(), 0u) << c.text;
    EXPECT_EQ(root->tag(), kNoTag) << c.text;
    // This has to be an ASSERT, since the next checks index the first line.
    ASSERT_EQ(log.lines().size(), 1u) << c.text;
    EXPECT_NE(log.lines()[0].find("screen.json"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(c.place), std::string::npos) << log.lines()[0];
  }
}

TEST_F(LayoutTest, ALayoutCutAtAnyByteGivesTheWholeTreeOrAnEmptyRoot) {
  // The text ends at its closing brace with no space or newline after it. With trailing blanks, a
  // cut that dropped only those would still be whole JSON and the else branch would fail.
  const std::string text = R"({"root": {"kind": "panel", "tag": 249, "children": [
      {"kind": "button", "tag": 102, "position": [10, 20]}, {"tag": 3, "children": [{"tag": 4}]}]}})";
  // The bound is inclusive, so the last round passes the complete text; the first, with cut 0,
  // passes an empty one.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    LogCapture log;
    std::unique_ptr<Widget> root = buildLayout(text.substr(0, cut), "cut.json");
    ASSERT_NE(root, nullptr);
    if (cut == text.size()) {
      EXPECT_EQ(root->tag(), 249);
      // Tag 4 is a grandchild of the root, under tag 3, so finding it shows that the nested
      // children were built as well.
      EXPECT_NE(root->findByTag(4), nullptr);
      EXPECT_TRUE(log.lines().empty());
    } else {
      EXPECT_EQ(root->childCount(), 0u) << cut;
      EXPECT_EQ(log.lines().size(), 1u) << cut;
    }
  }
}

TEST_F(LayoutTest, FilesAreReadThroughTheSearchPaths) {
  dir.write("tinkerkitchen/first.json", R"({"root": {"kind": "panel", "tag": 249}})");
  dir.write("tinkerkitchen/empty.json", "");
  struct Case {
    const char* path;
    int rootTag;
    const char* logPart;  // nullptr: no line
  };
  // A missing file and an empty one are told apart in the log, but both give the caller a root
  // without a tag rather than a null pointer.
  const Case cases[] = {
      {"tinkerkitchen/first.json", 249, nullptr},
      {"tinkerkitchen/missing.json", kNoTag, "layout tinkerkitchen/missing.json: no such file"},
      {"tinkerkitchen/empty.json", kNoTag, "layout tinkerkitchen/empty.json: empty file"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::unique_ptr<Widget> root = loadLayout(c.path);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), c.rootTag) << c.path;
    EXPECT_EQ(log.lines().size(), c.logPart ? 1u : 0u) << c.path;
    if (c.logPart) {
      EXPECT_EQ(log.count(c.logPart), 1) << c.path;
    }
  }
}

TEST_F(LayoutTest, LookupsFindWidgetsByTagAndSayWhenNoneIsThere) {
  LogCapture quiet;
  std::unique_ptr<Widget> root = buildLayout(kFullLayout, "full.json");
  // A node made by code, not a widget, is looked through.
  Node* sprite = root->addChild(Sprite::create(""), 0, 900);
  sprite->addChild(ImageView::create(), 0, 901);
  // The build has already logged the missing picture of tag 8; dropping that line lets the counts
  // below start from zero.
  quiet.clear();

  struct Case {
    const char* what;
    Widget* found;
    Node* expected;
    int logLines;
  };
  Node* deepTwin = root->getChildByTag(7)->getChildByTag(102);
  // The lookups run while this table is being filled, not in the loop, so all their log lines are
  // written before the first check. Hence only the total can be compared: the three rows that want
  // a line add up to 3. Tag 102 shows which twin wins: the root's own child comes before the one
  // under tag 7.
  const Case cases[] = {
      {"the root itself", findWidget(root.get(), 249), root.get(), 0},
      {"a direct child", getChildWidget(root.get(), 103), root->getChildByTag(103), 0},
      {"the first in draw order", findWidget(root.get(), 102), root->getChildByTag(102), 0},
      {"a grandchild", findWidget(root.get(), 8), root->getChildByTag(7)->getChildByTag(8), 0},
      {"under a plain node", findWidget(root.get(), 901), sprite->getChildByTag(901), 0},
      {"below a subtree", findWidget(root->getChildByTag(7), 102), deepTwin, 0},
      {"a grandchild is no child", getChildWidget(root.get(), 8), nullptr, 1},
      {"a node that is not a widget", findWidget(root.get(), 900), nullptr, 1},
      {"a tag nowhere", findWidget(root.get(), 631), nullptr, 1},
      // Nothing to look under: the lookup or the layout that gave nothing has said so already.
      {"under nothing", findWidget(nullptr, 5), nullptr, 0},
      {"a child of nothing", getChildWidget(nullptr, 5), nullptr, 0},
  };
  int expectedLines = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(c.found, c.expected) << c.what;
    expectedLines += c.logLines;
  }
  EXPECT_EQ(static_cast<int>(quiet.lines().size()), expectedLines);
  // The line gives the tag sought and the name of the widget searched under, here the root's
  // "content".
  EXPECT_EQ(quiet.count("tag 631 under \"content\""), 1);

  // A layout that cannot be read says so once, naming its file; the screen's lookups under its
  // empty root add nothing.
  quiet.clear();
  std::unique_ptr<Widget> unread = buildLayout("{\"root\": ", "cut.json");
  EXPECT_EQ(findWidget(unread.get(), 249), nullptr);
  EXPECT_EQ(getChildWidget(unread.get(), 1), nullptr);
  EXPECT_EQ(quiet.lines().size(), 1u);
  EXPECT_EQ(quiet.count("cut.json"), 1);

  quiet.clear();
  EXPECT_EQ(findWidget<Button>(root.get(), 103), root->getChildByTag(103));
  EXPECT_EQ(getChildWidget<ImageView>(root.get(), 5), root->getChildByTag(5));
  EXPECT_EQ(findWidget<Panel>(root.get(), 249), root.get());
  EXPECT_EQ(quiet.lines().size(), 0u);
  // The tag exists but the type is wrong, so the typed lookup gives nullptr and a line naming both
  // kinds, rather than a miscast pointer.
  EXPECT_EQ(findWidget<Button>(root.get(), 5), nullptr);  // an image view, not a button
  EXPECT_EQ(quiet.count("tag 5 under \"content\" is an image, not a button"), 1);
  EXPECT_EQ(getChildWidget<Panel>(root.get(), 404), nullptr);
  // Two lines since the last clear: one for the wrong type and one for tag 404. A tag that is not
  // found gets no second line about its type.
  EXPECT_EQ(quiet.lines().size(), 2u);
}

TEST_F(LayoutTest, ALoadedButtonAnswersATapWhereTheFilePutIt) {
  // The Director is shared by all tests, so it is reset on both sides. The inner block ends the
  // headless frame before the second reset.
  Director::shared().reset();
  {
    Headless frame({.rendering = false});
    Director::shared().runWithScene(Scene::create());
    Scene* scene = Director::shared().runningScene();
    // A 40 x 30 point button, anchored at its top-left at (200, 300) inside a panel moved to (100, 0):
    // it covers x 300..340 and y 270..300 in the world.
    dir.write("tap.json", R"({"root": {"kind": "panel", "position": [100, 0], "size": [960, 540], "children": [
        {"kind": "button", "tag": 102, "pictures": {"normal": "comm/menu_down1.png"}, "position": [200, 300], "anchor": [0, 1]},
        {"kind": "image", "tag": 5, "picture": "comm/bg.png", "position": [600, 100], "zOrder": 5}]}})");
    Widget* root = scene->addChild(loadLayout("tap.json"));
    std::vector<TouchEventType> events;
    // The listener holds events by reference, so the button must not be tapped after this block
    // ends.
    findWidget<Button>(root, 102)->addTouchEventListener([&](Widget*, TouchEventType t) { events.push_back(t); });
    frame.step();

    // The middle of the button: halfway between 300 and 340 across, and between 270 and 300 up.
    // The image, centred at (700, 100) in the world, lies well away from it.
    Director::shared().dispatcher().tap({320, 285});
    EXPECT_EQ(events, (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Ended}));
    events.clear();
    // One point beyond each edge in turn: left, right, bottom and top. A wrong anchor or a lost
    // panel offset would let one of these hit or make the tap above miss.
    for (Vec2 outside : {Vec2{299, 285}, Vec2{341, 285}, Vec2{320, 269}, Vec2{320, 301}}) {
      Director::shared().dispatcher().tap(outside);
    }
    EXPECT_TRUE(events.empty());
  }
  Director::shared().reset();
}

}  // namespace

namespace {

// Every layout the game ships reads without a fault (its pictures are the asset check's business).
TEST(ShippedLayouts, ReadWithoutAFault) {
  // Two levels up from the test data directory, then down into the assets. The macro must not end
  // in a slash, or the first parent_path() would strip only the slash.
  const std::filesystem::path root =
      std::filesystem::path(TK_TEST_DATA_DIR).parent_path().parent_path() / "assets" / "layouts";
  if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no layouts in " << root;
  int read = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    LogCapture log;
    files::Bytes bytes = files::readPlainFile(entry.path().string());
    // The path relative to the layouts directory serves as the label in log lines, and the check
    // below searches for that same label.
    std::string name = std::filesystem::relative(entry.path(), root).string();
    std::unique_ptr<Widget> tree = buildLayout({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, name);
    // Only lines starting from "layout" and this file's name count as faults, so a line about a
    // picture that cannot be found does not fail the test.
    EXPECT_EQ(log.count("layout " + name), 0) << (log.lines().empty() ? "" : log.lines()[0]);
    ++read;
  }
  // Without this, a directory holding no .json files would pass with nothing checked.
  EXPECT_GT(read, 0);
}

}  // namespace
