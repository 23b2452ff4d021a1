// The asset tools and the game agree on scrambling: every scrambled picture of the built tree,
// read through the game's file hook, gives back exactly the plain picture the build scrambled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/texture_cache.h"
#include "fileio/scrambled_files.h"

namespace {

namespace fs = std::filesystem;

eng::files::Bytes readPlain(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// assets/art/aliases.tsv: extra asset path -> the asset whose drawing it shares.
std::map<std::string, std::string> readAliases() {
  std::map<std::string, std::string> aliases;
  std::ifstream in(TK_TEST_ALIASES);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string from, to;
    if (fields >> from >> to) aliases[to] = from;
  }
  return aliases;
}

// Where the build keeps the plain form of a scrambled asset (assets/CMakeLists.txt). A picture of
// the 1x tree has its files under work/1x, laid out as the 2x ones.
fs::path plainSource(const fs::path& work, std::string asset) {
  if (asset.rfind("1x/", 0) == 0) return plainSource(work / "1x", asset.substr(3));
  static const auto aliases = readAliases();
  if (auto it = aliases.find(asset); it != aliases.end()) {
    if (asset.ends_with(".vxjpg")) return work / "jpg" / (asset + ".jpg");
    asset = it->second;  // rendered once, under the source's name
  }
  if (asset.ends_with(".vxjpg")) return work / "jpg" / (asset + ".jpg");
  if (asset.rfind("picTinker/ani/", 0) == 0) {  // a figure's packed sheet
    const fs::path p(asset);
    const fs::path sheet = work / "ani" / p.parent_path().filename() / p.filename().replace_extension(".png");
    if (fs::exists(sheet)) return sheet;
  }
  return work / "png" / (asset + ".png");
}

class ScrambledAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TK_TEST_ASSET_ROOT) / "comm/musicOn.vexth")) GTEST_SKIP() << "no built asset tree";
    eng::files::setAssetRoot(TK_TEST_ASSET_ROOT);
    installScrambledReadHook();
  }
  void TearDown() override {
    eng::files::setReadHook(nullptr);
    eng::files::setAssetRoot("");
  }
};

TEST_F(ScrambledAssets, TheGameReadsEveryScrambledPictureAsThePlainOneTheBuildMade) {
  const fs::path root(TK_TEST_ASSET_ROOT), work(TK_TEST_ASSET_WORK);
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".vexth" && ext != ".vxjpg")) continue;
    const std::string asset = fs::relative(entry.path(), root).generic_string();
    const fs::path plain = plainSource(work, asset);
    if (!fs::exists(plain)) {
      ADD_FAILURE() << asset << ": no plain source at " << plain;
      continue;
    }
    const eng::files::Bytes read = eng::files::readFile(asset);
    const eng::files::Bytes expected = readPlain(plain);
    ASSERT_FALSE(expected.empty()) << plain;
    EXPECT_TRUE(read == expected) << asset << " reads as " << read.size() << " bytes that differ from " << plain;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The engine shows a 1x picture at the size in points of its 2x picture, so every picture of the
// tree has its 1x form at exactly half its pixels (an odd-sized SVG would break that).
TEST_F(ScrambledAssets, EveryPictureHasA1xFormOfExactlyHalfItsSize) {
  const fs::path root(TK_TEST_ASSET_ROOT);
  auto size = [](const std::string& asset, int& w, int& h) {
    const eng::files::Bytes bytes = eng::files::readFile(asset);
    return eng::readPictureSize(bytes, w, h);
  };
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".vexth" && ext != ".vxjpg" && ext != ".png" && ext != ".jpg")) continue;
    const std::string asset = fs::relative(entry.path(), root).generic_string();
    if (asset.rfind("1x/", 0) == 0) {
      EXPECT_TRUE(fs::exists(root / asset.substr(3))) << asset << " has no 2x picture";
      continue;
    }
    int w = 0, h = 0, w1 = 0, h1 = 0;
    ASSERT_TRUE(size(asset, w, h)) << asset;
    if (!size("1x/" + asset, w1, h1)) {
      ADD_FAILURE() << asset << " has no 1x form";
      continue;
    }
    EXPECT_TRUE(w == 2 * w1 && h == 2 * h1) << asset << " is " << w << "x" << h << ", its 1x form " << w1 << "x" << h1;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
