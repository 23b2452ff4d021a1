// A benchmark's run of a timed input script, as the game binary plays one headless.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/script_player.h"
#include "engine/clock.h"
#include "engine/director.h"

// A fresh run: the director reset, the clock at the benchmarks' start, the script played each
// frame (it asks for no screenshots). Keep the player until the run's last frame.
inline std::unique_ptr<ScriptPlayer> startScriptRun(const std::vector<ScriptStep>& steps) {
  eng::director().reset();
  eng::clock::setStartSeconds(1797940800);
  auto script = std::make_unique<ScriptPlayer>(steps, [](const std::string&) { return false; });
  eng::director().addFrameHook([player = script.get()] { player->update(); });
  return script;
}
