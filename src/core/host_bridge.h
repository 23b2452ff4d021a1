// The bridge to the host application: the game calls static methods of two host classes by
// class path, method name and signature. A host may lack any method; each call site below
// reports that and goes on with its fixed fallback.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

inline constexpr const char* kHostActivityClass = "com/quenby/kcDiner/TinkerActivity";
inline constexpr const char* kHostUtilClass = "com/qh/sdk/HarborUtil";

using HostArg = std::variant<int, std::string>;

struct HostCall {
  std::string classPath;
  std::string method;
  std::string signature;  // "(I)V", "()I", "()V", "(Ljava/lang/String;)V"
  std::vector<HostArg> args;
};

// What the game sees of the host. nullopt: the class has no such method. Otherwise the int
// answer of a "()I" method (void methods answer anything, usually 0).
class Host {
 public:
  virtual ~Host() = default;
  virtual std::optional<int> callStatic(const HostCall& call) = 0;
};

// A host that has every method of the game's table, answers the "()I" methods from `answers`
// (defaults: getOpenday 0, getPkgType 0, IsShowCommAgent 1), lacks the methods named in
// `missing`, and keeps a log of every call in order. Tests use it as the host; the desktop host
// builds on it.
class RecordingHost : public Host {
 public:
  RecordingHost();
  std::optional<int> callStatic(const HostCall& call) override;

  std::set<std::string, std::less<>> missing;
  std::map<std::string, int, std::less<>> answers;
  std::vector<HostCall> calls;  // every call, found or not

  // "info(1002)", "showApp(\"QNB_APP\")": the methods called, in order.
  std::vector<std::string> callLog() const;
  void clear() { calls.clear(); }

 protected:
  // Called for a found method after it is logged; the answer of a "()I" method.
  virtual int answer(const HostCall& call);
};

class HostBridge {
 public:
  // The host the game talks to (not owned); nullptr restores the built-in RecordingHost, which
  // has every method.
  static void setHost(Host* host);
  static Host& host();

  // Every call, with the answer (nullopt: missing); the trace's "host" lines.
  using CallObserver = std::function<void(const HostCall&, std::optional<int> answer)>;
  static void setCallObserver(CallObserver observer);
  // "info(1002) -> 0" / "getOpenday() missing": the call as the trace shows it.
  static std::string describe(const HostCall& call, std::optional<int> answer);

  // The raw call: nullopt when the host lacks the method.
  static std::optional<int> call(HostCall call);

  // The host methods of the game. Those returning bool report whether the method exists and
  // leave the fallback to the caller; the others log the missing method and fall back here.
  static bool info(int code);      // activity, "(I)V"
  static bool backButtonClicked();  // activity, "()V"
  static int getOpenday();          // utility, "()I"; missing: 0
  static int getPkgType();          // utility, "()I"; missing: 0
  static void disableExitDialog(int flag);           // utility, "(I)V"
  static void showApp(const std::string& package);   // utility, "(Ljava/lang/String;)V"
  static void showOrHideAd(int code);                // utility, "(I)V"
  static int IsShowCommAgent();                      // utility, "()I"; missing: 1
  static void showPrivcyDlg(int flag);               // utility, "(I)V"
  static void showCommAgent(int flag);               // utility, "(I)V"
};

// The native sound switch the host calls, from any thread: non-zero resumes, zero pauses.
extern "C" void Java_com_quenby_kcDiner_TinkerActivity_ControlSound(void* env, void* clazz, int flag);
