/*
 * Answers the game's host calls on a desktop. They arrive in answer() through
 * RecordingHost::callStatic, which has already turned away the methods in missing; answer() acts
 * by method name or signature and takes the int from the answers table. showApp runs a fixed chain
 * of name check, gate and page, and stops at the first refusal. configure() belongs before the
 * first call, since it replaces the table, the gate and the store page.
 */
#include "desktop/desktop_host.h"

#include <algorithm>

#include "app/trace.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/message_box.h"

// The gate's generator is seeded from random_device, so its questions vary between runs even when
// the game's clock is fixed.
DesktopHost::DesktopHost(bool interactive, DesktopHostTexts texts)
    : interactive_(interactive),
      texts_(std::move(texts)),
      gateRandom_(std::random_device{}()),
      chooser_(eng::showChoiceBox),
      opener_(eng::openInBrowser),
      notice_([](const std::string& title, const std::string& text) { eng::showMessageBox(title, text); }) {
  // Only what was asked for is kept; a long session does not grow the log.
  calls.reserve(16);
}

void DesktopHost::configure(const CommandLine& line) {
  missing = line.hostMissing;
  // The whole table is replaced, so a method not named here answers 0.
  answers = {{"getOpenday", line.hostOpenday}, {"getPkgType", line.hostPkgType}, {"IsShowCommAgent", line.hostCommAgent}};
  gate_ = line.hostGate;
  storePage_ = line.hostStorePage;
}

bool DesktopHost::isShowableName(std::string_view name) {
  if (name == "QNB_APP") return true;
  if (name.empty() || name.size() > 255) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
  });
}

std::string DesktopHost::percentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    // The unsigned cast keeps bytes above 127 from giving a negative index below: the byte C3
    // becomes %C3, from hex[12] and hex[3].
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool DesktopHost::passGate(const std::string& name) {
  CommandLine::Gate gate = gate_;
  // With no gate chosen, a headless run refuses instead of asking, as it has no window to ask in.
  if (gate == CommandLine::Gate::Default) gate = interactive_ ? CommandLine::Gate::Ask : CommandLine::Gate::Refuse;
  if (gate != CommandLine::Gate::Ask) return gate == CommandLine::Gate::Pass;

  std::uniform_int_distribution<int> factor(3, 9);
  const int a = factor(gateRandom_), b = factor(gateRandom_);
  const int right = a * b;
  // Three wrong answers near the right one, all different.
  std::vector<int> near = {(a + 1) * b, (a - 1) * b, a * (b + 1), a * (b - 1), right + 1, right - 1, right + 2, right + 10};
  std::shuffle(near.begin(), near.end(), gateRandom_);
  std::vector<int> choices = {right};
  // Near values can repeat: 4 times 4 offers 20 and 12 twice each. The find drops repeats, and the
  // last four offsets from the product always differ, so three wrong answers are always found.
  for (int n : near) {
    if (choices.size() < 4 && std::find(choices.begin(), choices.end(), n) == choices.end()) choices.push_back(n);
  }
  std::shuffle(choices.begin(), choices.end(), gateRandom_);
  std::vector<std::string> buttons;
  for (int n : choices) buttons.push_back(std::to_string(n));
  buttons.emplace_back("Cancel");
  const std::string text = "The game wants to show " + name + " outside the game.\n\nFor a grown-up: how much is " +
                           std::to_string(a) + " times " + std::to_string(b) + "?";
  std::optional<int> pressed = chooser_ ? chooser_("For grown-ups", text, buttons) : std::nullopt;
  // Cancel is button 4, so the bound of 4 refuses it and keeps the index within choices; a box
  // that could not be shown refuses too.
  return pressed && *pressed >= 0 && *pressed < 4 && choices[static_cast<std::size_t>(*pressed)] == right;
}

void DesktopHost::showApp(const std::string& name) {
  // Until the name has passed this check only its length is logged, here and in answer().
  if (!isShowableName(name)) {
    eng::logWarn("host: showApp refused: not a package name (%zu bytes)", name.size());
    return;
  }
  const bool passed = passGate(name);
  trace::event("gate", passed ? "showApp passed" : "showApp refused");
  eng::logInfo("host: gate for showApp(%s) %s", name.c_str(), passed ? "passed" : "refused");
  if (!passed) return;
  if (!storePage_.empty()) {
    std::string url = storePage_;
    url.replace(url.find("%s"), 2, percentEncode(name));
    trace::event("open", url);
    eng::logInfo("host: open %s", url.c_str());
    if (interactive_ && opener_) opener_(url);
    return;
  }
  const std::string page = name == "QNB_APP" ? "the maker's more-games page" : "the store page of " + name;
  eng::logInfo("host: a phone would show %s", page.c_str());
  if (interactive_ && notice_) notice_("More games", "A phone would now show " + page + ".");
}

int DesktopHost::answer(const HostCall& call) {
  const std::string& method = call.method;
  // callStatic has just logged this call, and clearing keeps the log from growing. The reference
  // is to the caller's object, not the log's copy, so it stays valid afterwards.
  calls.clear();
  auto intArg = [&]() { return call.args.empty() ? 0 : std::get<int>(call.args[0]); };
  if (method == "backButtonClicked") {
    eng::logInfo("host: back button, ending the game");
    eng::director().end();
  } else if (method == "showPrivcyDlg" || method == "showCommAgent") {
    bool privacy = method == "showPrivcyDlg";
    const std::string& text = privacy ? texts_.privacy : texts_.agreement;
    eng::logInfo("host: %s(%d)", method.c_str(), intArg());
    if (interactive_) eng::showMessageBox(privacy ? "Privacy" : "User agreement", text);
  } else if (method == "showApp") {
    const std::string name = call.args.empty() ? std::string() : std::get<std::string>(call.args[0]);
    eng::logInfo("host: showApp(%zu bytes)", name.size());
    showApp(name);
  } else if (call.signature == "(I)V") {
    eng::logInfo("host: %s(%d)", method.c_str(), intArg());  // info, showOrHideAd, disableExitDialog
  }
  return RecordingHost::answer(call);
}
