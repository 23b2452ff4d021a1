// The slicing mini-games, played as a child plays them: each laid over a station that counts its
// reports, swipes and taps through the engine's dispatcher (so through the knife trail overlay),
// time on the engine clock, and what happened read from the scene, the sound log and the trace.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/armature_model.h"
#include "core/game_data.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "kitchen/prep/game_cut1.h"
#include "kitchen/prep/game_cut_xhs.h"
#include "screen_env.h"

namespace {

constexpr int kPanelTag = 249;
constexpr int kBean = 0, kCorn = 5, kEggplant = 8, kPakchoi = 13, kPotato = 18, kRedradish = 20, kTomato = 25,
              kChicken = 3;

// The station as the cutters see it: it counts the reports and takes every touch that reaches it.
class CountingStation : public eng::Layer, public PrepStation {
 public:
  CountingStation() {
    eng::TouchListener l;
    l.onBegan = [this](const eng::Touch&) {
      ++touches;
      return true;
    };
    eng::director().dispatcher().addTouchListener(std::move(l), *this);
  }
  void processCutReady(int id) override { reports.push_back(id); }
  std::vector<int> reports;
  int touches = 0;
};

class SliceCuttingTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    if (IsSkipped()) return;
    standIn("HomeLayer");
  }

  // The cutter of `className` for ingredient `id`, laid over a counting station, with `dish` as
  // the current dish and a frame `frameWidth` pixels wide.
  CutterGame* lay(std::string_view className, int id, int dish = 0, int frameWidth = 960) {
    eng::director().reset();
    eng::director().setFrameSize(frameWidth, 540);
    eng::clock::setStartSeconds(kClock);
    GameData::sharedGameData()->currentDish = dish;
    auto scene = eng::Scene::create();
    station = scene->addChild(std::make_unique<CountingStation>());
    run(std::move(scene));
    std::unique_ptr<MiniGame> game;
    if (className == "GameCut1") game = GameCut1::create(id);
    if (className == "GameCutBC") game = GameCutBC::create(id);
    if (className == "GameCutXHS") game = GameCutXHS::create(id);
    cutter = static_cast<CutterGame*>(layMiniGameOver(*station, *running(), std::move(game)));
    step();
    return cutter;
  }

  eng::Node* panel() const { return cutter->findByTag(kPanelTag); }
  // The ingredient's node (GameCut1: id + 10; GameCutBC: 10; GameCutXHS: the whole, 16).
  eng::Node* target() const {
    const std::string_view name = cutter->frame().className;
    if (name == "GameCutXHS") return panel()->getChildByTag(GameCutXHS::kWholeTag);
    return panel()->getChildByTag(name == "GameCutBC" ? 10 : cutter->ingredientId() + 10);
  }
  int slicesShown() const {
    int shown = 0;
    for (eng::Node* slice : target()->children()) shown += slice->isVisible() ? 1 : 0;
    return shown;
  }
  // The cut pieces (and halves) in the panel, in the order they were made.
  std::vector<eng::Sprite*> pieces() const {
    std::vector<eng::Sprite*> out;
    for (eng::Node* child : panel()->children()) {
      auto* sprite = dynamic_cast<eng::Sprite*>(child);
      if (sprite != nullptr && child->localZOrder() == CutterGame::kPieceZ) out.push_back(sprite);
    }
    return out;
  }
  std::vector<eng::Sprite*> shownPieces() const {
    std::vector<eng::Sprite*> out = pieces();
    std::erase_if(out, [](eng::Sprite* s) { return !s->isVisible(); });
    return out;
  }
  bool fireworks() const {
    for (eng::Node* child : cutter->children()) {
      if (dynamic_cast<ArmatureModel*>(child) != nullptr && child->localZOrder() == 1111) return true;
    }
    return false;
  }
  int played(std::string_view path) const {
    const Lines effects = effectsPlayed();
    return static_cast<int>(std::count(effects.begin(), effects.end(), std::string(path)));
  }
  static std::string pictureOf(const eng::Sprite* s) {
    return s->texture() != nullptr ? s->texture()->name() : std::string("(none)");
  }

  // A stroke down across a point: down on it, six moves 100 points down, up.
  static void swipeDownFrom(Vec2 at) {
    press(at);
    moveTo(at, at + Vec2{10, -100});
    lift(at + Vec2{10, -100});
  }
  // One cut of the cutter as a child makes it: a swipe from the ingredient, or for the halves of
  // GameCutXHS a tap on the first half not yet cut (after they have landed).
  void cutOnce() {
    if (cutter->frame().className != std::string_view("GameCutXHS") || target()->isVisible()) {
      swipeDownFrom(onScreen(target()));
      return;
    }
    advance(0.6);
    const std::vector<eng::Sprite*> halves = shownPieces();
    ASSERT_FALSE(halves.empty());
    tap(onScreen(halves.front()));
  }

  CountingStation* station = nullptr;
  CutterGame* cutter = nullptr;
};

