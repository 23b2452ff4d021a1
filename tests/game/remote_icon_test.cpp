// The remote icon sprite against a web server on 127.0.0.1: fetched once, kept under a hashed
// name, checked before it is kept and before it is used, drawn in the placeholder's box. Time
// runs on the engine clock; the replies are waited for in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "../net/test_server.h"
#include "app/script_player.h"
#include "engine/http.h"
#include "engine/texture_cache.h"
#include "promo/remote_icon.h"
#include "screen_env.h"

namespace {

namespace fs = std::filesystem;
using testpics::Bytes;

// A picture of w x h px, padded to exactly `size` bytes with a private chunk when size is given.
Bytes picture(int w, int h, std::size_t size = 0, std::uint32_t rgba = 0x40A0E0FF) {
  Bytes png = testpics::solid(w, h, rgba);
  if (size == 0) return png;
  // A PNG chunk costs 12 bytes besides its data: 4 each for length, type and CRC. A smaller size
  // would make the unsigned subtraction below wrap round.
  EXPECT_GE(size, png.size() + 12);
  const std::size_t pad = size - png.size() - 12;
  Bytes data(pad, 'p');
  Bytes chunk;
  testpng::chunk(chunk, "tkPd", data);
  // The closing IEND chunk has no data, so it is exactly the last 12 bytes.
  png.insert(png.end() - 12, chunk.begin(), chunk.end());  // before IEND
  return png;
}

// A picture whose header declares another size (the CRC made right again).
Bytes declaring(Bytes png, std::uint32_t w, std::uint32_t h) {
  // Width and height sit at bytes 16 and 20, after the 8 byte signature and the header chunk's
  // length and type, with the highest byte first: 20000 is written as 00 00 4E 20.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
    png[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
  }
  // The CRC covers the chunk's type and its 13 data bytes, 17 in all from byte 12, and is stored
  // right behind them at byte 29. Left as it was, the picture could be refused for a bad CRC and
  // not for its size.
  const std::uint32_t crc = testpng::crc32(png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return png;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Needs no built assets: SetUp writes the one placeholder picture itself and serves two small
// icons. Sprites hang on an empty running scene, and downloads land in the icons folder under
// dataDir.
class RemoteIconTest : public ScreenEnv {
 protected:
  bool needsBuiltAssets() const override { return false; }

  void SetUp() override {
    ScreenEnv::SetUp();
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      ::unsetenv(name);
    }
    useMadeUpAssets({});
    // The local asset is stored scrambled, while the pictures from the server are plain files.
    testpics::write(dataDir / "assets/gmore/dt/x1.vxjpg", testpics::scrambled(picture(120, 80), kScrambleOffset));  // 60 x 40 pt
    served = dataDir / "served";
    // Square and 2:1, so fitting into the 3:2 placeholder box and taking the picture's own size
    // give different numbers.
    put("a.png", picture(200, 200, 0, 0xE0A040FF));
    put("b.png", picture(100, 50, 0, 0x30C030FF));
    server = std::make_unique<testnet::TestServer>(served);
    eng::director().runWithScene(eng::Scene::create());
    step();
  }
  // The client stops before its server goes away, and the sprite class forgets its addresses so
  // that the next test starts without them.
  void TearDown() override {
    eng::HttpClient::shared().shutdown();
    server.reset();
    DtModel::resetProcessState();
    ScreenEnv::TearDown();
  }
  void put(const std::string& name, const Bytes& bytes) { testpics::write(served / name, bytes); }

  // A slot's sprite on the running scene.
  DtModel* slot() {
    // The scene takes ownership of the sprite. The pointer handed back is good only until the
    // sprite is removed or the scene goes.
    auto model = DtModel::create("gmore/dt/x1.vxjpg");
    EXPECT_NE(model, nullptr);
    model->placeholderPath = "gmore/dt/x1.vxjpg";
    return running()->addChild(std::move(model));
  }
  // Frames run and replies are waited for until nothing is in flight.
  static void waitNet() {
    // Frames have to run for the replies to reach the sprites. The 30 seconds are real time, and
    // running out of them is not reported here but shows in the checks that follow.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (eng::HttpClient::shared().pendingCount() > 0 && std::chrono::steady_clock::now() < until) {
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    step();
  }
  // Compares the whole line, so a request for /a.png?n=1 does not count for /a.png.
  int gets(const std::string& url) const {
    int n = 0;
    for (const std::string& line : withoutTimes(traced({"http-get"}))) n += line == "http-get " + url ? 1 : 0;
    return n;
  }
  // The files of the cache folder.
  std::vector<std::string> cacheFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    // Before the first download there may be no folder. With ec the iterator then comes out empty
    // instead of throwing. The names are sorted because a directory is listed in no fixed order.
    for (const auto& e : fs::directory_iterator(dataDir / "icons", ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static bool showsPlaceholder(const DtModel* m) {
    return m->shownTexture() != nullptr && m->shownTexture()->name() == "gmore/dt/x1.vxjpg";
  }
  static bool showsFile(const DtModel* m, const std::string& url) {
    return m->shownTexture() != nullptr && m->shownTexture()->name() == DtModel::getImagePath(url);
  }
  // A new process: nothing remembered but the files.
  void restart() {
    eng::HttpClient::shared().shutdown();
    DtModel::resetProcessState();
    // With the textures gone, a picture can be shown again only by reading its file.
    eng::TextureCache::shared().clear();
  }

  fs::path served;
  std::unique_ptr<testnet::TestServer> server;
};

TEST_F(RemoteIconTest, OneRequestThePlaceholderThenThePictureInTheBoxThenTheFileForEveryone) {
  const std::string url = server->url("/a.png");
  DtModel* first = slot();
  ASSERT_TRUE(first->initNetPic(url));
  EXPECT_TRUE(showsPlaceholder(first));
  EXPECT_EQ(gets(url), 1);
  step(3);
  DtModel* waiting = slot();  // asks while the first download is on its way: no second request
  waiting->initNetPic(url);
  waitNet();
  EXPECT_EQ(server->requests("/a.png"), 1);
  // The one reply has to switch both sprites, the one that asked and the one that joined in later.
  for (DtModel* m : {first, waiting}) {
    EXPECT_TRUE(showsFile(m, url));
    // The box stays the placeholder's 60 x 40 points; the square picture fits it, centred.
    EXPECT_FLOAT_EQ(m->contentSize().width, 60);
    EXPECT_FLOAT_EQ(m->contentSize().height, 40);
    // The 200 x 200 picture is limited by the box height of 40, which gives 40 x 40, and the spare
    // width is split: (60 - 40) / 2 = 10.
    const eng::Rect r = m->pictureRect();
    EXPECT_FLOAT_EQ(r.size.width, 40);
    EXPECT_FLOAT_EQ(r.size.height, 40);
    EXPECT_FLOAT_EQ(r.origin.x, 10);
    EXPECT_FLOAT_EQ(r.origin.y, 0);
  }
  EXPECT_TRUE(DtModel::isExist(url));
  // The file holds the reply byte for byte, not a re-encoded picture.
  EXPECT_EQ(eng::files::readPlainFile(DtModel::getImagePath(url)), eng::files::readPlainFile((served / "a.png").string()));

  DtModel* later = slot();  // the file, at once
  later->initNetPic(url);
  EXPECT_TRUE(showsFile(later, url));
  restart();
  DtModel* fresh = slot();
  fresh->initNetPic(url);
  EXPECT_TRUE(showsFile(fresh, url)) << "a fresh process uses the file";
  waitNet();
  // The trace runs on through restart(), so this is one request for all four sprites and both
  // runs.
  EXPECT_EQ(gets(url), 1);
  EXPECT_EQ(server->requests("/a.png"), 1);
}

TEST_F(RemoteIconTest, WithoutAPlaceholderTheSpriteIsEmptyUntilThePictureLands) {
  const std::string url = server->url("/b.png");
  auto model = DtModel::createWithUrl(url);
  ASSERT_NE(model, nullptr);
  // An empty sprite is a valid state here, so code reading shownTexture() has to expect null.
  EXPECT_EQ(model->shownTexture(), nullptr);
  DtModel* m = running()->addChild(std::move(model));
  waitNet();
  EXPECT_TRUE(showsFile(m, url));
  EXPECT_FLOAT_EQ(m->contentSize().width, 50);  // its own size: 100 x 50 px
  EXPECT_FLOAT_EQ(m->contentSize().height, 25);
}

TEST_F(RemoteIconTest, AddressesThatLookAlikeGetFilesOfTheirOwn) {
  const std::string base = server->url("/a.png");
  // The pairs differ only in a dot, a slash, a colon or an escape, which a file name made by
  // dropping such characters would lose. "?pad=" has 5 characters, so the padded address is
  // exactly 2000 long.
  const std::vector<std::string> urls = {
      base + "?k=a.b",  base + "?k=ab",   base + "?k=a/b",   base + "?k=a%5Cb", base + "?k=a:b",
      server->url("/a.jpg?name=.png"),  // ".png" only in the query
      base + "?pad=" + std::string(2000 - base.size() - 5, 'p'),
      server->url("/x/../a.png"),  base + "?n=%C3%A9t%C3%A9", base + "?n=\xC3\xA9t\xC3\xA9",
  };
  put("a.jpg", picture(64, 64));  // a PNG under a .jpg name: the content decides
  // Entry 6 is the padded address by its position in the list.
  ASSERT_EQ(urls[6].size(), 2000u);
  std::set<std::string> paths;
  const std::regex name("[0-9a-f]{64}\\.(png|jpg)");
  for (const std::string& url : urls) {
    const std::string path = DtModel::getImagePath(url);
    EXPECT_EQ(fs::path(path).parent_path(), dataDir / "icons") << url;
    EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(), name)) << path;
    // The ending follows from ".png" appearing anywhere in the address, the query included, so
    // a.jpg?name=.png is kept as .png.
    EXPECT_EQ(path.ends_with(".png"), url.find(".png") != std::string::npos) << url;
    paths.insert(path);
    slot()->initNetPic(url);
  }
  EXPECT_EQ(paths.size(), urls.size());
  waitNet();
  EXPECT_EQ(cacheFiles().size(), urls.size()) << "each address fetched into its own file";
  EXPECT_EQ(DtModel::getImagePath("http://a.b/c.png") == DtModel::getImagePath("http://ab/c.png"), false);
}

TEST_F(RemoteIconTest, RefusedRepliesAreNotKeptNorAskedAgainInThisRun) {
  // Padded to over 5000 bytes, the least that is accepted, so that it is refused for its content
  // and not for its length. The GIF and the SVG are padded for the same reason.
  put("html", text("<html>" + std::string(6000, ' ') + "</html>"));
  // The two sides of the limit: 4999 bytes are refused, 5000 are kept.
  put("short.png", picture(20, 20, 4999));
  put("exact.png", picture(20, 20, 5000));
  put("big.png", picture(64, 64));
  put("anim.gif", text("GIF89a" + std::string(6000, '\1')));
  put("pic.svg", text(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8000" height="8000">)" + std::string(6000, ' ') + "</svg>"));
  // Really 40 x 40, with a correct CRC, so only the size it claims can get it refused.
  put("vast.png", declaring(picture(40, 40), 20000, 20000));
  const Bytes whole = picture(64, 64);
  // Cut at 8000 bytes, so long enough, but the picture data ends early. The reply itself is
  // complete, unlike the one from /bad/cut.
  put("broken.png", Bytes(whole.begin(), whole.begin() + 8000));
  struct Case {
    const char* path;
    bool kept;
  };
  const Case cases[] = {
      {"/bad/status/404/a.png", false}, {"/html", false},       {"/short.png", false},   {"/exact.png", true},
      {"/bad/cut/big.png", false},      {"/anim.gif", false},   {"/pic.svg", false},     {"/vast.png", false},
      {"/broken.png", false},           {"/bad/huge", false},   {"/bad/status/500/a.png", false},
  };
  std::vector<DtModel*> models;
  for (const Case& c : cases) {
    // The sprites go in the order of the cases, so models[i] belongs to cases[i] in the checks
    // below.
    models.push_back(slot());
    models.back()->initNetPic(server->url(c.path));
  }
  waitNet();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string url = server->url(c.path);
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DtModel::isExist(url), c.kept);
    EXPECT_EQ(c.kept ? showsFile(models[i], url) : showsPlaceholder(models[i]), true);
    // A refused address is remembered for the rest of the run, so asking again sends nothing and
    // its count stays at 1.
    models[i]->initNetPic(url);  // again in this run: the file, or nothing asked
  }
  waitNet();
  for (const Case& c : cases) EXPECT_EQ(gets(server->url(c.path)), 1) << c.path;
  restart();
  for (const Case& c : cases) slot()->initNetPic(server->url(c.path));
  waitNet();
  // The trace is not cleared by restart(): a refused address has 1 + 1 = 2 requests, while the
  // kept one is read from its file and stays at 1.
  for (const Case& c : cases) EXPECT_EQ(gets(server->url(c.path)), c.kept ? 1 : 2) << c.path << ": a fresh process asks again";
  EXPECT_EQ(cacheFiles().size(), 1u) << "only the good one, and no temporary files";
}

