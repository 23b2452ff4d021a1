// A developer screen with all eight figures side by side, each playing one of its movements, for
// looking at them (`--start FigureGallery`). Not part of the game's road.
#pragma once
#include <memory>

#include "core/game_data.h"
#include "engine/layer.h"

class FigureGallery : public eng::Layer {
 public:
  static constexpr const char* kClassName = "FigureGallery";  // it has no frame
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<FigureGallery> create();

  // The figures in their cells, left to right, top row first; each cell is a quarter of the
  // visible width and half of its height.
  struct Cell {
    ArmatType kind;
    const char* movement;
    float scale;
    eng::Vec2 at;  // where the figure stands, as a part of its cell (0..1)
  };
  static const Cell kCells[8];
};
