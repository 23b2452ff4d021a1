// The asset tools' logic: scrambling, sheet packing and its frame list, the manifest and the scan
// of the code for asset paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <pugixml.hpp>
#include <random>
#include <string>
#include <vector>

#include "manifest.h"
#include "pack.h"
#include "scramble.h"

namespace {

// Feeds the asset tools small inputs built in memory and compares what comes back with values
// worked out by hand or by simple arithmetic. Packing runs in steps: packShelves writes a position
// into each item and returns the sheet's size, and framePlist and halveLayout then need those same
// items together with that sheet. The manifest tests go from one braced line to a whole text with
// its errors. The scan tests take paths and line numbers out of source text and then match
// printf-like formats against finished paths.
TEST(Scramble, AddsTheOffsetModulo256AndUndoesIt) {
  std::vector<std::uint8_t> bytes(256);
  // Every byte value occurs once, so the check covers the values that wrap past 255 too: with an
  // offset of 10, byte 250 would become 260 % 256 = 4.
  std::iota(bytes.begin(), bytes.end(), 0);
  const auto plain = bytes;
  tk::scramble(bytes);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], (i + TK_SCRAMBLE_OFFSET) % 256) << "byte " << i;
  tk::unscramble(bytes);
  EXPECT_EQ(bytes, plain);
}

// Boxes exactly gap apart do not count as overlapping, because the comparisons are strict. With
// gap 2, a box from x 2 to 12 clears one that starts at 14 but not one that starts at 13, if their
// rows meet as well.
bool overlap(const tk::PackItem& a, const tk::PackItem& b, int gap) {
  return a.x < b.x + b.w + gap && b.x < a.x + a.w + gap && a.y < b.y + b.h + gap && b.y < a.y + a.h + gap;
}

TEST(Pack, ItemsLieInsideTheSheetApartByThePadding) {
  // The fixed seed and plain % give the same sizes on every run and platform, since the standard
  // fixes this generator's output: widths 10 to 309, heights 5 to 204.
  std::mt19937 rng(7);
  std::vector<tk::PackItem> items;
  for (int i = 0; i < 40; ++i)
    items.push_back({"part" + std::to_string(i) + ".png", 10 + static_cast<int>(rng() % 300), 5 + static_cast<int>(rng() % 200)});
  // Wider than any random part: with 2 px of padding on both sides it needs 904 px, so the
  // power-of-two width has to be at least 1024.
  items.push_back({"wide.png", 900, 20});
  const tk::PackResult sheet = tk::packShelves(items, 2);
  // Clearing the lowest set bit leaves zero only for a power of two (or zero): 1024 & 1023 is 0,
  // but 1000 & 999 is 992.
  EXPECT_EQ(sheet.width & (sheet.width - 1), 0) << "width " << sheet.width << " is not a power of two";
  EXPECT_LE(sheet.height, 2 * sheet.width);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& a = items[i];
    // The padding is kept at the sheet's edges as well as between parts.
    EXPECT_GE(a.x, 2);
    EXPECT_GE(a.y, 2);
    EXPECT_LE(a.x + a.w + 2, sheet.width) << a.name;
    EXPECT_LE(a.y + a.h + 2, sheet.height) << a.name;
    // overlap is symmetric, so starting at i + 1 tests each pair once.
    for (std::size_t j = i + 1; j < items.size(); ++j)
      EXPECT_FALSE(overlap(a, items[j], 2)) << a.name << " and " << items[j].name << " are closer than 2 px";
  }
}

TEST(Pack, TheResultDoesNotDependOnTheOrderOfTheParts) {
  // a.png and b.png have the same size, so size alone cannot order them. If the input order broke
  // the tie, they would swap places in the reversed run and the two frame lists would differ.
  std::vector<tk::PackItem> items = {{"a.png", 40, 40}, {"b.png", 40, 40}, {"c.png", 80, 10}, {"d.png", 10, 80}};
  auto shuffled = items;
  std::reverse(shuffled.begin(), shuffled.end());
  const auto sheetA = tk::packShelves(items);
  const auto sheetB = tk::packShelves(shuffled);
  EXPECT_EQ(tk::framePlist(items, sheetA, "x0.vexth"), tk::framePlist(shuffled, sheetB, "x0.vexth"));
}

