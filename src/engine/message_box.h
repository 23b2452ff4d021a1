// Native message boxes (desktop): one OK button for the host's privacy and agreement texts, or
// a row of choices for the host's questions; and the system's web browser.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace eng {

// Blocks until closed. False (with a log line) when no box could be shown (no display).
bool showMessageBox(const std::string& title, const std::string& text);

// Blocks until a button is pressed: its index in buttons. The last button is the one Escape and
// closing the box press. nullopt (with a log line) when no box could be shown.
std::optional<int> showChoiceBox(const std::string& title, const std::string& text,
                                 const std::vector<std::string>& buttons);

// Opens an address in the web browser without waiting for it: on the desktop xdg-open run
// directly (no shell) and reaped on a thread of its own; in a browser a new tab.
void openInBrowser(const std::string& url);

}  // namespace eng
