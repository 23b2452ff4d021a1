/*
 * Lays out the rows of kCells as a grid of four columns and two rows, scaled to the visible size.
 * createScene wraps the layer that create fills, and create builds each figure through
 * ArmatureModel and starts its movement.
 */
#include "core/figure_gallery.h"

#include "core/armature_model.h"
#include "engine/director.h"

// At about the scales the screens use; the fireworks much smaller, to fit one cell.
const FigureGallery::Cell FigureGallery::kCells[8] = {
    {ArmatTinker, "talk1", 0.5f, {0.5f, 0.07f}}, {ArmatEYu, "walk", 0.6f, {0.5f, 0.07f}},
    {ArmatBear, "talk4", 0.6f, {0.5f, 0.07f}},   {ArmatGiraffa, "eat", 0.55f, {0.5f, 0.07f}},
    {ArmatRabit, "happy", 0.55f, {0.5f, 0.07f}}, {ArmatMonkey, "talk3", 0.6f, {0.5f, 0.07f}},
    {ArmatSmoke, "smoke1", 1.0f, {0.5f, 0.15f}}, {ArmatLihua, "go", 0.22f, {0.5f, 0.5f}},
};

std::unique_ptr<eng::Scene> FigureGallery::createScene() {
  auto scene = eng::Scene::create();
  if (auto layer = create()) scene->addChild(std::move(layer));
  return scene;
}

std::unique_ptr<FigureGallery> FigureGallery::create() {
  auto layer = std::make_unique<FigureGallery>();
  const eng::Size visible = eng::director().visibleSize();
  layer->addChild(eng::LayerColor::create({255, 246, 229, 255}, visible), -1);
  const float w = visible.width / 4, h = visible.height / 2;
  for (int i = 0; i < 8; ++i) {
    const Cell& c = kCells[i];
    auto figure = ArmatureModel::create(c.kind);
    // A figure whose data is missing leaves its cell empty; the others keep their places.
    if (!figure) continue;
    // y grows upwards, so the first four go in the upper row. Index 5 falls in column 1 below: at
    // a visible width of 960, x0 is 240 and the figure stands at 360.
    const float x0 = static_cast<float>(i % 4) * w, y0 = (i < 4 ? h : 0.0f);
    figure->setPosition(x0 + c.at.x * w, y0 + c.at.y * h);
    figure->setScale(c.scale);
    // The layer owns the figure from here and the moved pointer is empty, so the returned one is
    // used.
    ArmatureModel* shown = layer->addChild(std::move(figure));
    shown->stopAndPlay(c.movement);
  }
  return layer;
}
