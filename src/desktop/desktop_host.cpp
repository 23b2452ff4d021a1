#include "desktop/desktop_host.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/message_box.h"

DesktopHost::DesktopHost(bool interactive, DesktopHostTexts texts)
    : interactive_(interactive), texts_(std::move(texts)) {
  // Only what was asked for is kept; a long session does not grow the log.
  calls.reserve(16);
}

void DesktopHost::configure(const CommandLine& line) {
  missing = line.hostMissing;
  answers = {{"getOpenday", line.hostOpenday}, {"getPkgType", line.hostPkgType}, {"IsShowCommAgent", line.hostCommAgent}};
}

int DesktopHost::answer(const HostCall& call) {
  const std::string& method = call.method;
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
    eng::logInfo("host: showApp(%s)", call.args.empty() ? "" : std::get<std::string>(call.args[0]).c_str());
  } else if (call.signature == "(I)V") {
    eng::logInfo("host: %s(%d)", method.c_str(), intArg());  // info, showOrHideAd, disableExitDialog
  }
  return RecordingHost::answer(call);
}
