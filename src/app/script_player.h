// Plays a timed input script on the engine clock: taps, drags (a stream of moves over their
// time, one per frame), keys, screenshots and waits for the network, through the engine's dispatcher as real input
// arrives. There is one finger: a tap or drag due during a drag comes after the drag's end.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"

class ScriptPlayer {
 public:
  using ShotFunction = std::function<bool(const std::string& file)>;
  ScriptPlayer(std::vector<ScriptStep> steps, ShotFunction shot);

  // Runs every step due at the engine clock's time, and the moves of a drag under way.
  // Call once per frame (the game installs it as a director frame hook).
  void update();
  bool finished() const { return next_ >= steps_.size() && !dragging_; }
  // When the last step ends (a drag's end included).
  double endTime() const;

 private:
  std::vector<ScriptStep> steps_;
  ShotFunction shot_;
  std::size_t next_ = 0;
  bool dragging_ = false;
  ScriptStep drag_;
};
