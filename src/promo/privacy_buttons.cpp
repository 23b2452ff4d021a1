/*
 * Lays one or two buttons over a scene: the privacy button first, then the agreement button if the
 * host answers 1. Both share one handler, which tells them apart by tag and passes the tap on to
 * the host.
 */
#include "promo/privacy_buttons.h"

#include <cstdio>
#include <string>

#include "app/scene_frame.h"
#include "app/screen_registry.h"
#include "core/host_bridge.h"
#include "engine/director.h"
#include "promo/more_games_button.h"

void UIPrivcy::PopPriv(eng::Node& scene, int n) { layOver(scene, create(n), kLayerZ, "UIPrivcy", std::to_string(n)); }

std::unique_ptr<UIPrivcy> UIPrivcy::create(int n) { return makeLayer(&UIPrivcy::init, n); }

void UIPrivcy::showPrivcyDlg(int n) { HostBridge::showPrivcyDlg(n); }

void UIPrivcy::init(int n) {
  const eng::Size visible = eng::director().visibleSize();
  auto handler = [this](eng::Widget* sender, eng::TouchEventType type) { BtnClickCallBack(sender, type); };

  char picture[32];
  // n picks the picture, so 1 gives "gmore/pr1.png". The longest int has 11 characters, which
  // makes 8 + 11 + 4 and the terminator, 24 in all, within the 32 of the buffer.
  std::snprintf(picture, sizeof picture, "gmore/pr%i.png", n);
  auto privacy = eng::Button::create(picture, picture);
  privacy->setTag(kPrivacyTag);
  privacy->addTouchEventListener(handler);
  privacy->setPosition(visible.width, 30);
  addChild(std::move(privacy), kButtonZ, kPrivacyTag);

  if (HostBridge::IsShowCommAgent() != 1) return;  // missing: logged, taken as 1

  // The package type is only read here, not asked for. Until UIDtBtn::getPkgType has filled it, it
  // is -1 and the agent0 picture is used.
  const char* agreementPicture = UIDtBtn::pkgType == 1 ? "gmore/agent1.png" : "gmore/agent0.png";
  auto agreement = eng::Button::create(agreementPicture, agreementPicture);
  agreement->setTag(kAgreementTag);
  agreement->addTouchEventListener(handler);
  agreement->setPosition(visible.width - 60, 100);
  addChild(std::move(agreement), kButtonZ, kAgreementTag);
}

void UIPrivcy::BtnClickCallBack(eng::Widget* sender, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  if (sender->tag() == kPrivacyTag) {
    showPrivcyDlg(1);
  } else if (sender->tag() == kAgreementTag) {
    HostBridge::showCommAgent(0);
  }
}
