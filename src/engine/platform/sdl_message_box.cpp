/*
 * Shows a notice or a choice of buttons through SDL's message boxes, which block the caller until
 * they are closed. A box that cannot be shown is logged and reported in the return value, so the
 * caller can carry on without it.
 */
#include <SDL.h>

#include "engine/log.h"
#include "engine/message_box.h"

namespace eng {

bool showMessageBox(const std::string& title, const std::string& text) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) != 0) {
    logWarn("message box \"%s\" not shown: %s", title.c_str(), SDL_GetError());
    return false;
  }
  return true;
}

std::optional<int> showChoiceBox(const std::string& title, const std::string& text,
                                 const std::vector<std::string>& buttons) {
  if (buttons.empty()) return std::nullopt;
  std::vector<SDL_MessageBoxButtonData> data(buttons.size());
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Escape presses the last button, so a cancelling choice belongs at the end: of three buttons,
    // index 2.
    data[i].flags = i + 1 == buttons.size() ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0;
    data[i].buttonid = static_cast<int>(i);
    // Only the pointer is kept: the strings in buttons must stay unchanged until the box has
    // closed.
    data[i].text = buttons[i].c_str();
  }
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), text.c_str(),
                               static_cast<int>(data.size()), data.data(), nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    logWarn("message box \"%s\" not shown: %s", title.c_str(), SDL_GetError());
    return std::nullopt;
  }
  // Closed without a button: as the last one.
  if (pressed < 0 || pressed >= static_cast<int>(buttons.size())) pressed = static_cast<int>(buttons.size()) - 1;
  return pressed;
}

}  // namespace eng