TEST_F(RemoteIconTest, ATransferWithoutAReplyIsTriedAgainByTheNextRequest) {
  // Nothing is expected to listen on port 1, so the transfer ends without any HTTP status.
  const std::string nowhere = "http://127.0.0.1:1/a.png";
  DtModel* m = slot();
  m->initNetPic(nowhere);
  waitNet();
  EXPECT_TRUE(showsPlaceholder(m));
  m->initNetPic(nowhere);
  waitNet();
  // Unlike a refused reply, a failed transfer does not mark the address, so the second request
  // goes out in the same run.
  EXPECT_EQ(gets(nowhere), 2);
  const std::vector<std::string> done = withoutTimes(traced({"http-done"}));
  ASSERT_FALSE(done.empty());
  // Only the start is compared, because the error text after it can differ.
  EXPECT_TRUE(done.back().starts_with("http-done " + nowhere + " status=0 bytes=0 error=")) << done.back();
  // Addresses that are never fetched.
  for (const std::string& bad : {std::string("ftp://127.0.0.1/a.png"), std::string("htt"), std::string(""),
                                 std::string("file:///etc/passwd"), server->url("/a.png?") + std::string(2048, 'q'),
                                 server->url("/a b.png"), server->url("/a\n.png")}) {
    m->initNetPic(bad);
    EXPECT_TRUE(showsPlaceholder(m));
  }
  // Checked without waiting first: a bad address is turned down before a request exists.
  EXPECT_EQ(eng::HttpClient::shared().pendingCount(), 0u);
  EXPECT_EQ(server->totalRequests(), 0);
}

