// tk-jpeg IN.png OUT.jpg [QUALITY]: converts a picture to JPEG for large opaque backgrounds.
// Transparent pixels are laid on white first, since JPEG has no alpha.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: tk-jpeg IN.png OUT.jpg [QUALITY]\n");
    return 2;
  }
  const int quality = argc == 4 ? std::atoi(argv[3]) : 90;
  SDL_Surface* in = IMG_Load(argv[1]);
  if (!in) {
    std::fprintf(stderr, "tk-jpeg: cannot read %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  SDL_Surface* flat = SDL_CreateRGBSurfaceWithFormat(0, in->w, in->h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(flat, nullptr, SDL_MapRGBA(flat->format, 255, 255, 255, 255));
  SDL_SetSurfaceBlendMode(in, SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(in, nullptr, flat, nullptr);
  std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path());
  const int rc = IMG_SaveJPG(flat, argv[2], quality);
  if (rc != 0) std::fprintf(stderr, "tk-jpeg: cannot write %s: %s\n", argv[2], IMG_GetError());
  SDL_FreeSurface(flat);
  SDL_FreeSurface(in);
  return rc == 0 ? 0 : 1;
}
