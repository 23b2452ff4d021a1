// tk-pack SHEET.png LIST.plist TEXTURE-NAME PART.png...: packs a figure's part pictures into one
// sheet picture and writes its frame list. Frames are named after the part files ("head.png").
// The output depends only on the parts' names and pixels.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: tk-pack SHEET.png LIST.plist TEXTURE-NAME PART.png...\n");
    return 2;
  }
  std::vector<tk::PackItem> items;
  std::vector<Surface> parts;
  for (int i = 4; i < argc; ++i) {
    Surface part = loadRgba(argv[i]);
    if (!part) {
      std::fprintf(stderr, "tk-pack: cannot read %s: %s\n", argv[i], IMG_GetError());
      return 1;
    }
    items.push_back({std::filesystem::path(argv[i]).filename().string(), part->w, part->h});
    parts.push_back(std::move(part));
  }
  // packShelves reorders the items; remember which surface each name belongs to.
  std::vector<std::pair<std::string, SDL_Surface*>> byName;
  for (std::size_t i = 0; i < items.size(); ++i) byName.emplace_back(items[i].name, parts[i].get());
  const tk::PackResult sheet = tk::packShelves(items);

  Surface out(SDL_CreateRGBSurfaceWithFormat(0, sheet.width, sheet.height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!out) {
    std::fprintf(stderr, "tk-pack: cannot make a %dx%d sheet\n", sheet.width, sheet.height);
    return 1;
  }
  SDL_FillRect(out.get(), nullptr, 0);
  for (const auto& item : items) {
    for (const auto& [name, surface] : byName) {
      if (name != item.name) continue;
      SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);  // copy alpha as it stands
      SDL_Rect dst{item.x, item.y, item.w, item.h};
      SDL_BlitSurface(surface, nullptr, out.get(), &dst);
    }
  }
  std::filesystem::path sheetPath(argv[1]);
  std::filesystem::create_directories(sheetPath.parent_path());
  if (IMG_SavePNG(out.get(), argv[1]) != 0) {
    std::fprintf(stderr, "tk-pack: cannot write %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  if (!tk::writeText(argv[2], tk::framePlist(items, sheet, argv[3]))) {
    std::fprintf(stderr, "tk-pack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