TEST_F(RemoteIconTest, BadCachedFilesAreRemovedAndFetchedAgain) {
  const std::string url = server->url("/a.png");
  const std::string path = DtModel::getImagePath(url);
  const Bytes good = picture(64, 64);
  // One file for each check: a real picture a byte too short, enough bytes that are no picture,
  // and a PNG that breaks off after 6000 bytes.
  const Bytes bad[] = {picture(20, 20, 4999), Bytes(6000, 0x5A), Bytes(good.begin(), good.begin() + 6000)};
  int expectedGets = 0;
  for (const Bytes& bytes : bad) {
    SCOPED_TRACE(bytes.size());
    // Without this the address and its texture would be remembered from the round before, and the
    // bad file might never be read.
    restart();
    testpics::write(path, bytes);
    DtModel* m = slot();
    m->initNetPic(url);
    EXPECT_TRUE(showsPlaceholder(m));
    // The count runs over the whole test, so the three rounds expect 1, 2 and 3.
    EXPECT_EQ(gets(url), ++expectedGets) << "removed and fetched again";
    waitNet();
    EXPECT_TRUE(showsFile(m, url));
    EXPECT_EQ(eng::files::readPlainFile(path), eng::files::readPlainFile((served / "a.png").string()));
  }
}

TEST_F(RemoteIconTest, EachReplyGoesToItsOwnAddressAndOnlyASpriteStillWantingItSwitches) {
  const std::string a = server->url("/a.png"), b = server->url("/b.png");
  DtModel* m = slot();
  m->initNetPic(a);
  m->initNetPic(b);  // overtaken before a's reply
  // Both replies are waited for. They may come in either order, and a's must not switch the sprite
  // back.
  waitNet();
  EXPECT_TRUE(showsFile(m, b));
  // The overtaken download is still kept for later use, under its own address.
  EXPECT_EQ(eng::files::readPlainFile(DtModel::getImagePath(a)), eng::files::readPlainFile((served / "a.png").string()));
  EXPECT_EQ(eng::files::readPlainFile(DtModel::getImagePath(b)), eng::files::readPlainFile((served / "b.png").string()));
}

