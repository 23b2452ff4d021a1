// Internal to the SDL backends: the render device on an SDL_Renderer and the texture's platform data.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/render.h"
#include "engine/texture.h"

namespace eng {

struct Texture::Native {
  SDL_Surface* surface = nullptr;  // the decoded pixels (kept: uploads again to a new device)
  SDL_Texture* texture = nullptr;  // the copy on the device that uploaded it
  std::uint64_t device = 0;        // id of that device
  bool target = false;             // a render target (no surface)
  ~Native();
};

class SdlDevice : public RenderDevice {
 public:
  // Takes ownership of the renderer.
  explicit SdlDevice(SDL_Renderer* renderer);
  ~SdlDevice() override;

  int pixelWidth() const override;
  int pixelHeight() const override;
  void beginTarget(Texture* target, Color4B clear) override;
  void drawTriangles(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                     BlendMode blend) override;
  std::shared_ptr<Texture> createTarget() override;
  void present() override;

  SDL_Renderer* renderer() const { return renderer_; }
  static bool isAlive(std::uint64_t deviceId);

 private:
  SDL_Texture* upload(const Texture& texture);
  void drawSoftware(SDL_Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices);
  std::span<const Vertex> unrectify(std::span<const Vertex> quads);
  void fitFiller(std::span<const Vertex> vertices, std::span<const int> indices, int textureWidth, int textureHeight);
  SDL_Renderer* renderer_;
  bool software_ = false;
  std::vector<Vertex> scratch_;
  std::vector<Vertex> fillVertices_;  // what fitFiller hands to the software filler
  std::vector<int> fillIndices_;
  std::uint64_t id_;
};

}  // namespace eng
