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

}  // namespace eng
