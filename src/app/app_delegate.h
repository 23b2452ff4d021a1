// The application object: one per process, made by the app-init entry. It answers the surface
// request, configures the view and runs the first screen when launching has finished, and stops
// and starts the frame loop when the app goes to the background and comes back (sound is the
// host's business, through its sound switch).
#pragma once
#include <memory>
#include <string>

#include "engine/layer.h"

struct SurfaceAttributes {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
  int depthBits = 24, stencilBits = 8;
  int multisamplingCount = 0;
};

class AppDelegate {
 public:
  static constexpr const char* kViewTitle = "Gullwing";

  // The one object (null before the app-init entry).
  static AppDelegate* instance();

  SurfaceAttributes initGLContextAttrs() const { return {}; }
  // Configures the view and runs the first screen as the first scene. Always true.
  bool applicationDidFinishLaunching();
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();

  // The two halves of launching, for backends that take the first scene from a factory.
  void configureView();
  std::unique_ptr<eng::Scene> createFirstScene();

  // The first screen: the home screen unless set (the --start option).
  void setFirstScreen(std::string className, int level);

 private:
  std::string firstScreen_;
  int firstLevel_ = 0;
};

// The app-init entry of the host's native-library glue: logs, makes the application object
// and keeps it (an older one is destroyed after the new one is stored).
void appInit(void* env);
// Destroys the application object (end of the process; tests).
void appShutdown();