// Each ingredient takes its number of cuts (bean 3, the others 4, tomato and chicken one halving
// and one per half), each with the board's cut sound (none for the halving cutter); the last one
// starts the fireworks and reports once, and later strokes change nothing.
TEST_F(SliceCuttingTest, EachIngredientTakesItsCutsAndReportsOnceWithTheFireworks) {
  struct Case {
    const char* cutter;
    int id;
    int cuts;
    const char* voice;
    const char* cutSound;
  } cases[] = {
      {"GameCut1", kBean, 3, "snd/cut/cut1.wav", "snd/eft/cut.mp3"},
      {"GameCut1", kEggplant, 4, "snd/cut/cut1.wav", "snd/eft/cut.mp3"},
      {"GameCut1", kCorn, 4, "snd/cut/cut1.wav", "snd/eft/cut.mp3"},
      {"GameCutBC", kPakchoi, 4, "snd/cut/cut2.wav", "snd/eft/cutbc.mp3"},
      {"GameCutXHS", kTomato, 3, "snd/cut/cut1.wav", nullptr},
      {"GameCutXHS", kChicken, 3, "snd/cut/cut1.wav", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cutter) + " " + std::to_string(c.id));
    audio->clear();
    lay(c.cutter, c.id);
    EXPECT_EQ(effectsPlayed(), (Lines{c.voice}));
    for (int cut = 1; cut <= c.cuts; ++cut) {
      EXPECT_TRUE(station->reports.empty()) << "before cut " << cut;
      EXPECT_FALSE(fireworks());
      cutOnce();
      EXPECT_EQ(played("snd/eft/cut.mp3") + played("snd/eft/cutbc.mp3"), c.cutSound != nullptr ? cut : 0);
    }
    EXPECT_EQ(station->reports, (std::vector<int>{c.id}));
    EXPECT_TRUE(fireworks());
    const std::size_t made = pieces().size();
    for (int more = 0; more < 2; ++more) {
      swipeDownFrom(onScreen(target()));
      tap(onScreen(panel()) + Vec2{480, 240});
    }
    EXPECT_EQ(station->reports.size(), 1u);
    EXPECT_EQ(pieces().size(), made);
    EXPECT_EQ(played("snd/eft/cut.mp3") + played("snd/eft/cutbc.mp3"), c.cutSound != nullptr ? c.cuts : 0);
    EXPECT_EQ(station->touches, 0);
  }
}

// The knife's gate, per touch: the down on the ingredient cuts once however long the stroke goes
// on over it; a stroke from off it cuts only if its first taken point is on it; without a taken
// move the lift counts; a second finger meanwhile cuts nothing.
TEST_F(SliceCuttingTest, OnlyTheStartOfATouchCuts) {
  lay("GameCut1", kEggplant);
  const eng::Rect box = target()->boundingBox();
  const Vec2 origin = onScreen(panel()) - panel()->position();  // the panel's bottom-left on screen
  const Vec2 centre = onScreen(target());
  const Vec2 above{centre.x, origin.y + box.maxY() + 3};  // just off the top edge
  const Vec2 farAbove{centre.x, origin.y + box.maxY() + 40};
  struct Case {
    const char* what;
    Vec2 down;
    std::vector<Vec2> moves;
    Vec2 up;
    int cuts;
  } cases[] = {
      {"down on it, across it", centre, {centre + Vec2{0, -20}, centre + Vec2{0, -40}, centre + Vec2{0, 20}}, centre, 1},
      {"from off it, first taken point on it", above, {above + Vec2{0, -2}, centre}, centre + Vec2{0, -60}, 1},
      {"from off it, first taken point off it", farAbove, {farAbove + Vec2{0, -20}, centre, centre + Vec2{0, -30}},
       centre, 0},
      {"no taken move, lifted on it", above, {above + Vec2{0, -2}}, above + Vec2{0, -4}, 1},
      {"a taken move off it, lifted on it", farAbove, {farAbove + Vec2{0, 10}}, centre, 0},
      {"off it altogether", farAbove, {farAbove + Vec2{100, 0}}, farAbove + Vec2{200, 0}, 0},
  };
  ASSERT_TRUE(box.contains(centre - origin));
  ASSERT_FALSE(box.contains(above - origin));
  ASSERT_TRUE(box.contains(above + Vec2{0, -4} - origin));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = slicesShown();
    press(c.down);
    for (const Vec2& m : c.moves) moveTo(m, m, 1);
    lift(c.up);
    EXPECT_EQ(before - slicesShown(), c.cuts);
  }
  // A second finger on the ingredient while the first is down off it.
  const int before = slicesShown();
  press(farAbove, 1);
  press(centre, 2);
  moveTo(centre, centre + Vec2{0, -50}, 3, 2);
  lift(centre + Vec2{0, -50}, 2);
  lift(farAbove, 1);
  EXPECT_EQ(slicesShown(), before);
  EXPECT_EQ(station->touches, 0);
}

