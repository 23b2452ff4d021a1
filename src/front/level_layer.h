// LevelLayer: the restaurant's front room, where every visit begins. The tinker greets the child;
// a random animal customer walks along the street to the glass door, the door slides open, the
// customer walks in growing as it comes closer, sits at the counter and orders a dish (shown in a
// speech bubble and named by a voice); the tinker answers and the game goes to the kitchen with
// the dish's number. It all runs by itself on one action sequence on the customer and the layer's
// timers; the child only has the home and music buttons.
//
// Times from the start of the screen: at the door 1.8 s, the door open 2.3 s, at the counter
// 4.5 s, the order 6.8 s, the dish shown 8.6 s, "to the kitchen" 11.1 s, gone 13.93 s.
//
// Layout "tinkerkitchen/tinker _order.json", tags under the root: door leaves 1 and 2, seat 3,
// counter front 4, room piece 713, and the hidden place holders 674 (the tinker) and 727 (the
// customer's start outside).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/scene_frame.h"
#include "core/armature_model.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine/widget.h"

class LevelLayer : public ScreenLayer {
 public:
  static constexpr FrameSpec kFrame{.className = "LevelLayer", .layoutFile = "tinkerkitchen/tinker _order.json",
                                    .home = HomeAction::AdThenHomePageTurn, .playsMusic = false,
                                    .adAt = BuildAd::BeforeFrame, .adCode = 1002};
  static constexpr int kCustomerCount = 5;
  // The dish picture fills the bubble's round body, so that the dish reads at a glance.
  static constexpr float kDishInBubbleScale = 1.4f;

  // One row of the customer table.
  struct Customer {
    ArmatType kind;
    int talkCount;  // the customer orders with one of talk1 .. talk<talkCount>
  };
  static const Customer kCustomers[kCustomerCount];
  // The customer's figure playing "walk", also set in *figure; without its figure data an empty
  // stand-in node (and *figure null), so that a visit still runs, unseen.
  static std::unique_ptr<eng::Node> createGuest(int customer, ArmatureModel** figure);

  // The figures' sheets (the tinker and every customer), read ahead with the layout's pictures.
  static std::vector<std::string> readAheadPictures();

  // A new scene holding a new order counter.
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<LevelLayer> create();

  // The steps of the visit, run by the customer's sequence and the layer's timers.
  void openDoor();
  void comeIn();
  void closeDoor();
  void sitDowm();
  void sayEat();
  void sayEatII(float unused);
  void sayGo();
  void goIdle(float unused);
  void goChufang(float unused);

  // Only the frame's buttons: music, and home (ad 1, the home screen, backward page turn).
  void menuCloseCallback(eng::Widget* sender, eng::TouchEventType type);
  void btnCallback(eng::Widget* sender, eng::TouchEventType type) override { menuCloseCallback(sender, type); }
  // The door leaves' touch handler: logs the tap and does nothing else.
  void imgClickCallback(eng::Widget* sender, eng::TouchEventType type);

  // State (zero when the layer is created).
  int dish = 0;      // the ordered dish 0..7; 0 until the order is chosen
  int customer = 0;  // 0..4, this visit's row of the customer table
  eng::Widget* doorLeft = nullptr;
  eng::Widget* doorRight = nullptr;
  eng::Vec2 doorLeftHome;
  eng::Vec2 doorRightHome;
  eng::Widget* seat = nullptr;
  eng::Widget* counterFront = nullptr;
  ArmatureModel* tinker = nullptr;  // null when the figure data is missing
  ArmatureModel* guest = nullptr;   // likewise
  eng::Node* guestNode = nullptr;   // the customer as a node: the figure, or an empty stand-in
  eng::Sprite* talkBox = nullptr;
  eng::Sprite* dishPicture = nullptr;

 private:
  void init();
  // The tinker says something: one of talk1..talk3, and the voice "<format>" with 0 or 1;
  // 2 s later it walks again.
  void tinkerSays(const char* voiceFormat);
};
