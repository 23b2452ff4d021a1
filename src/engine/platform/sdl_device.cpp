#include "engine/platform/sdl_device.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <numbers>
#include <tuple>
#include <utility>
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

// One picture quad drawn as a copy of a rectangle of the texture: where it goes before it is turned,
// the turn about its centre (degrees, clockwise on the screen), the mirroring, and its colour.
struct Copy {
  SDL_Rect src;
  SDL_FRect dst;
  double angle;
  SDL_RendererFlip flip;
  Color4B color;
};

// The software renderer's triangle filler misplaces the texture of large quads, can crash on quads
// that reach the frame's edges, and fills a turned picture more slowly than SDL turns a copy of it.
// A quad that is a rigid rectangle of the picture (one colour, any turn, any mirroring: u running
// along one side and v along the other) is drawn as a rectangle copy instead, which clips and
// scales exactly. False when the quad is not such a rectangle (skewed, stretched unevenly by a
// turn, shaded corner to corner).
bool asCopy(const Vertex* c, int tw, int th, Copy& out) {
  const Color4B& k = c[0].color;
  for (int i = 1; i < 4; ++i)
    if (c[i].color.r != k.r || c[i].color.g != k.g || c[i].color.b != k.b || c[i].color.a != k.a) return false;
  // Corners bottom-left, bottom-right, top-right, top-left of the picture; e1 and e2 its sides.
  const Vec2 e1 = c[1].position - c[0].position, e2 = c[3].position - c[0].position;
  const Vec2 d1 = c[1].uv - c[0].uv, d2 = c[3].uv - c[0].uv;
  const float l1 = std::hypot(e1.x, e1.y), l2 = std::hypot(e2.x, e2.y);
  if (l1 < 0.5f || l2 < 0.5f) return false;
  // A parallelogram in both spaces, with right angles on the screen (to a twentieth of a pixel).
  const Vec2 gap = c[0].position + c[2].position - c[1].position - c[3].position;
  if (std::abs(gap.x) > 0.05f || std::abs(gap.y) > 0.05f) return false;
  if (c[0].uv + c[2].uv != c[1].uv + c[3].uv) return false;
  if (std::abs(e1.x * e2.x + e1.y * e2.y) > 0.05f * std::max(l1, l2)) return false;
  // The screen directions in which u and v grow; each side must change only one of them.
  Vec2 U, V;
  if (d1.y == 0 && d2.x == 0 && d1.x != 0 && d2.y != 0) {
    U = d1.x > 0 ? e1 : Vec2{-e1.x, -e1.y};
    V = d2.y > 0 ? e2 : Vec2{-e2.x, -e2.y};
  } else if (d1.x == 0 && d2.y == 0 && d1.y != 0 && d2.x != 0) {  // a frame stored turned
    U = d2.x > 0 ? e2 : Vec2{-e2.x, -e2.y};
    V = d1.y > 0 ? e1 : Vec2{-e1.x, -e1.y};
  } else {
    return false;
  }
  const float u0 = std::min({c[0].uv.x, c[1].uv.x, c[3].uv.x}), u1 = std::max({c[0].uv.x, c[1].uv.x, c[3].uv.x});
  const float v0 = std::min({c[0].uv.y, c[1].uv.y, c[3].uv.y}), v1 = std::max({c[0].uv.y, c[1].uv.y, c[3].uv.y});
  const float fw = static_cast<float>(tw), fh = static_cast<float>(th);
  out.src = {static_cast<int>(std::lround(u0 * fw)), static_cast<int>(std::lround(v0 * fh)),
             static_cast<int>(std::lround((u1 - u0) * fw)), static_cast<int>(std::lround((v1 - v0) * fh))};
  if (out.src.w <= 0 || out.src.h <= 0) return false;
  // The copy's x axis is U; its rows run down along V, or up (mirrored: flipped vertically).
  double angle = std::atan2(static_cast<double>(U.y), static_cast<double>(U.x)) * 180.0 / std::numbers::pi;
  int flip = U.x * V.y - U.y * V.x < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
  // Whole quarter turns exactly, and a half turn as the two mirrorings (no turn at all).
  const double quarters = std::round(angle / 90.0);
  if (std::abs(angle - quarters * 90.0) < 1e-3) angle = quarters * 90.0;
  if (angle == 180.0 || angle == -180.0) {
    angle = 0;
    flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
  }
  // Whole pixels, as the filler would cover them: it cuts the fractions off each corner. An upright
  // copy takes those edges; a turned one its size rounded about its centre.
  if (angle == 0) {
    const float x0 = std::min(c[0].position.x, c[2].position.x), x1 = std::max(c[0].position.x, c[2].position.x);
    const float y0 = std::min(c[0].position.y, c[2].position.y), y1 = std::max(c[0].position.y, c[2].position.y);
    const float l = std::trunc(x0), t = std::trunc(y0);
    out.dst = {l, t, std::trunc(x1) - l, std::trunc(y1) - t};  // may be empty, as the filler's would
  } else {
    const Vec2 centre = (c[0].position + c[2].position) * 0.5f;
    const float w = std::round(std::hypot(U.x, U.y)), h = std::round(std::hypot(V.x, V.y));
    out.dst = {std::round(centre.x - w / 2), std::round(centre.y - h / 2), w, h};
  }
  out.angle = angle;
  out.flip = static_cast<SDL_RendererFlip>(flip);
  out.color = k;
  return true;
}
}  // namespace

