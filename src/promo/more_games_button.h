// UIDtBtn: the more-games button of the home screen. It shows from the host's opening day on
// (getOpenday, yyyymmdd; 0 every day), its picture follows the host's package type, and a tap
// leaves the game for the host's more-games page ("QNB_APP"). Mode 1 puts a smaller badge in
// the top-right corner whose tap opens the cross-promotion panel instead.
//
// The host is asked for the opening day and the package type once per process, again only
// after a negative answer; today's date comes from the engine clock on every PopDating.
#pragma once
#include <memory>

#include "engine/layer.h"
#include "engine/widget.h"

class UIDtBtn : public eng::Layer {
 public:
  static constexpr int kButtonTag = 104;
  static constexpr int kLayerZ = 100;
  static constexpr int kButtonZ = 110;
  static constexpr float kWobbleDegrees = 30.0f;
  static constexpr float kWobbleSeconds = 1.4f;

  // Process-wide, shared by every UIDtBtn (and pkgType by the privacy buttons).
  static int dtType;    // the mode of the last PopDating: 0 host page, 1 panel
  static int showTime;  // getOpenday's answer; negative: not asked yet
  static int pkgType;   // getPkgType's answer; negative: not asked yet
  static int today;     // the engine clock's local date as yyyymmdd, set by PopDating

  // Decides whether the button shows and, if so, lays a new UIDtBtn over scene at z-order 100.
  static void PopDating(eng::Node& scene, int mode = 0);
  static std::unique_ptr<UIDtBtn> create();
  // Fill showTime / pkgType from the host while they are negative.
  static void getShowTime();
  static void getPkgType();
  static void disableExitDialog(int n);
  // The engine clock's current time as the local date yyyymmdd.
  static int localDate();
  // Back to the values of a new process (the host not asked yet).
  static void resetProcessState();

  // The button's touch handler: on Ended, disableExitDialog(1), then the panel (mode 1) or the
  // music stopped and the host's more-games page (mode 0).
  void BtnClickCallBack(eng::Widget* sender, eng::TouchEventType type);

  eng::Button* button() const { return button_; }

 private:
  void init();
  eng::Button* button_ = nullptr;
};
