// The memory a whole visit needs: the robot child plays one visit from the home screen on (the
// order counter, picking, the station and its mini-games, the wok or the pot, the meal) at
// 960 x 540 with the built assets, the sounds decoded as in the game (SDL's silent device), and
// the frames drawn (every fourth, so that every picture shown is uploaded as in a window).
// BENCH visit_peak_rss_mib: the process's peak resident memory over the visit, in MiB (<= 80).
// Each screen's own peak follows on stderr (the highest resident memory while it ran), so that
// a figure over the target says where the memory is.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <typeinfo>

#include "app/robot_child.h"
#include "app/screen_registry.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "app/resident_memory.h"
#include "bench_setup.h"
#include "front/ui_custom_eat.h"

namespace {

double peakResidentMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// What the scene shows: its topmost screen layer's class, or the scene's own.
std::string screenName(const eng::Scene& scene) {
  const eng::Node* top = &scene;
  for (const eng::Node* child : scene.children())
    if (top == &scene || child->localZOrder() >= top->localZOrder()) top = child;
  const eng::Node& shown = *top;
  std::string name = typeid(shown).name();
  while (!name.empty() && name[0] >= '0' && name[0] <= '9') name.erase(0, 1);  // the mangled length
  return name;
}

}  // namespace

int main() {
  constexpr unsigned kSeed = 1797940800;  // the soak's first visit
  constexpr double kMostSeconds = 600;    // of game time: a visit takes one to two minutes
  if (!useBuiltAssets("bench_visit_memory", "tinkerkitchen")) return 1;
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  eng::setAudio(eng::makeMixerAudio());
  eng::setLogLevel(eng::LogLevel::Error);
  eng::clock::setStartSeconds(kSeed);
  eng::clock::reset();
  {
    eng::Headless headless({.width = 960, .height = 540, .rendering = true});
    eng::Director& director = eng::director();
    RobotChild robot(RobotChild::Options{.seed = kSeed});
    director.addFrameHook([&robot] { robot.update(); });
    openScreen("HomeLayer", 0, {});

    std::map<std::string, double> screens;  // each screen's peak, in the order of the visit
    std::vector<std::string> order;
    bool eating = false, eaten = false;
    for (long frame = 0; !eaten && eng::clock::now() < kMostSeconds; ++frame) {
      director.setRenderingEnabled(frame % 4 == 0);
      headless.step();
      const eng::Scene* scene = director.runningScene();
      if (scene == nullptr) continue;
      const std::string name = screenName(*scene);
      if (screens.count(name) == 0) order.push_back(name);
      double& peak = screens[name];
      peak = std::max(peak, static_cast<double>(residentKiB()) / 1024.0);
      const bool meal = name == "UICustomEat";
      if (eating && !meal) eaten = true;
      eating = meal;
    }
    for (const std::string& name : order) std::fprintf(stderr, "visit: %-16s %6.1f MiB\n", name.c_str(), screens[name]);
    std::fprintf(stderr, "visit: %.0f s of game time, decoded sounds %.1f MiB at the end\n", eng::clock::now(),
                 static_cast<double>(eng::audio().decodedEffectBytes()) / (1024.0 * 1024.0));
    if (!eaten) {
      std::fprintf(stderr, "bench_visit_memory: the robot did not finish a meal in %.0f s\n", kMostSeconds);
      return 1;
    }
    director.reset();
    eng::TextureCache::shared().clear();
  }
  std::printf("BENCH visit_peak_rss_mib %.1f target <=80\n", peakResidentMiB());
  eng::setAudio(nullptr);
  return 0;
}
