#include "engine/platform/sdl_device.h"

#include <cstddef>
#include <mutex>
#include <unordered_set>

#include "engine/log.h"

namespace eng {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "eng::Vertex must match SDL_Vertex");
static_assert(offsetof(Vertex, position) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, uv) == offsetof(SDL_Vertex, tex_coord));

namespace {
std::unordered_set<std::uint64_t>& liveDevices() {
  static std::unordered_set<std::uint64_t> ids;
  return ids;
}
std::uint64_t nextDeviceId = 1;

SDL_BlendMode sdlBlend(BlendMode b) {
  switch (b) {
    case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
  }
  return SDL_BLENDMODE_BLEND;
}
}  // namespace

Texture::Texture(std::string name, int width, int height, std::unique_ptr<Native> native)
    : name_(std::move(name)), width_(width), height_(height), native_(std::move(native)) {}

Texture::~Texture() = default;

Texture::Native::~Native() {
  // A renderer frees its textures when it is destroyed; free ours only while it lives.
  if (texture && SdlDevice::isAlive(device)) SDL_DestroyTexture(texture);
  if (surface) SDL_FreeSurface(surface);
}

bool SdlDevice::isAlive(std::uint64_t deviceId) { return liveDevices().count(deviceId) != 0; }

SdlDevice::SdlDevice(SDL_Renderer* renderer) : renderer_(renderer), id_(nextDeviceId++) {
  ENG_ASSERT(renderer != nullptr, "SdlDevice: no renderer");
  liveDevices().insert(id_);
}

SdlDevice::~SdlDevice() {
  liveDevices().erase(id_);
  SDL_DestroyRenderer(renderer_);
}

int SdlDevice::pixelWidth() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlDevice::pixelHeight() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlDevice::beginTarget(Texture* target, Color4B clear) {
  SDL_Texture* t = nullptr;
  if (target && target->native()) t = target->native()->texture;
  SDL_SetRenderTarget(renderer_, t);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(renderer_);
}

SDL_Texture* SdlDevice::upload(const Texture& texture) {
  Texture::Native* n = texture.native();
  if (!n) return nullptr;
  if (n->texture && n->device == id_) return n->texture;
  if (n->target || !n->surface) return nullptr;  // a target of another device
  if (n->texture && isAlive(n->device)) SDL_DestroyTexture(n->texture);
  n->texture = SDL_CreateTextureFromSurface(renderer_, n->surface);
  n->device = id_;
  if (!n->texture) {
    logError("render: cannot upload texture \"%s\": %s", texture.name().c_str(), SDL_GetError());
    return nullptr;
  }
  return n->texture;
}

void SdlDevice::drawTriangles(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                              BlendMode blend) {
  SDL_Texture* t = nullptr;
  if (texture) {
    t = upload(*texture);
    if (!t) return;  // nothing to show
    SDL_SetTextureBlendMode(t, sdlBlend(blend));
  } else {
    SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(blend));
  }
  SDL_RenderGeometry(renderer_, t, reinterpret_cast<const SDL_Vertex*>(vertices.data()), static_cast<int>(vertices.size()),
                     indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
}

std::shared_ptr<Texture> SdlDevice::createTarget() {
  const int w = pixelWidth(), h = pixelHeight();
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) {
    logWarn("render: no offscreen target (%s); transitions show the new scene at once", SDL_GetError());
    return nullptr;
  }
  auto n = std::make_unique<Texture::Native>();
  n->texture = t;
  n->device = id_;
  n->target = true;
  return std::make_shared<Texture>(std::string{}, w, h, std::move(n));
}

void SdlDevice::present() {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace eng
