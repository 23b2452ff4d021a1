/*
 * Puts a button over a scene once the local date has reached the host's opening day, and routes
 * its tap by mode. PopDating fills the process-wide statics before create, because init takes no
 * arguments and reads them. The mode is read again at tap time, so a later PopDating also changes
 * what an earlier button does.
 */
#include "promo/more_games_button.h"

#include <cstdlib>
#include <ctime>

#include "app/scene_frame.h"
#include "app/screen_registry.h"
#include "core/host_bridge.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/log.h"
#include "promo/promo_panel.h"

int UIDtBtn::dtType = 0;
int UIDtBtn::showTime = -1;
int UIDtBtn::pkgType = -1;
// Compares later than every date before 2080, so a create() with no PopDating before it is not
// held back by such an opening day.
int UIDtBtn::today = 20800000;

void UIDtBtn::resetProcessState() {
  dtType = 0;
  showTime = -1;
  pkgType = -1;
  today = 20800000;
}

int UIDtBtn::localDate() {
  std::time_t seconds = static_cast<std::time_t>(eng::clock::currentTimeSeconds());
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[100];
  // Year, month and day become one number that sorts by date: 7 March 2025 gives "20250307" and
  // then 20250307, so a plain < compares days.
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return std::atoi(text);
}

void UIDtBtn::getShowTime() {
  if (showTime < 0) showTime = HostBridge::getOpenday();  // missing: logged, 0
}

void UIDtBtn::getPkgType() {
  if (pkgType < 0) pkgType = HostBridge::getPkgType();  // missing: logged, 0
}

void UIDtBtn::disableExitDialog(int n) { HostBridge::disableExitDialog(n); }

void UIDtBtn::PopDating(eng::Node& scene, int mode) {
  dtType = mode;
  getShowTime();
  getPkgType();
  today = localDate();
  // The opening day itself counts: showTime 20250307 passes when today is 20250307. The mode
  // stored above stays changed even when nothing is laid.
  if (today < showTime) return;
  layOver(scene, create(), kLayerZ, "UIDtBtn", std::to_string(mode));
}

std::unique_ptr<UIDtBtn> UIDtBtn::create() { return makeLayer(&UIDtBtn::init); }

void UIDtBtn::init() {
  if (today < showTime) return;  // an empty layer
  const char* picture = "gmore/dt/button5.vexth";
  // Mode 1 takes precedence over the package type. In mode 0 a type other than 1 or 2, the unasked
  // -1 included, keeps the default picture.
  if (dtType == 1) {
    picture = "gmore/dt/morexuexi.png";
  } else if (pkgType == 2) {
    picture = "gmore/dt/more_pine.vexth";
  } else if (pkgType == 1) {
    picture = "gmore/dt/more.vexth";
  }
  auto button = eng::Button::create(picture, picture);
  button->setTag(kButtonTag);
  button->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType type) { BtnClickCallBack(sender, type); });
  const eng::Size visible = eng::director().visibleSize();
  if (dtType == 1) {
    button->setPosition(visible.width - 70, visible.height - 70);
  } else {
    button->setPosition(visible.width - 60, visible.height * 0.5f);
  }
  button_ = addChild(std::move(button), kButtonZ, kButtonTag);
  if (dtType != 1) {
    // One full swing to both sides takes 2 x 1.4 = 2.8 s and repeats; the mode 1 badge stays
    // still.
    button_->runAction(eng::repeatForever(eng::sequence(eng::rotateTo(kWobbleSeconds, kWobbleDegrees),
                                                        eng::rotateTo(kWobbleSeconds, -kWobbleDegrees))));
  }
}

void UIDtBtn::BtnClickCallBack(eng::Widget* sender, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended || sender->tag() != kButtonTag) return;
  disableExitDialog(1);
  if (dtType == 1) {
    // The panel goes over the scene running at the tap, which need not be the one the button was
    // laid on. With no running scene nothing opens.
    if (eng::Scene* running = eng::director().runningScene()) UIDating::PopDating(*running, 0);
    return;
  }
  // A stop, not a pause, and the sound manager's switches stay as they are.
  eng::audio().stopMusic();
  HostBridge::showApp("QNB_APP");
}
