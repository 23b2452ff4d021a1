// Internal to the SDL backends: the render device on an SDL_Renderer and the texture's platform data.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/picture_decoder.h"
#include "engine/render.h"
#include "engine/texture.h"

namespace eng {

// Decoded pixels that no device holds yet (read ahead on the worker, or made with no device to
// take them); the first upload copies them and frees them.
struct PicturePixels {
  void* data = nullptr;  // SDL_malloc'd rows
  int pitch = 0;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  PicturePixels() = default;
  PicturePixels(PicturePixels&& other) noexcept;
  PicturePixels& operator=(PicturePixels&& other) noexcept;
  ~PicturePixels();
  // Decodes a started decoder's picture into a buffer of its own; false, with the decoder's error, if damaged.
  bool decode(PictureDecoder& decoder);
};

struct Texture::Native {
  // The picture's file as read: a device that has not got the picture decodes it again from here
  // (the decoded pixels live on one device only).
  std::shared_ptr<const std::vector<std::uint8_t>> source;
  PicturePixels pending;           // pixels waiting for their first upload
  SDL_Texture* texture = nullptr;  // the pixels on the device that uploaded them
  std::uint64_t device = 0;        // id of that device
  bool target = false;             // a render target (nothing to upload)
  bool failed = false;             // could not be put on that device (not tried there again)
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
  // Off: turned pictures are filled as triangles, as they were before they were drawn as turned
  // copies (to compare the two renderings).
  void setTurnedCopies(bool on) { turnedCopies_ = on; }
  static bool isAlive(std::uint64_t deviceId);

  std::uint64_t id() const { return id_; }

  // The texture of a picture on this device (main thread only): its pending pixels if it has them
  // (then freed), else its source decoded again. Null, with one log line naming the picture, when
  // it cannot be made (not tried again on this device).
  SDL_Texture* upload(const Texture& texture);
  // A texture of a started decoder's picture, decoded straight into the texture's memory where the
  // renderer allows it (the software renderer's), else through one buffer freed at once. Null, with
  // why in error, when the picture is damaged or the device refuses.
  SDL_Texture* fromDecoder(PictureDecoder& decoder, std::string& error);

 private:
  SDL_Texture* fromPixels(const PicturePixels& pixels, int width, int height, std::string& error);
  void drawSoftware(SDL_Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices);
  std::span<const Vertex> unrectify(std::span<const Vertex> quads);
  void fitFiller(std::span<const Vertex> vertices, std::span<const int> indices, int textureWidth, int textureHeight);
  SDL_Renderer* renderer_;
  bool software_ = false;
  bool turnedCopies_ = true;
  std::vector<Vertex> scratch_;
  std::vector<Vertex> fillVertices_;  // what fitFiller hands to the software filler
  std::vector<int> fillIndices_;
  std::uint64_t id_;
};

}  // namespace eng
