// The host on the desktop: it plays the phone's host activity and its utility class. Ads and the
// exit dialog are only logged; the back button ends the game; the three "()I" questions are
// answered from the command line; the privacy text and the user agreement are shown in a native
// message box (only logged when there is no window).
//
// showApp takes the child out of the game, so a grown-up gate comes first: a box asks the product
// of two numbers from 3 to 9 with four answers and Cancel, drawn from the host's own generator
// (the game's C library draws stay as they are). Only "QNB_APP" and package names (1 to 255 of
// A-Z a-z 0-9 . _) get that far. Past the gate the store page (--host-store-page, the name
// percent-encoded into its %s) opens in the browser, or a box names the page a phone would show.
// Headless, nothing is ever opened: the address is only traced.
#pragma once
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "core/host_bridge.h"

struct DesktopHostTexts {
  std::string privacy;
  std::string agreement;
};

class DesktopHost : public RecordingHost {
 public:
  // The box with choices (index of the button pressed, nullopt when none could be shown), the
  // browser, and a box with one OK button. Defaults: the native boxes and xdg-open.
  using Chooser = std::function<std::optional<int>(const std::string& title, const std::string& text,
                                                   const std::vector<std::string>& buttons)>;
  using Opener = std::function<void(const std::string& url)>;
  using Notice = std::function<void(const std::string& title, const std::string& text)>;

  DesktopHost(bool interactive, DesktopHostTexts texts);
  // Takes the methods to leave out, the answers of the "()I" questions, the gate and the store
  // page from the command line.
  void configure(const CommandLine& line);

  void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }
  void setOpener(Opener opener) { opener_ = std::move(opener); }
  void setNotice(Notice notice) { notice_ = std::move(notice); }

  // "QNB_APP", or 1 to 255 characters of A-Z a-z 0-9 . _
  static bool isShowableName(std::string_view name);
  // Every byte but A-Z a-z 0-9 - . _ ~ as %XX.
  static std::string percentEncode(std::string_view text);

 protected:
  int answer(const HostCall& call) override;

 private:
  void showApp(const std::string& name);
  bool passGate(const std::string& name);

  bool interactive_;
  DesktopHostTexts texts_;
  CommandLine::Gate gate_ = CommandLine::Gate::Default;
  std::string storePage_;
  std::mt19937 gateRandom_;
  Chooser chooser_;
  Opener opener_;
  Notice notice_;
};

// The texts of docs/privacy.md and docs/agreement.md, built into the binary.
DesktopHostTexts builtInHostTexts();
