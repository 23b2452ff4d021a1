/*
 * Ties one node to one finger by the touch's id: a claim stores it, following, lifting and
 * cancelling act only for that id, and the last two set it back to -1 so that the next claim can
 * succeed. The object is moved only by follow, stepBack and the slide that sendHome starts, which
 * works with or without a carry.
 */
#include "app/carry.h"

#include <utility>
#include <vector>

#include "engine/action.h"
#include "engine/log.h"

Carry::Carry(eng::Node* object, Options options) : object_(object), options_(options) {
  ENG_ASSERT(object != nullptr, "a Carry needs an object");
  home_ = before_ = object->position();
}

eng::Vec2 Carry::pointOf(const eng::Touch& touch) const {
  ENG_ASSERT(object_ != nullptr && object_->parent() != nullptr, "a Carry's object must stand in the scene");
  return object_->parent()->convertToNodeSpace(touch.location());
}

// An ancestor's flag counts as well, so nothing can be picked up on a hidden parent.
static bool visibleInTree(const eng::Node* node) {
  for (; node != nullptr; node = node->parent()) {
    if (!node->isVisible()) return false;
  }
  return true;
}

bool Carry::claim(const eng::Touch& touch) {
  if (object_ == nullptr || carrying() || !visibleInTree(object_)) return false;
  if (!object_->boundingBox().contains(pointOf(touch))) return false;
  touchId_ = touch.id();
  if (options_.claimStopsActions) object_->stopAllActions();
  // A stepBack before the first follow then leaves the object where it was taken, not at an older
  // drag's point.
  before_ = object_->position();
  return true;
}

bool Carry::follow(const eng::Touch& touch) {
  if (!carries(touch)) return false;
  before_ = object_->position();
  object_->setPosition(pointOf(touch));
  return true;
}

void Carry::stepBack() {
  if (object_ != nullptr) object_->setPosition(before_);
}

bool Carry::lift(const eng::Touch& touch) {
  if (!carries(touch)) return false;
  touchId_ = -1;
  return true;
}

bool Carry::cancel(const eng::Touch& touch) {
  if (!carries(touch)) return false;
  touchId_ = -1;
  if (options_.onCancel == Cancel::GoHome) sendHome();
  return true;
}

void Carry::sendHome(std::function<void()> then) { sendHome(options_.homeSeconds, std::move(then)); }

void Carry::sendHome(float seconds, std::function<void()> then) {
  if (object_ == nullptr) return;
  // Otherwise an earlier slide could go on setting the position against the new one.
  object_->stopAllActions();
  std::vector<eng::ActionPtr> steps;
  if (options_.upright) {
    steps.push_back(eng::spawn(eng::moveTo(seconds, home_), eng::rotateTo(seconds, 0)));
  } else {
    steps.push_back(eng::moveTo(seconds, home_));
  }
  if (then) steps.push_back(eng::call(std::move(then)));
  object_->runAction(eng::sequence(std::move(steps)));
}
