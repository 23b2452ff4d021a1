#include "app/robot_child.h"

#include <algorithm>
#include <cmath>

#include "app/scene_frame.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "front/home_layer.h"

namespace {
constexpr int kFinger = 0;
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

eng::Vec2 worldCentre(const eng::Node& node) {
  const eng::Size size = node.contentSize();
  return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

RobotChild::RobotChild(Options options) : options_(options), random_(options.seed) {}

ScreenLayer* RobotChild::activeScreen() {
  eng::Scene* scene = eng::director().runningScene();
  if (scene == nullptr) return nullptr;
  ScreenLayer* top = nullptr;
  int topZ = 0;
  for (eng::Node* child : scene->children()) {
    auto* screen = dynamic_cast<ScreenLayer*>(child);
    if (screen == nullptr) continue;
    if (top == nullptr || child->localZOrder() >= topZ) top = screen, topZ = child->localZOrder();
  }
  return top;
}

void RobotChild::update() {
  eng::Director& director = eng::director();
  if (moving_) {
    play();
    return;
  }
  if (director.hasPendingScene() || director.isInTransition()) return;
  const double now = eng::clock::now();
  if (now < readyAt_) return;
  ScreenLayer* screen = activeScreen();
  if (screen == nullptr) return;
  ChildMove move = screen->childMove();
  if (move.waits()) {
    // A screen that asks for nothing for a long while (a broken layout, nothing to touch): the
    // child goes home, as the home button is always there.
    if (waitingOn_ != screen) waitingOn_ = screen, waitingSince_ = now;
    // (The home screen's button there is the exit: never.)
    if (now - waitingSince_ < options_.stuckSeconds || screen->homeButton == nullptr ||
        dynamic_cast<HomeLayer*>(screen) != nullptr) {
      return;
    }
    ++counts_.homeTaps;
    waitingOn_ = nullptr;
    start(ChildMove::tap(worldCentre(*screen->homeButton)));
    return;
  }
  waitingOn_ = nullptr;

  std::uniform_real_distribution<float> chance(0, 1);
  const bool home = dynamic_cast<HomeLayer*>(screen) != nullptr;
  if (!home && chance(random_) < options_.backChance) {
    // Back from a screen with a child's move to make: the frame's back key, as the phone has it.
    ++counts_.backPresses;
    director.dispatcher().keyPressed(eng::keys::Back);
    director.dispatcher().keyReleased(eng::keys::Back);
    readyAt_ = now + 1.0;
    return;
  }
  if (const ChildMove wrong = screen->childMistake(); !wrong.waits() && chance(random_) < options_.mistakeChance) {
    ++counts_.mistakes;
    move = wrong;
  } else if (!home && chance(random_) < options_.besideChance) {
    // Beside the target: 90 to 150 points off in a random direction.
    ++counts_.besides;
    const float angle = chance(random_) * kTwoPi, off = 90 + 60 * chance(random_);
    const eng::Vec2 shift{off * std::cos(angle), off * std::sin(angle)};
    move.at = move.at + shift;
    move.to = move.to + shift;
  }
  ++counts_.moves;
  start(move);
}

void RobotChild::start(const ChildMove& move) {
  move_ = move;
  moving_ = true;
  started_ = eng::clock::now();
  last_ = move.at;
  eng::director().dispatcher().touchBegan(kFinger, move.at);
}

void RobotChild::play() {
  const double now = eng::clock::now();
  const float length = std::max(move_.seconds, 0.05f);
  const float s = std::min(1.0f, static_cast<float>((now - started_) / length));
  eng::Vec2 at = move_.at;
  switch (move_.kind) {
    case ChildMove::Kind::Drag: at = move_.at + (move_.to - move_.at) * s; break;
    case ChildMove::Kind::Stir: {
      // To the circle's left in the first tenth, then round and round, about a turn a second.
      const eng::Vec2 start = move_.to + eng::Vec2{-move_.radius, 0};
      if (s < 0.1f) {
        at = move_.at + (start - move_.at) * (s / 0.1f);
      } else {
        const float turn = kTwoPi * length * (s - 0.1f);
        at = move_.to + eng::Vec2{-move_.radius * std::cos(turn), move_.radius * std::sin(turn)};
      }
      break;
    }
    default: break;
  }
  eng::EventDispatcher& input = eng::director().dispatcher();
  if (s < 1.0f) {
    if (move_.kind != ChildMove::Kind::Tap && (at.x != last_.x || at.y != last_.y)) input.touchMoved(kFinger, at);
    last_ = at;
    return;
  }
  if (move_.kind == ChildMove::Kind::Drag) input.touchMoved(kFinger, move_.to), at = move_.to;
  input.touchEnded(kFinger, move_.kind == ChildMove::Kind::Stir ? last_ : at);
  moving_ = false;
  // A child's pause before the next move: 0.4 to 1.2 s.
  std::uniform_real_distribution<double> pause(0.4, 1.2);
  readyAt_ = now + pause(random_);
}
