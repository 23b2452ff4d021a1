// UIPrivcy: the privacy button ("gmore/pr%i.png", at the bottom-right corner) and, when the host
// wants it (IsShowCommAgent, asked on every build), the user-agreement button above it. Each
// asks the host to show its text; the texts belong to the host.
//
// The privacy picture is centred on the screen's right edge: it is twice as wide as its badge,
// with the badge in its left half, so the whole badge shows and takes the tap.
#pragma once
#include <memory>

#include "engine/layer.h"
#include "engine/widget.h"

class UIPrivcy : public eng::Layer {
 public:
  static constexpr int kPrivacyTag = 104;
  static constexpr int kAgreementTag = 105;
  static constexpr int kLayerZ = 100;
  static constexpr int kButtonZ = 110;

  // Lays a new UIPrivcy for picture number n over scene at z-order 100.
  static void PopPriv(eng::Node& scene, int n);
  static std::unique_ptr<UIPrivcy> create(int n);
  static void showPrivcyDlg(int n);

  // On Ended: 104 asks for the privacy text, 105 for the user agreement.
  void BtnClickCallBack(eng::Widget* sender, eng::TouchEventType type);

 private:
  void init(int n);
};