TEST(Pack, FrameListIsAPropertyListOfFramesAndMetadata) {
  std::vector<tk::PackItem> items = {{"head.png", 30, 20}, {"arm.png", 10, 40}};
  const auto sheet = tk::packShelves(items);
  const std::string text = tk::framePlist(items, sheet, "bear0.vexth");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text.c_str()));
  const auto root = doc.child("plist").child("dict");
  // A property-list dict is a run of <key> followed by its value.
  auto value = [](pugi::xml_node dict, const char* key) {
    // pugixml drops whitespace between elements by default, so the next sibling of a key is its
    // value. Only direct children are searched, so an equal key in a nested dict is not picked up.
    for (auto k = dict.child("key"); k; k = k.next_sibling("key"))
      if (std::string(k.text().get()) == key) return k.next_sibling();
    // A null node reads as empty text and an empty name, so a missing key fails the comparison
    // instead of crashing the test.
    return pugi::xml_node();
  };
  const auto frames = value(root, "frames");
  ASSERT_TRUE(frames);
  const auto head = value(frames, "head.png");
  ASSERT_TRUE(head);
  // Looked up by name and not by index, so the check holds even if packing reorders the items.
  const auto& h = *std::find_if(items.begin(), items.end(), [](auto& i) { return i.name == "head.png"; });
  EXPECT_EQ(std::string(value(head, "frame").text().get()),
            "{{" + std::to_string(h.x) + "," + std::to_string(h.y) + "},{30,20}}");
  EXPECT_STREQ(value(head, "offset").text().get(), "{0,0}");
  // A property list writes a boolean as an empty element, <false/>, so the value is the element's
  // name and not its text.
  EXPECT_STREQ(value(head, "rotated").name(), "false");
  EXPECT_STREQ(value(head, "sourceSize").text().get(), "{30,20}");
  const auto meta = value(root, "metadata");
  EXPECT_EQ(value(meta, "format").text().as_int(), 2);
  EXPECT_STREQ(value(meta, "textureFileName").text().get(), "bear0.vexth");
  EXPECT_EQ(std::string(value(meta, "size").text().get()),
            "{" + std::to_string(sheet.width) + "," + std::to_string(sheet.height) + "}");
}

TEST(Pack, TheLayoutHalvesExactlyForTheOneXSheetAndRefusesOddParts) {
  // Every side is even, but the packer must also choose even positions and an even sheet, or the
  // layout could not halve.
  std::vector<tk::PackItem> items = {{"head.png", 144, 96}, {"arm.png", 38, 120}, {"leg.png", 40, 60}};
  const auto sheet = tk::packShelves(items);
  std::vector<tk::PackItem> half;
  tk::PackResult halfSheet;
  ASSERT_TRUE(tk::halveLayout(items, sheet, half, halfSheet));
  EXPECT_EQ(halfSheet.width * 2, sheet.width);
  EXPECT_EQ(halfSheet.height * 2, sheet.height);
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(half[i].name, items[i].name);
    // Doubling the half is stricter than halving the whole: integer division would turn 37 into 18
    // unnoticed, while 18 * 2 = 36 shows the lost pixel.
    EXPECT_TRUE(half[i].x * 2 == items[i].x && half[i].y * 2 == items[i].y && half[i].w * 2 == items[i].w &&
                half[i].h * 2 == items[i].h) << items[i].name;
  }
  std::vector<tk::PackItem> odd = {{"head.png", 144, 96}, {"tail.png", 37, 20}};
  const auto oddSheet = tk::packShelves(odd);
  EXPECT_FALSE(tk::halveLayout(odd, oddSheet, half, halfSheet)) << "a 37 px part cannot halve exactly";
}

TEST(Manifest, BracesExpandToEveryCombination) {
  const std::map<std::string, std::vector<std::string>> lists = {{"veg", {"bean", "corn"}}};
  struct Case {
    std::string line;
    std::vector<std::string> paths;
  };
  // The order of the paths counts too: the leftmost brace changes slowest, a range includes both
  // its ends, and an empty alternative adds nothing to the name.
  const Case cases[] = {
      {"snd/a.wav", {"snd/a.wav"}},
      {"snd/w{0,1}.wav", {"snd/w0.wav", "snd/w1.wav"}},
      {"snd/{0..2}.wav", {"snd/0.wav", "snd/1.wav", "snd/2.wav"}},
      {"c/choice_{@veg}.vexth", {"c/choice_bean.vexth", "c/choice_corn.vexth"}},
      {"{a,b}/{1..2}", {"a/1", "a/2", "b/1", "b/2"}},
      {"x{,_soap}.vexth", {"x.vexth", "x_soap.vexth"}},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(tk::expandBraces(c.line, lists, error), c.paths) << c.line;
    EXPECT_EQ(error, "") << c.line;
  }
  // An unclosed brace, an unopened one and an unknown list each give no paths and a message, so a
  // caller can tell failure by either.
  for (const std::string bad : {"a{b", "a}b", "a{@nope}"}) {
    std::string error;
    EXPECT_TRUE(tk::expandBraces(bad, lists, error).empty()) << bad;
    EXPECT_NE(error, "") << bad;
  }
}

