// The render queue and the device it is submitted to.
//
// Nodes queue quads and triangle lists while the director visits the scene. Commands are ordered by
// global draw order, then by the order in which they were queued (scene-graph order); runs of
// consecutive commands with the same texture and blending become one device draw call.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/texture.h"
#include "engine/types.h"

namespace eng {

// Laid out like the platform's vertex so a run is handed over without copying.
struct Vertex {
  Vec2 position;  // pixels of the target, y down
  Color4B color;  // multiplies the texture (straight alpha)
  Vec2 uv;        // 0..1
};

enum class BlendMode : std::uint8_t {
  Alpha,     // src*a + dst*(1-a), the default
  Additive,  // src*a + dst
  Opaque,    // no blending
};

struct RenderStats {
  int drawCalls = 0;
  int textureRuns = 0;  // runs of consecutive commands that share texture and blending
  int quads = 0;
  int triangleLists = 0;
  bool reusedQueue = false;  // nothing changed but a redraw was asked for: last frame's queue again
  bool presented = false;    // drawn and presented; false: nothing changed, the picture shown stands
};

// What the queue submits to: the window's or the headless renderer, or a test double.
class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
  // Starts drawing into target (null: the screen or offscreen frame) and clears it.
  virtual void beginTarget(Texture* target, Color4B clear) = 0;
  // One draw call. indices may be empty (the vertices are then taken three by three).
  virtual void drawTriangles(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                             BlendMode blend) = 0;
  // A texture that can be drawn into, of the device's pixel size; null if the device has none.
  virtual std::shared_ptr<Texture> createTarget() = 0;
  // Finishes the frame (present on a window).
  virtual void present() = 0;
};

class RenderQueue {
 public:
  // The view: world points to target pixels. Set by the director before each visit.
  void setWorldToPixels(const AffineTransform& t) { worldToPixels_ = t; }
  const AffineTransform& worldToPixels() const { return worldToPixels_; }

  // A textured quad, corners in pixels in the order bottom-left, bottom-right, top-right,
  // top-left. A null texture draws an untextured (coloured) quad.
  void addQuad(float globalOrder, const Texture* texture, BlendMode blend, const Vertex (&corners)[4]);
  // A plain triangle list (three vertices per triangle) given in world points; it is mapped to
  // pixels by the view alone, whatever node queues it.
  void addTriangles(float globalOrder, std::span<const Vertex> worldVertices, BlendMode blend = BlendMode::Alpha);

  void clear();
  bool empty() const { return commands_.empty(); }
  bool hasTriangleLists() const { return triangleLists_ > 0; }
  // Sorts and submits; the queue stays intact so it can be submitted again.
  RenderStats submit(RenderDevice& device);

 private:
  struct Command {
    float globalOrder;
    const Texture* texture;
    BlendMode blend;
    bool quad;
    std::uint32_t firstVertex, vertexCount;
  };
  AffineTransform worldToPixels_;
  std::vector<Command> commands_;
  std::vector<Vertex> vertices_;
  std::vector<Vertex> scratch_;
  std::vector<int> quadIndices_;
  std::vector<std::uint32_t> order_;
  bool needsSort_ = false;
  int triangleLists_ = 0;
};

}  // namespace eng