TEST_F(RemoteIconTest, ASpriteGoneBeforeItsReplyLeavesTheFileWrittenAndTheOthersSwitched) {
  const std::string url = server->url("/a.png");
  DtModel* gone = slot();
  DtModel* stays = slot();
  gone->initNetPic(url);
  stays->initNetPic(url);
  gone->removeFromParent();
  // The pointer `gone` is dead from here on, and the reply arriving later must not reach for it.
  step();  // destroyed
  auto unplaced = DtModel::create("gmore/dt/x1.vxjpg");
  unplaced->initNetPic(server->url("/b.png"));
  // Here the test owns the sprite, so reset() destroys it at once, with its download still under
  // way. The file is written all the same, as the last check shows.
  unplaced.reset();  // never on a scene
  waitNet();
  EXPECT_TRUE(showsFile(stays, url));
  EXPECT_TRUE(DtModel::isExist(url));
  EXPECT_TRUE(DtModel::isExist(server->url("/b.png")));
}

TEST_F(RemoteIconTest, SeventyAddressesLeaveTheSixtyFourNewestFiles) {
  std::vector<std::string> urls;
  for (int i = 0; i < 70; ++i) urls.push_back(server->url("/a.png?n=" + std::to_string(i)));
  for (const std::string& url : urls) {
    slot()->initNetPic(url);
    waitNet();  // one after the other, so the oldest is known
  }
  const std::vector<std::string> files = cacheFiles();
  EXPECT_EQ(files.size(), 64u);
  // 64 hex digits and ".png" make 68 characters. A temporary name would be expected to have
  // another length.
  for (const std::string& f : files) EXPECT_EQ(f.size(), 68u) << f << ": no temporary files";
  // 70 - 64 = 6, so addresses 0 to 5 have lost their files and 6 to 69 still have theirs.
  for (int i = 0; i < 70; ++i) EXPECT_EQ(DtModel::isExist(urls[static_cast<std::size_t>(i)]), i >= 6) << i;
}

