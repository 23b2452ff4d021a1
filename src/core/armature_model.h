// ArmatureModel: every moving figure of the game (the tinker, the customers, the smoke, the
// fireworks), made from an armature kind, with a play-once operation and a timed idle cycle.
#pragma once
#include <memory>
#include <string>

#include "core/game_data.h"
#include "engine/armature.h"

class ArmatureModel : public eng::Armature {
 public:
  ArmatureModel() = default;
  ~ArmatureModel() override = default;

  // Registers the kind's files once (GameData::initArmat) and builds the figure named by the
  // kind's row; null when the data has no such armature.
  static std::unique_ptr<ArmatureModel> create(ArmatType kind);
  // The same for an armature given by name (registered on every call).
  static std::unique_ptr<ArmatureModel> create(const char* name);

  // Stops the current movement and plays the named one from its start, with the blend time and
  // looping of the data.
  void stopAndPlay(const char* movement);
  // stopAndPlay(movement), then after `seconds` PlayOnceOver.
  void PlayOnce(const char* movement, float seconds);
  void PlayOnce(float seconds) { PlayOnce("go", seconds); }
  // Holds the first pose of the first movement.
  void PlayOnceOver(float);

  // The idle cycle: waits `wait` seconds, plays the movement until the counter reaches `end`,
  // stops and starts over (counted in 0.1 s ticks by slPlay).
  void schedualPlay(const char* movement, float wait, float end);
  void slPlay(float);
  // Back to waiting with the counter at the wait: the next tick starts the movement.
  void clickClear();

  int kind = -1;
  std::string cycleMovement;
  float cycleWait = 0;
  float cycleEnd = 0;
  bool cyclePlaying = false;
  float cycleElapsed = 0;
};
