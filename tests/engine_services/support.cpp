/*
 * Makes real picture files for tests: each writer creates the parent folders, paints an SDL
 * surface in memory, has SDL_image encode it to the path, frees the surface and returns the path.
 */
#include "support.h"

#include <SDL.h>
#include <SDL_image.h>

namespace testing_support {

std::string writePng(const std::string& path, int width, int height) {
  return writePng(path, width, height, [](int, int) { return 0xc87828u; });
}

std::string writePng(const std::string& path, int width, int height, const std::function<std::uint32_t(int x, int y)>& colour) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < height; ++y) {
    // The pitch counts bytes and may include padding after the pixels, so the row is found in
    // bytes before the cast.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) {
      std::uint32_t c = colour(x, y);
      // The casts keep the low eight bits: 0xffff00 gives red 255, green 255 and blue 0.
      row[x] = SDL_MapRGBA(surface->format, static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c), 255);
    }
  }
  IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  return path;
}

std::string writeJpeg(const std::string& path, int width, int height, std::uint32_t colour) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                                            static_cast<Uint8>(colour)));
  // JPEG is lossy, so decoded pixels may differ slightly from the colour given.
  IMG_SaveJPG(surface, path.c_str(), 95);
  SDL_FreeSurface(surface);
  return path;
}

}  // namespace testing_support
