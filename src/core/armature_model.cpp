/*
 * Builds figures from registered animation data and drives them through the node's scheduler,
 * either once for a set time or in a repeating wait-and-play cycle. The cycle's state is in the
 * cycle fields: schedualPlay sets them, slPlay advances them and clickClear moves the counter.
 */
#include "core/armature_model.h"

#include "engine/log.h"

namespace {

// The counter adds 0.1 per tick; a little slack so that twenty ticks reach 2.0.
constexpr float kTick = 0.1f;
constexpr float kSlack = 1e-4f;

}  // namespace

// The range check must come before kArmatKinds is indexed.
std::unique_ptr<ArmatureModel> ArmatureModel::create(ArmatType kind) {
  GameData::sharedGameData()->initArmat(kind);
  if (kind < 0 || kind >= kArmatKindCount) {
    eng::logWarn("ArmatureModel: no armature kind %d", static_cast<int>(kind));
    return nullptr;
  }
  auto model = std::make_unique<ArmatureModel>();
  model->kind = kind;
  if (!model->init(kArmatKinds[kind].name)) return nullptr;
  return model;
}

std::unique_ptr<ArmatureModel> ArmatureModel::create(const char* name) {
  GameData::sharedGameData()->initArmat(name);
  auto model = std::make_unique<ArmatureModel>();
  if (!model->init(name)) return nullptr;
  return model;
}

void ArmatureModel::stopAndPlay(const char* movement) {
  stop();
  play(movement);
}

void ArmatureModel::PlayOnce(const char* movement, float seconds) {
  stopAndPlay(movement);
  // Bound to this node: it never runs once the figure is gone.
  scheduleOnce([this](float dt) { PlayOnceOver(dt); }, seconds, "PlayOnceOver");
}

void ArmatureModel::PlayOnceOver(float) {
  playByIndex(0);
  stop();
}

void ArmatureModel::schedualPlay(const char* movement, float wait, float end) {
  stop();
  cycleMovement = movement;
  cycleWait = wait;
  cycleEnd = end;
  cycleElapsed = 0;
  cyclePlaying = false;
  schedule([this](float dt) { slPlay(dt); }, kTick, "slPlay");
}

void ArmatureModel::slPlay(float) {
  // Whatever time really passed, one tick counts 0.1 s.
  cycleElapsed += kTick;
  // With wait 2 and end 5, tick 20 starts the movement and tick 50 stops it and zeroes the
  // counter. The stop is tested first, so a wait of 0 restarts in the same tick.
  if (cyclePlaying && cycleElapsed >= cycleEnd - kSlack) {
    cyclePlaying = false;
    stop();
    cycleElapsed = 0;
  }
  if (!cyclePlaying && cycleElapsed >= cycleWait - kSlack) {
    play(cycleMovement);
    cyclePlaying = true;
  }
}

// Leaves the movement now showing alone; slPlay replaces it on its next tick.
void ArmatureModel::clickClear() {
  cyclePlaying = false;
  cycleElapsed = cycleWait;
}
