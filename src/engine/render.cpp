/*
 * Collects a frame's quads and triangle lists as commands that point into one shared vertex array,
 * then turns them into device draw calls. Positions are in pixels by the time they are stored:
 * quads arrive that way and triangle lists are mapped on entry, so the view must be set before
 * anything is queued. Submitting sorts indices rather than the commands, and clear() must come
 * before the next frame's commands or they pile up on the old ones.
 */
#include "engine/render.h"

#include <algorithm>
#include <numeric>

namespace eng {

void RenderQueue::addQuad(float globalOrder, const Texture* texture, BlendMode blend, const Vertex (&corners)[4]) {
  // Comparing with the first command is enough: while all of them equal it, queueing order is
  // already draw order. Orders 0, 0, 1 set the flag; 1, 1, 1 leave it unset and save the sort.
  if (!commands_.empty() && globalOrder != commands_.front().globalOrder) needsSort_ = true;
  commands_.push_back({globalOrder, texture, blend, true, static_cast<std::uint32_t>(vertices_.size()), 4});
  vertices_.insert(vertices_.end(), corners, corners + 4);
}

void RenderQueue::addTriangles(float globalOrder, std::span<const Vertex> worldVertices, BlendMode blend) {
  // An incomplete last triangle is dropped: 8 vertices give 6, and fewer than 3 queue nothing.
  const std::size_t n = worldVertices.size() - worldVertices.size() % 3;
  if (n == 0) return;
  if (!commands_.empty() && globalOrder != commands_.front().globalOrder) needsSort_ = true;
  commands_.push_back({globalOrder, nullptr, blend, false, static_cast<std::uint32_t>(vertices_.size()),
                       static_cast<std::uint32_t>(n)});
  for (std::size_t i = 0; i < n; ++i) {
    Vertex v = worldVertices[i];
    v.position = worldToPixels_.apply(v.position);
    vertices_.push_back(v);
  }
  ++triangleLists_;
}

void RenderQueue::clear() {
  commands_.clear();
  vertices_.clear();
  needsSort_ = false;
  triangleLists_ = 0;
}

RenderStats RenderQueue::submit(RenderDevice& device) {
  RenderStats stats;
  const std::size_t n = commands_.size();
  order_.resize(n);
  std::iota(order_.begin(), order_.end(), 0u);
  if (needsSort_) {
    // Global draw order first; queueing (scene-graph) order among equals.
    std::stable_sort(order_.begin(), order_.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return commands_[a].globalOrder < commands_[b].globalOrder; });
  }
  std::size_t i = 0;
  while (i < n) {
    const Command& first = commands_[order_[i]];
    ++stats.textureRuns;
    if (!first.quad) {
      ++stats.triangleLists;
      device.drawTriangles(nullptr, {vertices_.data() + first.firstVertex, first.vertexCount}, {}, first.blend);
      ++stats.drawCalls;
      ++i;
      continue;
    }
    // A run of quads with the same texture and blending.
    std::size_t j = i + 1;
    // Stays true while each quad's vertices directly follow the previous one's in vertices_.
    // Sorting, or a command queued in between, can break that.
    bool contiguous = true;
    while (j < n) {
      const Command& c = commands_[order_[j]];
      if (!c.quad || c.texture != first.texture || c.blend != first.blend) break;
      contiguous = contiguous && c.firstVertex == commands_[order_[j - 1]].firstVertex + 4;
      ++j;
    }
    const std::size_t quads = j - i;
    // The indices count from the start of the run, so one table serves every run and only ever
    // grows. Quad 1 gets 4 5 6 4 6 7.
    if (quadIndices_.size() < quads * 6) {
      const std::size_t have = quadIndices_.size() / 6;
      for (std::size_t q = have; q < quads; ++q) {
        const int b = static_cast<int>(q * 4);
        // (0 1 2) (0 2 3): SDL's software renderer turns the other order (0 1 2) (2 3 0) into a
        // rectangle copy that ignores a quarter-turned texture.
        for (int k : {0, 1, 2, 0, 2, 3}) quadIndices_.push_back(b + k);
      }
    }
    std::span<const Vertex> verts;
    if (contiguous) {
      verts = {vertices_.data() + first.firstVertex, quads * 4};
    } else {
      // Scattered quads are gathered in draw order, since the shared index table expects them back
      // to back. The next scattered run overwrites this buffer.
      scratch_.clear();
      for (std::size_t k = i; k < j; ++k) {
        const Command& c = commands_[order_[k]];
        scratch_.insert(scratch_.end(), vertices_.begin() + c.firstVertex, vertices_.begin() + c.firstVertex + 4);
      }
      verts = scratch_;
    }
    device.drawTriangles(first.texture, verts, {quadIndices_.data(), quads * 6}, first.blend);
    ++stats.drawCalls;
    stats.quads += static_cast<int>(quads);
    i = j;
  }
  return stats;
}

}  // namespace eng