TEST_F(RemoteIconTest, AScriptsWaitForTheNetworkHoldsTheClockUntilTheRepliesAreIn) {
  std::string error;
  // The script has one entry, at time 0, so a single update() reaches it.
  ScriptPlayer player(*parseScript("0 wait-net\n", &error), nullptr);
  DtModel* m = slot();
  m->initNetPic(server->url("/a.png"));
  m->initNetPic(server->url("/b.png"));
  const double before = eng::clock::now();
  // The waiting happens inside this one call: real time passes until nothing is pending, while the
  // engine clock stands still.
  player.update();
  EXPECT_EQ(eng::clock::now(), before);
  EXPECT_EQ(eng::HttpClient::shared().pendingCount(), 0u);
  // The second request overtook the first, so b is shown although both files arrive.
  EXPECT_TRUE(showsFile(m, server->url("/b.png")));
  Lines done = withoutTimes(traced({"http-done"}));
  std::sort(done.begin(), done.end());  // the two come back in either order
  EXPECT_EQ(done, (Lines{"http-done " + server->url("/a.png") + " status=200 bytes=" + std::to_string(fs::file_size(served / "a.png")),
                   "http-done " + server->url("/b.png") + " status=200 bytes=" + std::to_string(fs::file_size(served / "b.png"))}));
}

TEST(RemoteIconText, ReplaceAllSearchesAgainFromTheStart) {
  // The first replacement turns a///b into a//b, and only a search that starts over finds the new
  // pair and gives a/b. A single pass moving forward would stop at a//b.
  EXPECT_EQ(DtModel::replace_all("a///b", "//", "/"), "a/b");
  EXPECT_EQ(DtModel::replace_all("http://a.b/c.png", ".", ""), "http://ab/cpng");
  EXPECT_EQ(DtModel::replace_all("aaa", "a", "b"), "bbb");
}

}  // namespace
