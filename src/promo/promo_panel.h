// UIDating: the cross-promotion panel, two tabs of ten app tiles on a card over the home screen,
// opened by the more-games button in its second mode. Each tile shows a built-in picture and
// package name, overlaid from the app list of the app-list server (fetched once per process while
// it holds records); a tile's tap asks the host to present its app.
//
// The panel is modal: it takes every touch on it and the back key, which closes only the panel.
// The app list comes from a server we do not control: only a 2xx reply of at most 256 KiB that
// parses (depth 8) counts; records are its object elements; a posid outside a tab's ten slots
// binds nothing; package names and icon addresses are checked before they are used. One list
// request at a time: its reply updates the list and binds whichever panel is open then.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scene_frame.h"
#include "engine/http.h"
#include "engine/layer.h"
#include "engine/widget.h"
#include "promo/remote_icon.h"

// One promoted app.
struct MAppmodel {
  int posid = 0;  // slot posid % 20, on the second tab when posid > 19; -1: binds nothing
  std::string packagename;  // empty: the slot keeps its own
  std::string iconurl;      // empty: the slot keeps its local picture
};

class UIDating : public eng::Layer, public BackKeyOwner {
 public:
  static constexpr int kCardTag = 10;
  static constexpr int kFirstTabTag = 11;
  static constexpr int kSecondTabTag = 12;
  static constexpr int kCloseTag = 13;
  static constexpr int kFirstSlotTag = 21;
  static constexpr int kSlotCount = 10;
  static constexpr int kPanelZ = 110;
  static constexpr std::size_t kMaxReplyBytes = 256 * 1024;
  static constexpr long kReplyTimeoutSeconds = 15;
  static constexpr int kMaxReplyDepth = 8;
  static constexpr std::size_t kMaxRequestLength = 399;

  // The slot pictures ("gmore/dt/<name>.vxjpg") and built-in packages of the two tabs.
  static const char* const yx[kSlotCount];
  static const char* const xx[kSlotCount];
  static const char* const builtInPackagesA[kSlotCount];
  static const char* const builtInPackagesB[kSlotCount];

  // The records last received, for the life of the process.
  static std::vector<MAppmodel> netAppList;

  // The store's "appListServer" (empty by default: nothing is ever sent), unless this run set
  // another (--app-list-server, not written to the store).
  static std::string appListServer();
  static void setRunAppListServer(std::optional<std::string> server);
  // The list's request address for a server, or empty (with one log line) when the server is
  // not "http://" or "https://", a host, an optional port and path without "?#@", spaces or
  // control characters, or the address would pass 399 characters.
  static std::string appListAddress(std::string_view server);
  // The records of a reply's text, or nullopt when it holds none (too short, not JSON within the
  // bounds, no object element).
  static std::optional<std::vector<MAppmodel>> parseAppList(std::string_view text);
  // The slot (0..9) a posid binds on its tab, or -1.
  static int slotOf(int posid);
  static bool isPackageName(std::string_view name);
  // A new process: no list, no request under way, no panel.
  static void resetProcessState();

  // Lays a new panel on `tab` (0 first, any other the second) over scene at z-order 110.
  static void PopDating(eng::Node& scene, int tab);
  static std::unique_ptr<UIDating> create(int tab);
  ~UIDating() override;

  // Binds the list, or asks for it while it is empty (one request at a time).
  void loadNetApp();
  // The list request's handler: updates the list, binds the panel open then.
  static void getNetAppResponse(const eng::HttpResponse& response);
  // The shown tab's last record of each slot: its icon address and package name.
  void BindData();
  // On Ended: 13 closes, 11 and 12 switch tabs, 21-30 present their app.
  void BtnClickCallBack(eng::Widget* sender, eng::TouchEventType type);
  static void showApp(const std::string& name);
  void showOrHideAd(bool show);
  void goHome();
  // One pulse: to factor times the scale in 0.2 s and back in 0.2 s.
  static void DoScaleQuck(eng::Node* node, float factor);

  int dtType = 0;
  DtModel* appIcons[kSlotCount] = {};
  std::string packagesA[kSlotCount];
  std::string packagesB[kSlotCount];
  int totalsize = 0;

 private:
  void init(int tab);
  void onKeyReleased(int keyCode);
};