// The halving cutter: the first cut halves the whole; a cut of a half does not close the gate, so
// one touch down on one half and on to the other cuts both, and that finishes it.
TEST_F(SliceCuttingTest, OneTouchCanCutBothHalves) {
  lay("GameCutXHS", kTomato);
  swipeDownFrom(onScreen(target()));
  EXPECT_FALSE(target()->isVisible());
  advance(0.6);
  const std::vector<eng::Sprite*> halves = shownPieces();
  ASSERT_EQ(halves.size(), 2u);
  for (eng::Sprite* half : halves) EXPECT_EQ(pictureOf(half), "picTinker/cut/cut_tomato1.vexth");
  const Vec2 a = onScreen(halves[0]), b = onScreen(halves[1]);
  ASSERT_GE(a.distance(b), 5);
  press(a);
  moveTo(a, b, 1);
  lift(b);
  EXPECT_EQ(shownPieces().size(), 8u);
  EXPECT_EQ(station->reports, (std::vector<int>{kTomato}));
  EXPECT_EQ(played("snd/eft/cut.mp3"), 0);
}

// Fragments start at the cut slice's centre, in the panel's space, and land on the heap: within
// 100 points left of and below the marker. Halves and pieces land around the whole. Everything
// lands on the board and on the screen, from 4:3 to 21:9.
TEST_F(SliceCuttingTest, PiecesFlyFromTheCutToTheBoardOnEveryScreenShape) {
  struct Case {
    const char* cutter;
    int id;
    int cuts;
  } cases[] = {{"GameCut1", kEggplant, 4}, {"GameCut1", kBean, 3}, {"GameCutBC", kPakchoi, 4},
               {"GameCutXHS", kTomato, 3}};
  for (const int width : {720, 960, 1260}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.cutter) + " " + std::to_string(c.id) + " on " + std::to_string(width));
      lay(c.cutter, c.id, 0, width);
      const bool sliced = std::string_view(c.cutter) != "GameCutXHS";
      for (int cut = 0; cut < c.cuts; ++cut) {
        const std::size_t before = pieces().size();
        // The slice this cut takes: the highest tag still shown.
        eng::Node* slice = nullptr;
        if (sliced) {
          for (eng::Node* s : target()->children()) {
            if (s->isVisible() && (slice == nullptr || s->tag() > slice->tag())) slice = s;
          }
        }
        if (!sliced) {
          cutOnce();
          ASSERT_GT(pieces().size(), before);
          continue;
        }
        const Vec2 sliceCentre = panel()->convertToNodeSpace(onScreen(slice));
        const Vec2 at = onScreen(target());
        input().touchBegan(0, at);
        const std::vector<eng::Sprite*> all = pieces();
        ASSERT_GT(all.size(), before);
        for (std::size_t i = before; i < all.size(); ++i) expectNear(all[i]->position(), sliceCentre, 0.01f);
        lift(at);
      }
      advance(0.6);
      const eng::Node* marker = panel()->getChildByTag(std::string_view(c.cutter) == "GameCutBC" ? 20 : 100);
      const Vec2 origin = onScreen(panel()) - panel()->position();
      const float visibleWidth = eng::director().visibleSize().width;
      for (eng::Sprite* piece : shownPieces()) {
        const Vec2 p = piece->position();
        if (sliced) {
          EXPECT_GE(p.x, marker->positionX() - 100);
          EXPECT_LT(p.x, marker->positionX());
          EXPECT_GE(p.y, marker->positionY() - 100);
          EXPECT_LT(p.y, marker->positionY());
        }
        // The board: design x 130..830, y 50..470; the pieces' boxes on it and on the screen.
        const eng::Rect b = piece->boundingBox();
        EXPECT_GE(b.minX(), 130);
        EXPECT_LE(b.maxX(), 830);
        EXPECT_GE(b.minY(), 50);
        EXPECT_LE(b.maxY(), 470);
        EXPECT_GE(origin.x + b.minX(), 0);
        EXPECT_LE(origin.x + b.maxX(), visibleWidth);
      }
    }
  }
}

