// The host on the desktop: it plays the phone's host activity and its utility class. Ads,
// app pages and the exit dialog are only logged; the back button ends the game; the two
// "()I" questions are answered from the command line; the privacy text and the user agreement
// are shown in a native message box (only logged when there is no window).
#pragma once
#include <string>

#include "app/command_line.h"
#include "core/host_bridge.h"

struct DesktopHostTexts {
  std::string privacy;
  std::string agreement;
};

class DesktopHost : public RecordingHost {
 public:
  DesktopHost(bool interactive, DesktopHostTexts texts);
  // Takes the methods to leave out and the answers of the "()I" questions from the command line.
  void configure(const CommandLine& line);

 protected:
  int answer(const HostCall& call) override;

 private:
  bool interactive_;
  DesktopHostTexts texts_;
};

// The texts of docs/privacy.md and docs/agreement.md, built into the binary.
DesktopHostTexts builtInHostTexts();
