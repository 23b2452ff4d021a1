// The texture cache on SDL2_image: decoding from memory, format taken from the content.
#include <SDL.h>
#include <SDL_image.h>

#include <map>
#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform/sdl_device.h"
#include "engine/texture_cache.h"

namespace eng {

namespace {
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
int be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }
}  // namespace

bool readPictureSize(std::span<const std::uint8_t> b, int& width, int& height) {
  static constexpr std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 24 && std::equal(png, png + 8, b.begin())) {
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    const std::uint32_t w = be32(&b[16]), h = be32(&b[20]);
    width = w > 0x7fffffffu ? 0x7fffffff : static_cast<int>(w);
    height = h > 0x7fffffffu ? 0x7fffffff : static_cast<int>(h);
    return true;
  }
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
      if (b[i] != 0xFF) return false;
      const std::uint8_t m = b[i + 1];
      if (m == 0xFF) {  // fill byte
        ++i;
        continue;
      }
      if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a length
        i += 2;
        continue;
      }
      const int len = be16(&b[i + 2]);
      const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
      if (sof) {
        if (i + 9 > b.size()) return false;
        height = be16(&b[i + 5]);
        width = be16(&b[i + 7]);
        return true;
      }
      if (m == 0xD9 || m == 0xDA || len < 2) return false;  // end, or scan data before any frame header
      i += 2 + static_cast<std::size_t>(len);
    }
  }
  return false;
}

struct TextureCache::Impl {
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
};

TextureCache& TextureCache::shared() {
  static TextureCache* cache = new TextureCache();  // lives to the end (sprites released at exit use it)
  return *cache;
}

TextureCache::TextureCache() : impl_(std::make_unique<Impl>()) {
  if ((IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & (IMG_INIT_PNG | IMG_INIT_JPG)) != (IMG_INIT_PNG | IMG_INIT_JPG))
    logWarn("texture: picture decoders missing: %s", IMG_GetError());
}

TextureCache::~TextureCache() = default;

std::shared_ptr<Texture> TextureCache::addImage(std::string_view path) {
  if (auto t = find(path)) return t;
  const files::Bytes bytes = files::readFile(path);
  if (bytes.empty()) {
    logWarn("texture: cannot read picture \"%.*s\"", static_cast<int>(path.size()), path.data());
    return nullptr;
  }
  return addImageData(path, bytes);
}

std::shared_ptr<Texture> TextureCache::addImageData(std::string_view key, std::span<const std::uint8_t> bytes) {
  if (auto t = find(key)) return t;
  const auto name = static_cast<int>(key.size());
  int w = 0, h = 0;
  // The game's pictures are PNG and JPEG; any other format (which the decoder would take, whatever
  // size it declares) is refused before decoding.
  if (!readPictureSize(bytes, w, h)) {
    logWarn("texture: picture \"%.*s\" is not a PNG or JPEG picture; not decoded", name, key.data());
    return nullptr;
  }
  if (w > maxPictureSide || h > maxPictureSide || w <= 0 || h <= 0) {
    logWarn("texture: picture \"%.*s\" declares %d x %d pixels (at most %d a side); not decoded", name, key.data(), w, h,
            maxPictureSide);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!decoded) {
    logWarn("texture: cannot decode picture \"%.*s\": %s", name, key.data(), IMG_GetError());
    return nullptr;
  }
  if (decoded->w > maxPictureSide || decoded->h > maxPictureSide) {
    logWarn("texture: picture \"%.*s\" is %d x %d pixels (at most %d a side)", name, key.data(), decoded->w, decoded->h,
            maxPictureSide);
    SDL_FreeSurface(decoded);
    return nullptr;
  }
  // A 32-bit picture with alpha (what the PNG decoder gives for RGBA) is kept as decoded: the
  // renderer takes it as it stands, and a conversion pass here would add about a quarter to the decode.
  // Other layouts (RGB, palettes, JPEG) become ARGB8888 so that every texture blends alike.
  SDL_Surface* pixels = decoded;
  const Uint32 format = decoded->format->format;
  if (SDL_BITSPERPIXEL(format) != 32 || !SDL_ISPIXELFORMAT_ALPHA(format) || SDL_ISPIXELFORMAT_INDEXED(format)) {
    pixels = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
  }
  if (!pixels) {
    logWarn("texture: cannot convert picture \"%.*s\": %s", name, key.data(), SDL_GetError());
    return nullptr;
  }
  SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_BLEND);
  auto native = std::make_unique<Texture::Native>();
  native->surface = pixels;
  auto t = std::make_shared<Texture>(std::string(key), pixels->w, pixels->h, std::move(native));
  impl_->textures.emplace(std::string(key), t);
  return t;
}

std::shared_ptr<Texture> TextureCache::find(std::string_view key) const {
  auto it = impl_->textures.find(key);
  return it == impl_->textures.end() ? nullptr : it->second;
}

void TextureCache::remove(std::string_view key) {
  auto it = impl_->textures.find(key);
  if (it != impl_->textures.end()) impl_->textures.erase(it);
}

void TextureCache::removeUnused() {
  std::erase_if(impl_->textures, [](const auto& kv) { return kv.second.use_count() == 1; });
}

void TextureCache::clear() { impl_->textures.clear(); }

std::size_t TextureCache::size() const { return impl_->textures.size(); }

}  // namespace eng