// The fragments' pictures: "<name>x1"; the radish of the soup (dish 1) its "_soap" chunks; the
// potato of dish 3 one of b1..b3 drawn for each fragment; pak choi a leaf or a stem piece.
TEST_F(SliceCuttingTest, FragmentPicturesFollowTheDish) {
  struct Case {
    const char* cutter;
    int id;
    int dish;
    std::set<std::string> pictures;
  } cases[] = {
      {"GameCut1", kEggplant, 0, {"cut_eggplantx1"}},
      {"GameCut1", kRedradish, 1, {"cut_redradish_soap"}},
      {"GameCut1", kRedradish, 5, {"cut_redradishx1"}},
      {"GameCut1", kPotato, 3, {"cut_potatob1", "cut_potatob2", "cut_potatob3"}},
      {"GameCut1", kPotato, 5, {"cut_potatox1"}},
      {"GameCutBC", kPakchoi, 7, {"cut_pakchoi1", "cut_pakchoi2"}},
      {"GameCutXHS", kChicken, 4, {"cut_chicken1", "cut_chickenx1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cutter) + " " + std::to_string(c.id) + " in dish " + std::to_string(c.dish));
    lay(c.cutter, c.id, c.dish);
    for (int cut = 0; cut < (std::string_view(c.cutter) == "GameCutXHS" ? 3 : 4); ++cut) cutOnce();
    std::set<std::string> seen;
    for (eng::Sprite* piece : pieces()) {
      std::string name = pictureOf(piece);
      name = name.substr(name.rfind('/') + 1);
      seen.insert(name.substr(0, name.find('.')));
    }
    EXPECT_EQ(seen, c.pictures);
  }
}

// The hint hand strokes three times over the ingredient (down, or across the pak choi) and fades
// by 3.3 s; the cutter works meanwhile.
TEST_F(SliceCuttingTest, TheHintStrokesOverTheIngredientThreeTimes) {
  struct Case {
    const char* cutter;
    int id;
    bool across;
  } cases[] = {{"GameCut1", kEggplant, false}, {"GameCutBC", kPakchoi, true}, {"GameCutXHS", kTomato, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cutter);
    lay(c.cutter, c.id);
    const eng::Node* hand = nullptr;
    for (eng::Node* child : panel()->children()) {
      if (child->localZOrder() == CutterGame::kHintZ) hand = child;
    }
    ASSERT_NE(hand, nullptr);
    const Vec2 at = target()->position();
    const eng::Size size = target()->contentSize();
    const Vec2 a = c.across ? Vec2{at.x - size.width * 2 / 3, at.y} : Vec2{at.x, at.y + size.height};
    const Vec2 b = c.across ? Vec2{at.x + size.width * 2 / 3, at.y - 50} : Vec2{at.x + 50, at.y - size.height};
    // One frame of the first stroke has run.
    expectNear(hand->position(), a + (b - a) / 48, 0.5f);
    stepUntil(eng::director().frameCount() + 47);  // 0.8 s after the first frame
    expectNear(hand->position(), b, 3);
    advance(2.1);  // the third stroke ends at 2.8 s
    expectNear(hand->position(), b, 3);
    advance(0.6);
    EXPECT_EQ(hand->displayedOpacity(), 0);
  }
}

// The knife trail lies over everything, the frame's buttons included: a stroke across the music
// button draws its white core over the button, and the button still works (a tap toggles music).
TEST_F(SliceCuttingTest, TheTrailLiesOverTheFrameButtons) {
  open("GameCut1", kEggplant);
  cutter = layer<GameCut1>();
  ASSERT_NE(cutter, nullptr);
  const Vec2 button = onScreen(cutter->musicButton);
  const auto pixelAt = [this](Vec2 p) {
    eng::director().drawFrame();
    return headless->pixel(static_cast<int>(p.x), static_cast<int>(540 - p.y));
  };
  // The button's yellow there has little blue; the ribbon's white core is full of it.
  const eng::Color4B before = pixelAt(button);
  ASSERT_LT(before.b, 100);
  press(button + Vec2{-112, -112});
  for (const float d : {-84.0f, -56.0f, -28.0f, 0.0f, 14.0f}) input().touchMoved(0, button + Vec2{d, d});
  step();
  EXPECT_GT(pixelAt(button).b, 150);
  shot("cut1-trail-over-music.png");
  lift(button + Vec2{14, 14});
  advance(0.3);
  EXPECT_EQ(pixelAt(button), before);
  const bool music = GameData::sharedGameData()->getBackGroundMusic();
  tap(button);
  EXPECT_NE(GameData::sharedGameData()->getBackGroundMusic(), music);
}

// On the station, taps anywhere on a cutter, while it is cut and while the station spins it away
// after the report, never reach the station: no second mini-game opens over the first.
TEST_F(SliceCuttingTest, TapsOnACutterNeverOpenASecondMiniGame) {
  standIn("GameFry", true);
  open("GameShowCailiao", 0);
  advance(4);
  tap({175, 205});  // the eggplant's board
  const auto layers = [this] { return traced({"layer"}).size(); };
  ASSERT_EQ(layers(), 1u);
  cutter = layer<GameCut1>();
  ASSERT_NE(cutter, nullptr);
  const auto tapEverywhere = [] {
    for (float x = 100; x < 900; x += 190) {
      for (float y = 120; y < 460; y += 85) tap({x, y});
    }
  };
  tapEverywhere();
  for (int cut = 0; cut < 4; ++cut) swipeDownFrom(onScreen(target()));
  ASSERT_EQ(traced({"ready"}).size(), 1u);
  advance(1.5);  // the station starts the spin
  tapEverywhere();  // 25 taps: most of the 0.7 s spin
  EXPECT_EQ(layers(), 1u);
  advance(1);
  EXPECT_EQ(layer<GameCut1>(), nullptr);  // spun away and removed
  EXPECT_EQ(eng::TextureCache::shared().find("picTinker/cut/bg_cut.vxjpg"), nullptr) << "its pictures went with it";
  EXPECT_NE(eng::TextureCache::shared().find("picTinker/cutready/bg_cutready.vxjpg"), nullptr) << "the station's stay";
  tap({480, 205});  // the bean's board opens the next one
  EXPECT_EQ(layers(), 2u);
}

// Without its layout parts (no ingredient, no slices, no marker) a cutter opens, logs what is
// missing, and ignores every stroke.
class SliceCuttingWithoutAssetsTest : public SliceCuttingTest {
 protected:
  bool needsBuiltAssets() const override { return false; }
};

TEST_F(SliceCuttingWithoutAssetsTest, AMissingIngredientIsLoggedAndNothingIsCut) {
  useMadeUpAssets({&GameCut1::kFrame, &GameCutBC::kFrame, &GameCutXHS::kFrame});
  std::vector<std::string> logged;
  eng::setLogSink([&logged](eng::LogLevel, std::string_view line) { logged.emplace_back(line); });
  for (const char* name : {"GameCut1", "GameCutBC", "GameCutXHS"}) {
    SCOPED_TRACE(name);
    logged.clear();
    lay(name, std::string_view(name) == "GameCutBC" ? kPakchoi : kTomato);
    for (int i = 0; i < 5; ++i) swipeDownFrom({480, 300});
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                            [](const std::string& l) { return l.find("no ") != std::string::npos; }));
    EXPECT_TRUE(station->reports.empty());
    EXPECT_EQ(station->touches, 0);
  }
  eng::setLogSink({});
}

