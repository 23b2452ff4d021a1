#include "engine/platform/sdl_device.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <tuple>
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

// The software renderer's triangle filler misplaces the texture of large quads and can crash on
// quads that reach the frame's edges. Quads that are plain screen rectangles (any flip, no turn,
// one colour) are drawn as rectangle copies instead, which clip and scale exactly. False, with
// nothing drawn, when some quad of the batch is not such a rectangle.
bool copyAsRects(SDL_Renderer* renderer, SDL_Texture* texture, std::span<const Vertex> v, std::span<const int> indices) {
  if (v.size() % 4 != 0 || indices.size() != v.size() / 4 * 6) return false;
  int tw = 0, th = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return false;
  struct Rect {
    SDL_Rect src;
    SDL_FRect dst;
    SDL_RendererFlip flip;
    SDL_Color color;
  };
  Rect rects[64];
  const std::size_t count = v.size() / 4;
  if (count > std::size(rects)) return false;
  for (std::size_t q = 0; q < count; ++q) {
    const Vertex* c = &v[q * 4];
    float x0 = c[0].position.x, x1 = x0, y0 = c[0].position.y, y1 = y0;
    for (int k = 1; k < 4; ++k) {
      x0 = std::min(x0, c[k].position.x), x1 = std::max(x1, c[k].position.x);
      y0 = std::min(y0, c[k].position.y), y1 = std::max(y1, c[k].position.y);
    }
    // The corner at each screen corner; a quad with a corner elsewhere is turned or skewed.
    const Vertex* at[2][2] = {};
    for (int k = 0; k < 4; ++k) {
      const Vec2 p = c[k].position;
      const int ix = p.x == x0 ? 0 : p.x == x1 ? 1 : -1, iy = p.y == y0 ? 0 : p.y == y1 ? 1 : -1;
      if (ix < 0 || iy < 0 || at[ix][iy] != nullptr) return false;
      at[ix][iy] = &c[k];
      const Color4B& a = c[k].color;
      const Color4B& b = c[0].color;
      if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
    }
    const Vec2 tl = at[0][0]->uv, br = at[1][1]->uv;
    // u must run along x and v along y (a quarter-turned picture has them crossed).
    if (at[1][0]->uv.x != br.x || at[1][0]->uv.y != tl.y || at[0][1]->uv.x != tl.x || at[0][1]->uv.y != br.y) return false;
    if (tl.x == br.x || tl.y == br.y) return false;
    const float u0 = std::min(tl.x, br.x), u1 = std::max(tl.x, br.x), w0 = std::min(tl.y, br.y), w1 = std::max(tl.y, br.y);
    Rect& r = rects[q];
    r.src = {static_cast<int>(std::lround(u0 * static_cast<float>(tw))), static_cast<int>(std::lround(w0 * static_cast<float>(th))),
             static_cast<int>(std::lround((u1 - u0) * static_cast<float>(tw))),
             static_cast<int>(std::lround((w1 - w0) * static_cast<float>(th)))};
    r.dst = {x0, y0, x1 - x0, y1 - y0};
    r.flip = static_cast<SDL_RendererFlip>((tl.x > br.x ? SDL_FLIP_HORIZONTAL : 0) | (tl.y > br.y ? SDL_FLIP_VERTICAL : 0));
    r.color = {c[0].color.r, c[0].color.g, c[0].color.b, c[0].color.a};
  }
  for (std::size_t q = 0; q < count; ++q) {
    const Rect& r = rects[q];
    SDL_SetTextureColorMod(texture, r.color.r, r.color.g, r.color.b);
    SDL_SetTextureAlphaMod(texture, r.color.a);
    SDL_RenderCopyExF(renderer, texture, &r.src, &r.dst, 0.0, nullptr, r.flip);
  }
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  return true;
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
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// SDL's software renderer draws an axis-aligned textured quad as a rectangle copy, which loses a
// quarter turn of the texture (a sprite rotated by 90 degrees). Such quads get one corner moved by
// a hundredth of a pixel so that they are drawn as the two triangles they are.
std::span<const Vertex> SdlDevice::unrectify(std::span<const Vertex> v) {
  // Corners come bottom-left, bottom-right, top-right, top-left of the picture: u runs 0 -> 1.
  auto turned = [](const Vertex* c) {
    const Vec2 p0 = c[0].position, p1 = c[1].position, p3 = c[3].position;
    if (p0.y == p1.y && p0.x == p3.x) return c[0].uv.x == c[1].uv.x;  // u runs up the screen
    if (p0.x == p1.x && p0.y == p3.y) return c[0].uv.x != c[1].uv.x;
    return false;
  };
  std::size_t q = 0;
  while (q + 4 <= v.size() && !turned(&v[q])) q += 4;
  if (q + 4 > v.size()) return v;
  scratch_.assign(v.begin(), v.end());
  for (; q + 4 <= scratch_.size(); q += 4)
    if (turned(&scratch_[q])) scratch_[q + 2].position.x += 0.01f;
  return scratch_;
}

// SDL's software triangle filler works in 32-bit integers: for each triangle it multiplies the third
// vertex's texture coordinate (in texture pixels) by twice the triangle's area (in half pixels
// squared). A large picture on a big frame overflows that product, and the filler then reads far
// outside the texture. So each quad is split along the diagonal through its corner nearest the
// texture's origin, that corner last in both triangles (for a whole picture the product is then
// zero), other triangles are turned (keeping their winding) to put such a vertex last, and a
// triangle that would still overflow is cut into four until it does not.
void SdlDevice::fitFiller(std::span<const Vertex> v, std::span<const int> indices, int tw, int th) {
  fillVertices_.assign(v.begin(), v.end());
  fillIndices_.clear();
  const float sw = static_cast<float>(tw), sh = static_cast<float>(th);
  auto reach = [&](int i) {  // the largest texture coordinate of a vertex, in texture pixels
    const Vec2 uv = fillVertices_[static_cast<std::size_t>(i)].uv;
    return std::max(std::abs(uv.x) * sw, std::abs(uv.y) * sh);
  };
  auto tooLarge = [&](int a, int b, int c) {
    const Vec2 p = fillVertices_[static_cast<std::size_t>(a)].position, q = fillVertices_[static_cast<std::size_t>(b)].position,
               r = fillVertices_[static_cast<std::size_t>(c)].position;
    const double area = std::abs(double(q.x - p.x) * double(r.y - p.y) - double(q.y - p.y) * double(r.x - p.x)) * 4.0;
    return area * (double(reach(c)) + 2.0) >= double(1 << 30);  // half of the limit, for rounding
  };
  auto midpoint = [&](int a, int b) {
    const Vertex& x = fillVertices_[static_cast<std::size_t>(a)];
    const Vertex& y = fillVertices_[static_cast<std::size_t>(b)];
    auto mix = [](std::uint8_t m, std::uint8_t n) { return static_cast<std::uint8_t>((m + n + 1) / 2); };
    const Vertex mid{(x.position + y.position) * 0.5f, {mix(x.color.r, y.color.r), mix(x.color.g, y.color.g),
                     mix(x.color.b, y.color.b), mix(x.color.a, y.color.a)}, (x.uv + y.uv) * 0.5f};
    fillVertices_.push_back(mid);
    return static_cast<int>(fillVertices_.size() - 1);
  };
  int separator = -1;  // a vertex that no real triangle uses
  auto emit = [&](auto& self, int a, int b, int c, int depth) -> void {
    // Turn (a b c) so that the vertex nearest the texture's origin is last.
    if (reach(a) < reach(c) && reach(a) <= reach(b)) std::tie(a, b, c) = std::make_tuple(b, c, a);
    else if (reach(b) < reach(c)) std::tie(a, b, c) = std::make_tuple(c, a, b);
    if (depth < 8 && tooLarge(a, b, c)) {
      const int ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
      self(self, a, ab, ca, depth + 1);
      self(self, ab, b, bc, depth + 1);
      self(self, ca, bc, c, depth + 1);
      self(self, ab, bc, ca, depth + 1);
      return;
    }
    fillIndices_.insert(fillIndices_.end(), {a, b, c});
    // Two pieces in a row that make an upright rectangle would be drawn as a rectangle copy, which
    // loses a quarter turn: a flat triangle between the pieces keeps them triangles.
    if (depth > 0) {
      if (separator < 0) {
        fillVertices_.push_back(fillVertices_[static_cast<std::size_t>(a)]);
        separator = static_cast<int>(fillVertices_.size() - 1);
      }
      fillIndices_.insert(fillIndices_.end(), {separator, separator, separator});
    }
  };
  std::size_t i = 0;
  while (i + 3 <= indices.size()) {
    const int b = indices[i];
    const bool quad = i + 6 <= indices.size() && indices[i + 1] == b + 1 && indices[i + 2] == b + 2 &&
                      indices[i + 3] == b && indices[i + 4] == b + 2 && indices[i + 5] == b + 3;
    if (quad) {
      int k = 0;  // the corner nearest the origin
      for (int c = 1; c < 4; ++c)
        if (reach(b + c) < reach(b + k)) k = c;
      const int c0 = b + k, c1 = b + (k + 1) % 4, c2 = b + (k + 2) % 4, c3 = b + (k + 3) % 4;
      emit(emit, c1, c2, c0, 0);
      emit(emit, c2, c3, c0, 0);
      i += 6;
    } else {
      emit(emit, indices[i], indices[i + 1], indices[i + 2], 0);
      i += 3;
    }
  }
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
  if (software_ && t && !indices.empty() && copyAsRects(renderer_, t, vertices, indices)) return;
  if (software_ && t && !indices.empty()) {
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    fitFiller(unrectify(vertices), indices, tw, th);
    vertices = fillVertices_;
    indices = fillIndices_;
  }
  SDL_RenderGeometry(renderer_, t, reinterpret_cast<const SDL_Vertex*>(vertices.data()), static_cast<int>(vertices.size()),
                     indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
}

std::shared_ptr<Texture> SdlDevice::createTarget() {
  const int w = pixelWidth(), h = pixelHeight();
  // Without an alpha channel (a transition's pictures are opaque): SDL's software renderer fades
  // such a picture by a constant alpha through its fast path, about twice as fast.
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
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