Texture::Texture(std::string name, int width, int height, std::unique_ptr<Native> native)
    : name_(std::move(name)), width_(width), height_(height), native_(std::move(native)) {}

Texture::~Texture() = default;

Texture::Native::~Native() {
  // A renderer frees its textures when it is destroyed; free ours only while it lives.
  if (texture && SdlDevice::isAlive(device)) SDL_DestroyTexture(texture);
}

PicturePixels::PicturePixels(PicturePixels&& other) noexcept
    : data(std::exchange(other.data, nullptr)), pitch(other.pitch), format(other.format) {}

PicturePixels& PicturePixels::operator=(PicturePixels&& other) noexcept {
  if (this != &other) {
    SDL_free(data);
    data = std::exchange(other.data, nullptr);
    pitch = other.pitch;
    format = other.format;
  }
  return *this;
}

PicturePixels::~PicturePixels() { SDL_free(data); }

bool PicturePixels::decode(PictureDecoder& decoder) {
  SDL_free(data);
  pitch = decoder.width() * 4;
  format = decoder.format();
  data = SDL_malloc(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(decoder.height()));
  if (!data) {
    decoder.fail("out of memory");
    return false;
  }
  if (decoder.decode(data, pitch)) return true;
  SDL_free(data);
  data = nullptr;
  return false;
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
  if (n->device == id_ && (n->texture || n->failed)) return n->texture;
  if (n->target) return nullptr;  // a target of another device
  if (n->texture && isAlive(n->device)) SDL_DestroyTexture(n->texture);
  n->texture = nullptr;
  n->device = id_;
  std::string error = "no pixels";
  if (n->pending.data) {
    n->texture = fromPixels(n->pending, texture.pixelWidth(), texture.pixelHeight(), error);
    if (n->texture) n->pending = {};
  } else if (n->source) {
    PictureDecoder decoder(*n->source);
    if (!decoder.start()) error = decoder.error();
    else if (decoder.width() != texture.pixelWidth() || decoder.height() != texture.pixelHeight()) error = "its size changed";
    else n->texture = fromDecoder(decoder, error);
  }
  n->failed = n->texture == nullptr;
  if (n->failed) logError("render: cannot upload texture \"%s\": %s", texture.name().c_str(), error.c_str());
  return n->texture;
}

SDL_Texture* SdlDevice::fromPixels(const PicturePixels& pixels, int width, int height, std::string& error) {
  // Static: a renderer whose textures live in its own memory keeps no second copy of the pixels.
  SDL_Texture* t = SDL_CreateTexture(renderer_, pixels.format, SDL_TEXTUREACCESS_STATIC, width, height);
  if (t && SDL_UpdateTexture(t, nullptr, pixels.data, pixels.pitch) == 0) return t;
  error = SDL_GetError();
  if (t) SDL_DestroyTexture(t);
  return nullptr;
}