// A cutter whose target has no slices or no marker (a layout that lacks them) still cuts from the
// ingredient's own place and reports; it never crashes.
TEST_F(SliceCuttingWithoutAssetsTest, MissingSlicesAndMarkerAreLoggedAndTheCutsGoOn) {
  const std::filesystem::path assets = dataDir / "assets";
  useMadeUpAssets({&GameCut1::kFrame});
  const std::string json =
      R"({"root": {"kind": "panel", "size": [960, 540], "children": [{"kind": "panel", "tag": 249, "size": [960, 540],)"
      R"( "children": [{"kind": "widget", "tag": 18, "position": [300, 300], "anchor": [0.5, 0.5], "size": [200, 100],)"
      R"( "visible": false, "children": [{"kind": "widget", "tag": 1, "position": [50, 50], "size": [100, 100]}]}]}]}})";
  testpics::write(assets / GameCut1::kFrame.layoutFile, testpics::Bytes(json.begin(), json.end()));
  std::vector<std::string> logged;
  eng::setLogSink([&logged](eng::LogLevel, std::string_view line) { logged.emplace_back(line); });
  lay("GameCut1", 8);  // the node with tag 18: the eggplant, with one slice of its four
  for (int i = 0; i < 4; ++i) swipeDownFrom({300, 300});
  eng::setLogSink({});
  EXPECT_EQ(station->reports, (std::vector<int>{8}));
  EXPECT_EQ(pieces().size(), 20u);
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                          [](const std::string& l) { return l.find("landing marker") != std::string::npos; }));
}

}  // namespace
