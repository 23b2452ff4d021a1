// A native message box with one OK button (desktop): the host's privacy and agreement texts.
#pragma once
#include <string>

namespace eng {

// Blocks until closed. False (with a log line) when no box could be shown (no display).
bool showMessageBox(const std::string& title, const std::string& text);

}  // namespace eng
