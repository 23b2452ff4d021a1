/*
 * Carries the game's calls out to whichever host is installed and turns a missing method into a
 * fallback. The named wrappers pick the class and signature and meet in HostBridge::call, which
 * asks the current host and then tells the observer. The installed host, the built-in
 * RecordingHost and the observer live in one shared BridgeState. A nullopt answer means the method
 * is missing and travels back to the wrapper, which warns or reports false.
 */
#include "core/host_bridge.h"

#include "core/sound_manager.h"
#include "engine/log.h"

namespace {

struct BridgeState {
  RecordingHost builtIn;
  Host* host = nullptr;
  HostBridge::CallObserver observer;
};

// A function-local static is built on first use, so a host or observer can be set even before main
// begins.
BridgeState& bridge() {
  static BridgeState state;
  return state;
}

std::string describeArgs(const HostCall& call) {
  std::string text;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    if (i > 0) text += ',';
    if (const int* number = std::get_if<int>(&call.args[i])) {
      text += std::to_string(*number);
    } else {
      text += '"' + std::get<std::string>(call.args[i]) + '"';
    }
  }
  return call.method + "(" + text + ")";
}

// A JVM signature ends with its return type: "()I" answers an int, "(I)V" nothing.
bool returnsInt(const HostCall& call) { return call.signature.ends_with(")I"); }

std::optional<int> callActivity(std::string method, std::string signature, std::vector<HostArg> args) {
  return HostBridge::call({kHostActivityClass, std::move(method), std::move(signature), std::move(args)});
}

std::optional<int> callUtil(std::string method, std::string signature, std::vector<HostArg> args) {
  return HostBridge::call({kHostUtilClass, std::move(method), std::move(signature), std::move(args)});
}

// A utility method whose only fallback is the log line.
void callUtilOrLog(const char* method, std::string signature, std::vector<HostArg> args) {
  if (!callUtil(method, std::move(signature), std::move(args))) {
    eng::logWarn("jni-java: %s method not exist!", method);
  }
}

}  // namespace

RecordingHost::RecordingHost() : answers{{"getOpenday", 0}, {"getPkgType", 0}, {"IsShowCommAgent", 1}} {}

std::optional<int> RecordingHost::callStatic(const HostCall& call) {
  calls.push_back(call);
  if (missing.contains(call.method)) return std::nullopt;
  return answer(call);
}

// A method without an entry, such as a void one, answers 0, which callers still read as found.
int RecordingHost::answer(const HostCall& call) {
  auto found = answers.find(call.method);
  return found == answers.end() ? 0 : found->second;
}

std::vector<std::string> RecordingHost::callLog() const {
  std::vector<std::string> log;
  for (const HostCall& call : calls) log.push_back(describeArgs(call));
  return log;
}

void HostBridge::setHost(Host* host) { bridge().host = host; }

Host& HostBridge::host() { return bridge().host != nullptr ? *bridge().host : bridge().builtIn; }

void HostBridge::setCallObserver(CallObserver observer) { bridge().observer = std::move(observer); }

std::string HostBridge::describe(const HostCall& call, std::optional<int> answer) {
  std::string text = describeArgs(call);
  if (!answer) return text + " missing";
  if (returnsInt(call)) text += " -> " + std::to_string(*answer);
  return text;
}

std::optional<int> HostBridge::call(HostCall call) {
  std::optional<int> answer = host().callStatic(call);
  // The observer runs after the host has acted, so whatever the host itself traces during the call
  // comes before this call's own record.
  if (bridge().observer) bridge().observer(call, answer);
  return answer;
}

// True means the method exists, whatever it answered: has_value() holds even for an answer of 0.
bool HostBridge::info(int code) { return callActivity("info", "(I)V", {code}).has_value(); }

bool HostBridge::backButtonClicked() { return callActivity("backButtonClicked", "()V", {}).has_value(); }

int HostBridge::getOpenday() {
  // Presence is tested, not the value, so a host's own 0 is returned without the warning.
  if (std::optional<int> day = callUtil("getOpenday", "()I", {})) return *day;
  eng::logWarn("jni-java: getShowTime method not exist!");
  return 0;
}

int HostBridge::getPkgType() {
  if (std::optional<int> type = callUtil("getPkgType", "()I", {})) return *type;
  eng::logWarn("jni-java: getPkgType method not exist!");
  return 0;
}

void HostBridge::disableExitDialog(int flag) { callUtilOrLog("disableExitDialog", "(I)V", {flag}); }

void HostBridge::showApp(const std::string& package) {
  callUtilOrLog("showApp", "(Ljava/lang/String;)V", {package});
}

void HostBridge::showOrHideAd(int code) { callUtilOrLog("showOrHideAd", "(I)V", {code}); }

int HostBridge::IsShowCommAgent() {
  if (std::optional<int> show = callUtil("IsShowCommAgent", "()I", {})) return *show;
  eng::logWarn("jni-java: IsShowCommAgent method not exist!");
  return 1;
}

void HostBridge::showPrivcyDlg(int flag) { callUtilOrLog("showPrivcyDlg", "(I)V", {flag}); }

void HostBridge::showCommAgent(int flag) { callUtilOrLog("showCommAgent", "(I)V", {flag}); }

// JNI finds this function by its name, which spells out the class path in kHostActivityClass and
// the method, so renaming either side breaks the link. env and clazz are not used and may be null.
extern "C" void Java_com_quenby_kcDiner_TinkerActivity_ControlSound(void* /*env*/, void* /*clazz*/, int flag) {
  eng::logInfo("ControlSound %d", flag);
  SoundManager* sound = SoundManager::sharedSoundManager();
  if (flag != 0) {
    sound->resumeBackgroundMusic();
  } else {
    sound->pauseBackgroundMusic();
  }
}