TEST(Manifest, ReadsListsContinuationsPendingAndUnusedLines) {
  const auto m = tk::parseManifest(
      "# comment\n"
      "@veg = bean \\\n  corn\n"
      "\n"
      "c/{@veg}.vexth\n"
      "pending l/{a,b}.json\n"
      "unused snd/ci/%i-%i.mp3\n"
      "bad{\n");
  EXPECT_EQ(m.paths, (std::vector<std::string>{"c/bean.vexth", "c/corn.vexth"}));
  EXPECT_EQ(m.pending, (std::vector<std::string>{"l/a.json", "l/b.json"}));
  EXPECT_EQ(m.unused, (std::vector<std::string>{"snd/ci/%i-%i.mp3"}));
  ASSERT_EQ(m.errors.size(), 1u);
  EXPECT_NE(m.errors[0].find("line 8"), std::string::npos) << m.errors[0];
}

TEST(Scan, FindsAssetLiteralsOutsideComments) {
  const std::string source =
      "// \"snd/in_a_comment.wav\"\n"
      "play(\"snd/wel/w0.wav\"); /* \"comm/also_comment.vexth\"\n */\n"
      "auto f = \"picTinker/choose/choice_%s.vexth\"; char q = '\"';\n"
      "load(\"tinkerkitchen/tinker _bt.json\", \"snd/\", \"gmore/dt\", \"notassets/x.png\");\n";
  const auto found = tk::scanLiterals(source, "a.cpp");
  std::vector<std::string> got;
  for (const auto& f : found) got.push_back(f.path + " @ " + f.where);
  EXPECT_EQ(got, (std::vector<std::string>{"snd/wel/w0.wav @ a.cpp:2", "picTinker/choose/choice_%s.vexth @ a.cpp:4",
                                           "tinkerkitchen/tinker _bt.json @ a.cpp:5"}));
}

TEST(Scan, FindsThePicturesOfALayout) {
  const auto found = tk::scanLiterals(
      "{\"root\": {\"kind\": \"panel\", \"children\": [\n"
      "  {\"kind\": \"image\", \"picture\": \"picTinker/choose/shelf.vexth\", \"name\": \"comm\"}]}}\n",
      "tinker _choose.json");
  // Only the picture's path is reported; "comm" and the layout's other strings are not. The
  // assertion also guards the indexing below.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, "picTinker/choose/shelf.vexth");
  EXPECT_EQ(found[0].where, "tinker _choose.json:2");
}

TEST(Scan, FormatsMatchTheirFillings) {
  struct Case {
    const char* format;
    const char* path;
    bool match;
  };
  // %s does not cross a slash, so an extra folder spoils the match, and %i takes digits but not x.
  // The parentheses in cut_%s(x) stand for themselves, which a pattern treating them as a group
  // would get wrong.
  const Case cases[] = {
      {"picTinker/choose/choice_%s.vexth", "picTinker/choose/choice_bean.vexth", true},
      {"picTinker/choose/choice_%s.vexth", "picTinker/choose/choice_bean.png", false},
      {"picTinker/ani/%s/%s%i.vexth", "picTinker/ani/bear/bear0.vexth", true},
      {"picTinker/ani/%s/%s%i.vexth", "picTinker/ani/bear/sub/bear0.vexth", false},
      {"snd/caipu/%i.wav", "snd/caipu/7.wav", true},
      {"snd/caipu/%i.wav", "snd/caipu/x.wav", false},
      {"snd/ci/%i-%i.mp3", "snd/ci/1-2.mp3", true},
      {"picTinker/cut/cut_%s(x).vexth", "picTinker/cut/cut_a(x).vexth", true},
  };
  for (const auto& c : cases) EXPECT_EQ(tk::matchesFormat(c.format, c.path), c.match) << c.format << " ~ " << c.path;
  EXPECT_TRUE(tk::isFormat("snd/w%i.wav"));
  EXPECT_FALSE(tk::isFormat("snd/w0.wav"));
}

}  // namespace
