// tk-pack SHEET.png LIST.plist TEXTURE-NAME PART.png... [--half SHEET-1x.png PART-1x.png...]:
// packs a figure's part pictures into one sheet picture and writes its frame list. Frames are
// named after the part files ("head.png"). With --half, the same parts rendered at half their size
// (in the same order) go into a second sheet laid out exactly as the first at half the size, so
// that the one frame list, halved, describes it too. The output depends only on the parts' names
// and pixels.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "pack.h"
#include "tool_io.h"

namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface loadRgba(const char* path) {
  Surface loaded(IMG_Load(path));
  if (!loaded) return nullptr;
  return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

bool loadParts(char** paths, int count, std::vector<Surface>& parts) {
  for (int i = 0; i < count; ++i) {
    Surface part = loadRgba(paths[i]);
    if (!part) {
      std::fprintf(stderr, "tk-pack: cannot read %s: %s\n", paths[i], IMG_GetError());
      return false;
    }
    parts.push_back(std::move(part));
  }
  return true;
}

// Places parts[i] at items' place for the part named names[i]; writes the sheet as PNG.
bool writeSheet(const char* path, const std::vector<tk::PackItem>& items, const tk::PackResult& sheet,
                const std::vector<std::string>& names, const std::vector<Surface>& parts) {
  Surface out(SDL_CreateRGBSurfaceWithFormat(0, sheet.width, sheet.height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!out) {
    std::fprintf(stderr, "tk-pack: cannot make a %dx%d sheet\n", sheet.width, sheet.height);
    return false;
  }
  SDL_FillRect(out.get(), nullptr, 0);
  for (const auto& item : items) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] != item.name) continue;
      SDL_SetSurfaceBlendMode(parts[i].get(), SDL_BLENDMODE_NONE);  // copy alpha as it stands
      SDL_Rect dst{item.x, item.y, item.w, item.h};
      SDL_BlitSurface(parts[i].get(), nullptr, out.get(), &dst);
    }
  }
  std::filesystem::path sheetPath(path);
  std::filesystem::create_directories(sheetPath.parent_path());
  if (IMG_SavePNG(out.get(), path) != 0) {
    std::fprintf(stderr, "tk-pack: cannot write %s: %s\n", path, IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int end = argc;  // the full-size parts run from argv[4] to argv[end - 1]
  for (int i = 4; i < argc; ++i)
    if (std::strcmp(argv[i], "--half") == 0) end = i;
  const int halfCount = end < argc ? argc - end - 2 : 0;
  if (end < 5 || (end < argc && halfCount != end - 4)) {
    std::fprintf(stderr, "usage: tk-pack SHEET.png LIST.plist TEXTURE-NAME PART.png... [--half SHEET-1x.png PART-1x.png...]\n");
    return 2;
  }
  std::vector<Surface> parts, halfParts;
  if (!loadParts(argv + 4, end - 4, parts) || !loadParts(argv + end + 2, halfCount, halfParts)) return 1;
  std::vector<tk::PackItem> items;
  std::vector<std::string> names;
  for (int i = 4; i < end; ++i) names.push_back(std::filesystem::path(argv[i]).filename().string());
  for (std::size_t i = 0; i < parts.size(); ++i) items.push_back({names[i], parts[i]->w, parts[i]->h});
  const tk::PackResult sheet = tk::packShelves(items);  // reorders items; names[i] stays with parts[i]
  if (!writeSheet(argv[1], items, sheet, names, parts)) return 1;
  if (!tk::writeText(argv[2], tk::framePlist(items, sheet, argv[3]))) {
    std::fprintf(stderr, "tk-pack: cannot write %s\n", argv[2]);
    return 1;
  }
  if (halfCount == 0) return 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (halfParts[i]->w * 2 != parts[i]->w || halfParts[i]->h * 2 != parts[i]->h) {
      std::fprintf(stderr, "tk-pack: %s is %dx%d, not half of %s (%dx%d)\n", argv[end + 2 + i], halfParts[i]->w,
                   halfParts[i]->h, argv[4 + i], parts[i]->w, parts[i]->h);
      return 1;
    }
  }
  std::vector<tk::PackItem> half;
  tk::PackResult halfSheet;
  if (!tk::halveLayout(items, sheet, half, halfSheet)) {
    std::fprintf(stderr, "tk-pack: %s: a part is an odd number of pixels on a side, so the sheet cannot halve exactly "
                         "(draw the part's SVG an even number of pixels wide and high)\n", argv[1]);
    return 1;
  }
  return writeSheet(argv[end + 1], half, halfSheet, names, halfParts) ? 0 : 1;
}
