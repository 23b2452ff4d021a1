// tk-sheet ASSET-ROOT WORK-DIR OUT.svg: the contact sheet of every picture in the built tree.
// Scrambled pictures are unscrambled into WORK-DIR; OUT.svg (which must lie in WORK-DIR, so that
// the SVG renderer may read the pictures) shows them folder by folder on a checkerboard, each
// labelled with its asset path and pixel size.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scramble.h"
#include "tool_io.h"

namespace fs = std::filesystem;

namespace {

struct Size {
  int w = 0, h = 0;
};

// Joins two bytes, high byte first, as PNG and JPEG store their numbers: 0x01 0x2C gives 1 << 8 |
// 0x2C = 300. The caller must have checked that i + 1 lies inside b.
int be16(const std::vector<std::uint8_t>& b, std::size_t i) { return b[i] << 8 | b[i + 1]; }

// Reads the pixel size from a PNG or JPEG header; {0,0} if neither.
Size pictureSize(const std::vector<std::uint8_t>& b) {
  // A PNG's width fills bytes 16 to 19 and its height bytes 20 to 23, hence the minimum of 24.
  if (b.size() >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
    return {be16(b, 16) << 16 | be16(b, 18), be16(b, 20) << 16 | be16(b, 22)};
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t i = 2;
    // Walks from segment to segment until a frame header turns up. The bound covers the furthest
    // read, the low byte of the width at i + 8.
    while (i + 9 < b.size() && b[i] == 0xFF) {
      const std::uint8_t marker = b[i + 1];
      // 0xC4, 0xC8 and 0xCC fall within the range but don't start a frame, so reading a size from
      // them would give nonsense.
      const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) return {be16(b, i + 7), be16(b, i + 5)};
      // The stored length counts its own two bytes but not the marker's two: at i = 2, a length of
      // 16 leads to i = 20.
      i += 2 + static_cast<std::size_t>(be16(b, i + 2));
    }
  }
  return {};
}

// Works character by character, so the & of an entity it has just added is not escaped again.
// Single quotes can stay because the attributes below are written in double quotes.
std::string xmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

struct Entry {
  std::string assetPath;  // as the game names it
  std::string file;       // readable copy, relative to the SVG
  Size size;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tk-sheet ASSET-ROOT WORK-DIR OUT.svg\n");
    return 2;
  }
  const fs::path root = argv[1], work = argv[2], svg = argv[3];
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const auto ext = e.path().extension();
    // The 1x tree repeats every picture at half the size: the sheet shows the 2x ones.
    if (fs::relative(e.path(), root).generic_string().rfind("1x/", 0) == 0) continue;
    if (e.is_regular_file() && (ext == ".vexth" || ext == ".vxjpg" || ext == ".png" || ext == ".jpg"))
      files.push_back(e.path());
  }
  // Directory iteration has no fixed order; sorting here also settles the order of pictures within
  // each folder below.
  std::sort(files.begin(), files.end());

  std::map<std::string, std::vector<Entry>> folders;
  for (const auto& f : files) {
    auto bytes = tk::readBytes(f);
    if (!bytes) continue;
    const auto ext = f.extension();
    if (ext == ".vexth" || ext == ".vxjpg") tk::unscramble(*bytes);
    const std::string rel = fs::relative(f, root).generic_string();
    // The new extension is added to the old one, so "a.vexth" becomes "a.vexth.png" and cannot
    // overwrite the copy of an "a.png" beside it.
    std::string copy = "pictures/" + rel + (ext == ".vxjpg" ? ".jpg" : ext == ".vexth" ? ".png" : "");
    if (!tk::writeBytes(work / copy, bytes->data(), bytes->size())) {
      std::fprintf(stderr, "tk-sheet: cannot write %s\n", (work / copy).c_str());
      return 1;
    }
    folders[fs::path(rel).parent_path().generic_string()].push_back({rel, copy, pictureSize(*bytes)});
  }

  constexpr int kColumns = 8, kCellW = 240, kThumbW = 220, kThumbH = 220, kLabelH = 36, kHeadH = 34;
  std::string body;
  int y = 10;
  char buf[1024];
  for (const auto& [folder, entries] : folders) {
    std::snprintf(buf, sizeof buf,
                  "<text x=\"10\" y=\"%d\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"20\">%s/</text>\n",
                  y + 24, xmlEscape(folder).c_str());
    body += buf;
    y += kHeadH;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      // Cells fill row by row: i = 9 is column 1 of row 1, so x = 250 and top = y + 266.
      const int x = 10 + static_cast<int>(i % kColumns) * kCellW;
      const int top = y + static_cast<int>(i / kColumns) * (kThumbH + kLabelH + 10);
      double scale = 1.0;
      // Shrinks to fit the box but never enlarges: 440 x 110 gets min(1, 0.5, 2) = 0.5, is drawn
      // at 220 x 110 and sits 55 below the top of the box. A picture of unknown size keeps scale 1
      // and is given the whole box.
      if (e.size.w > 0 && e.size.h > 0)
        scale = std::min({1.0, static_cast<double>(kThumbW) / e.size.w, static_cast<double>(kThumbH) / e.size.h});
      const double w = e.size.w > 0 ? e.size.w * scale : kThumbW, h = e.size.h > 0 ? e.size.h * scale : kThumbH;
      std::snprintf(buf, sizeof buf,
                    "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"url(#checker)\" stroke=\"#bbb\"/>\n"
                    "<image x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" href=\"%s\"/>\n"
                    "<text x=\"%d\" y=\"%d\" font-family=\"DejaVu Sans\" font-size=\"12\">%s</text>\n"
                    "<text x=\"%d\" y=\"%d\" font-family=\"DejaVu Sans\" font-size=\"11\" fill=\"#666\">%d x %d px%s</text>\n",
                    x, top, kThumbW, kThumbH, x + (kThumbW - w) / 2, top + (kThumbH - h) / 2, w, h,
                    xmlEscape(e.file).c_str(), x, top + kThumbH + 14,
                    xmlEscape(fs::path(e.assetPath).filename().string()).c_str(), x, top + kThumbH + 28,
                    e.size.w, e.size.h, scale < 1.0 ? " (shrunk)" : "");
      body += buf;
    }
    // Rounds the row count up, so that a part-filled row takes its full height: 9 entries make 2
    // rows, moving y by 2 * 266 + 6 = 538.
    y += static_cast<int>((entries.size() + kColumns - 1) / kColumns) * (kThumbH + kLabelH + 10) + 6;
  }
  const int width = 20 + kColumns * kCellW;
  // The head comes last because its height needs the final y. Reusing buf is fine, as body holds
  // its own copy of the earlier text.
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\">\n"
                "<defs><pattern id=\"checker\" width=\"16\" height=\"16\" patternUnits=\"userSpaceOnUse\">"
                "<rect width=\"16\" height=\"16\" fill=\"#f4f4f4\"/><rect width=\"8\" height=\"8\" fill=\"#dcdcdc\"/>"
                "<rect x=\"8\" y=\"8\" width=\"8\" height=\"8\" fill=\"#dcdcdc\"/></pattern></defs>\n"
                "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n",
                width, y + 10);
  const std::string out = buf + body + "</svg>\n";
  if (!tk::writeText(svg, out)) {
    std::fprintf(stderr, "tk-sheet: cannot write %s\n", svg.c_str());
    return 1;
  }
  std::printf("tk-sheet: %zu pictures\n", files.size());
  return 0;
}