SDL_Texture* SdlDevice::fromDecoder(PictureDecoder& decoder, std::string& error) {
  if (!software_) {  // the driver's memory: decoded into a buffer, copied once, freed
    PicturePixels p;
    if (!p.decode(decoder)) {
      error = decoder.error();
      return nullptr;
    }
    return fromPixels(p, decoder.width(), decoder.height(), error);
  }
  // The software renderer's texture is plain memory: the picture is decoded straight into it.
  SDL_Texture* t = SDL_CreateTexture(renderer_, decoder.format(), SDL_TEXTUREACCESS_STREAMING, decoder.width(), decoder.height());
  void* pixels = nullptr;
  int pitch = 0;
  if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
    error = SDL_GetError();
    if (t) SDL_DestroyTexture(t);
    return nullptr;
  }
  const bool decoded = decoder.decode(pixels, pitch);
  SDL_UnlockTexture(t);
  if (decoded) return t;
  error = decoder.error();
  SDL_DestroyTexture(t);
  return nullptr;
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
  if (software_ && t && !indices.empty()) {
    drawSoftware(t, vertices, indices);
    return;
  }
  SDL_RenderGeometry(renderer_, t, reinterpret_cast<const SDL_Vertex*>(vertices.data()), static_cast<int>(vertices.size()),
                     indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
}

// Textured triangles on the software renderer. Quads (corners b b+1 b+2, b b+2 b+3) that are
// rectangles of the picture are copied; the others go to the triangle filler, fitted to its limits,
// in runs between the copies so that the drawing order stays.
void SdlDevice::drawSoftware(SDL_Texture* t, std::span<const Vertex> vertices, std::span<const int> indices) {
  int tw = 0, th = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  const std::size_t quads = vertices.size() / 4;
  bool asQuads = vertices.size() % 4 == 0 && indices.size() == quads * 6;
  for (std::size_t q = 0; asQuads && q < quads; ++q) {
    const int b = static_cast<int>(q * 4);
    const int* i = &indices[q * 6];
    asQuads = i[0] == b && i[1] == b + 1 && i[2] == b + 2 && i[3] == b && i[4] == b + 2 && i[5] == b + 3;
  }
  bool modulated = false;  // the texture's colour is not white
  auto fill = [&](std::span<const Vertex> v, std::span<const int> i) {
    if (modulated) {
      SDL_SetTextureColorMod(t, 255, 255, 255);
      SDL_SetTextureAlphaMod(t, 255);
      modulated = false;
    }
    fitFiller(unrectify(v), i, tw, th);
    SDL_RenderGeometry(renderer_, t, reinterpret_cast<const SDL_Vertex*>(fillVertices_.data()),
                       static_cast<int>(fillVertices_.size()), fillIndices_.data(), static_cast<int>(fillIndices_.size()));
  };
  if (!asQuads) {
    fill(vertices, indices);
    return;
  }
  // SDL turns a copy whole before clipping it: a turned picture far larger than the frame fills
  // faster (measured: turned copies are two to four times faster up to four frames' area).
  int fw = 0, fh = 0;
  SDL_GetRendererOutputSize(renderer_, &fw, &fh);
  const double largestTurned = 4.0 * fw * fh;
  std::size_t filled = 0;  // quads before this one are drawn
  for (std::size_t q = 0; q < quads; ++q) {
    Copy c;
    if (!asCopy(&vertices[q * 4], tw, th, c)) continue;
    if (c.angle != 0) {
      if (!turnedCopies_) continue;
      const double a = c.angle * std::numbers::pi / 180, cs = std::abs(std::cos(a)), sn = std::abs(std::sin(a));
      if ((c.dst.w * cs + c.dst.h * sn) * (c.dst.w * sn + c.dst.h * cs) > largestTurned) continue;
    }
    if (filled < q) fill(vertices.subspan(filled * 4, (q - filled) * 4), indices.first((q - filled) * 6));
    filled = q + 1;
    if (c.color.r != 255 || c.color.g != 255 || c.color.b != 255 || c.color.a != 255 || modulated) {
      SDL_SetTextureColorMod(t, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(t, c.color.a);
      modulated = c.color.r != 255 || c.color.g != 255 || c.color.b != 255 || c.color.a != 255;
    }
    if (c.dst.w > 0 && c.dst.h > 0) SDL_RenderCopyExF(renderer_, t, &c.src, &c.dst, c.angle, nullptr, c.flip);
  }
  if (filled < quads) fill(vertices.subspan(filled * 4), indices.first((quads - filled) * 6));
  if (modulated) {
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
  }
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
