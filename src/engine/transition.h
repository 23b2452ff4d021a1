// Scene transitions, described by value: Director::replaceScene(scene, tileFade(0.8f)).
// A zero Transition replaces the scene at once. During a transition both scenes draw; the old one is
// frozen (released when the change was asked for: its timers and actions stopped), the new one runs;
// no input reaches either, and at its end the old scene is destroyed with everything it held.
#pragma once

namespace eng {

enum class TransitionKind {
  None,
  FadeTiles,  // the old scene's tiles fade out from the top right toward the bottom left
  PageTurn,   // the old page turns away (forward) or the new one turns in over it (backward)
  Wipe,       // the new scene is uncovered from left to right behind a moving edge
};

struct Transition {
  TransitionKind kind = TransitionKind::None;
  float duration = 0;  // seconds
  bool backward = false;
};

inline Transition tileFade(float duration) { return {TransitionKind::FadeTiles, duration, false}; }
inline Transition pageTurn(float duration, bool backward) { return {TransitionKind::PageTurn, duration, backward}; }
inline Transition horizontalWipe(float duration) { return {TransitionKind::Wipe, duration, false}; }

}  // namespace eng
