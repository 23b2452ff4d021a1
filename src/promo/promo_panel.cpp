/*
 * Builds the app panel and fills its tiles from a list fetched over HTTP. PopDating makes a panel,
 * init wires its buttons and tiles from the built-in tables, and loadNetApp then either binds the
 * list at hand or asks the server for one. The reply goes to a static handler, which replaces
 * netAppList and reaches the panel through PanelState, so a request does not depend on the panel
 * that started it. Taps end in a call to the host, a new panel for the other tab, or goHome.
 * Values from the settings and from the reply pass the checks in appListAddress, parseAppList and
 * slotOf before they are used.
 */
#include "promo/promo_panel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/screen_registry.h"
#include "core/game_data.h"
#include "core/host_bridge.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/json.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/sprite.h"

// Slots 6 and 7 repeat x1 in both picture tables; init hides those two tiles on either tab, but
// they still need a picture that loads.
const char* const UIDating::yx[kSlotCount] = {"x1", "x2", "x3", "x4", "x5", "x6", "x1", "x1", "x7", "x8"};
const char* const UIDating::xx[kSlotCount] = {"p1", "p2", "p3", "p4", "p5", "p6", "x1", "x1", "p7", "p8"};
// Made-up sister apps: play on the first tab, learning on the second (some repeated).
const char* const UIDating::builtInPackagesA[kSlotCount] = {
    "com.example.tinker.blocks",  "com.example.tinker.puzzle", "com.example.tinker.balloons",
    "com.example.tinker.trains",  "com.example.tinker.farm",   "com.example.tinker.bubbles",
    "com.example.tinker.blocks",  "com.example.tinker.blocks", "com.example.tinker.garden",
    "com.example.tinker.rockets"};
const char* const UIDating::builtInPackagesB[kSlotCount] = {
    "com.example.tinker.abc",    "com.example.tinker.numbers", "com.example.tinker.colours",
    "com.example.tinker.shapes", "com.example.tinker.animals", "com.example.tinker.music",
    "com.example.tinker.blocks", "com.example.tinker.blocks",  "com.example.tinker.clock",
    "com.example.tinker.words"};

std::vector<MAppmodel> UIDating::netAppList;

namespace {

// Starts with a slash, so appListAddress strips the trailing slashes of the server before it joins
// the two.
constexpr const char* kListPath = "/hubgame_do.jsp?Action=getMore&ArgLen=2&Arg2=0&Arg1=0";

struct PanelState {
  // When set, even to an empty string, this wins over the stored setting; an empty one therefore
  // turns the request off for the run.
  std::optional<std::string> runServer;  // --app-list-server
  // Raised just before the request and lowered first thing in its handler, on failure too; left
  // raised, it would keep every later panel from asking.
  bool requestInFlight = false;
  // Not owned: init sets it and the destructor clears it.
  UIDating* open = nullptr;  // the panel shown now
};

PanelState& panels() {
  static PanelState state;
  return state;
}

bool isHostChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// A posid member: the number's integer part when it is a number from 0 to INT_MAX, else -1.
int posidOf(const nlohmann::json& value) {
  // Tested before is_number_integer, which is also true for unsigned values: a number above the
  // int64 range read as signed would come out wrong. 4294967297 gives -1 here, not a wrapped 1.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    return n > static_cast<std::uint64_t>(INT_MAX) ? -1 : static_cast<int>(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    return n < 0 || n > INT_MAX ? -1 : static_cast<int>(n);
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The range is checked before the cast, since casting a double that does not fit an int is
    // undefined. 12.9 gives 12, 2147483647.5 still fits as INT_MAX, and -0.5 gives -1.
    return !std::isfinite(d) || d < 0 || d >= 2147483648.0 ? -1 : static_cast<int>(d);
  }
  return -1;
}

}  // namespace

std::string UIDating::appListServer() {
  if (panels().runServer) return *panels().runServer;
  return eng::Settings::shared().getString("appListServer");
}

void UIDating::setRunAppListServer(std::optional<std::string> server) { panels().runServer = std::move(server); }

// Finds the host's start and end, then the port, then the path, and refuses at the first part that
// does not fit. With a 7-character scheme before host:80/a/, at is 7, hostEnd 11, the port "80"
// and pathStart 14; the last slash is dropped and the list's path appended.
std::string UIDating::appListAddress(std::string_view server) {
  auto refuse = [&](const char* why) {
    eng::logWarn("app list: the server address is refused (%s); nothing is sent", why);
    return std::string();
  };
  std::size_t at = 0;
  if (server.starts_with("http://")) {
    at = 7;
  } else if (server.starts_with("https://")) {
    at = 8;
  } else {
    return refuse("not http:// or https://");
  }
  for (char c : server) {
    const auto b = static_cast<unsigned char>(c);
    // A question mark or hash would turn the appended path into part of a query or fragment, and
    // an at sign would make the text before it user information and move the host. The unsigned
    // copy lets bytes from 0x80 up be caught by the upper bound.
    if (b <= ' ' || b >= 0x7f || c == '?' || c == '#' || c == '@' || c == '\\') return refuse("a character it may not hold");
  }
  // min turns "not found" into the end of the text, so an address without port or path needs no
  // case of its own; pathStart below does the same.
  const std::size_t hostEnd = std::min(server.find_first_of(":/", at), server.size());
  if (hostEnd == at) return refuse("no host");
  if (!std::all_of(server.begin() + static_cast<long>(at), server.begin() + static_cast<long>(hostEnd), isHostChar)) {
    return refuse("not a host name");
  }
  std::size_t pathStart = hostEnd;
  if (hostEnd < server.size() && server[hostEnd] == ':') {
    pathStart = std::min(server.find('/', hostEnd), server.size());
    const std::string_view port = server.substr(hostEnd + 1, pathStart - hostEnd - 1);
    // The length and digit tests come before stoi, which throws on text without a number or on
    // overflow; five digits reach 99999 at most.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(std::string(port)) > 65535) {
      return refuse("not a port");
    }
  }
  // Stopping at pathStart keeps the loop out of the host and port: a path of slashes alone shrinks
  // to nothing, and without a path nothing is removed.
  std::string base(server);
  while (base.size() > pathStart && base.back() == '/') base.pop_back();
  std::string address = base + kListPath;
  if (address.size() > kMaxRequestLength) return refuse("longer than 399 characters with the list's path");
  return address;
}

bool UIDating::isPackageName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
  });
}

int UIDating::slotOf(int posid) {
  // Refused before the remainder, which keeps the sign in C++: -7 % 20 is -7 and would pass the
  // slot test below as an index.
  if (posid < 0) return -1;
  // Each tab has twenty numbers, of which the first ten name slots: 3 and 23 both give slot 3,
  // while 35 gives 15 and so -1. The tab itself is chosen in BindData.
  const int slot = posid % 20;
  return slot < kSlotCount ? slot : -1;
}

std::optional<std::vector<MAppmodel>> UIDating::parseAppList(std::string_view text) {
  // Two characters hold at most an empty array or object, so there is no record to find.
  if (text.size() <= 2) return std::nullopt;
  std::optional<nlohmann::json> root = eng::json::parse(text, "app list", {.maxBytes = kMaxReplyBytes, .maxDepth = kMaxReplyDepth});
  // An object at the root is accepted as well as an array; the loop then walks its member values.
  if (!root || !root->is_structured()) return std::nullopt;
  std::vector<MAppmodel> records;
  for (const nlohmann::json& element : *root) {
    if (!element.is_object()) continue;
    MAppmodel record;
    // A record without posid keeps the default 0, the first slot of the first tab; one with a
    // posid of the wrong type gets -1 and binds nothing.
    if (auto it = element.find("posid"); it != element.end()) record.posid = posidOf(*it);
    if (auto it = element.find("packagename"); it != element.end() && it->is_string()) {
      const std::string& name = it->get_ref<const std::string&>();
      // A refused name or icon address does not drop the record: the field stays empty and the
      // slot keeps what it has, while the other field can still bind.
      if (isPackageName(name)) record.packagename = name;
    }
    if (auto it = element.find("iconurl"); it != element.end() && it->is_string()) {
      const std::string& url = it->get_ref<const std::string&>();
      if (DtModel::isFetchable(url)) record.iconurl = url;
    }
    records.push_back(std::move(record));
  }
  // An empty result counts as no list, so getNetAppResponse does not replace netAppList with
  // nothing.
  if (records.empty()) return std::nullopt;
  return records;
}

void UIDating::resetProcessState() {
  // The server set for this run is left as it is.
  netAppList.clear();
  panels().requestInFlight = false;
  panels().open = nullptr;
}

void UIDating::PopDating(eng::Node& scene, int tab) {
  layOver(scene, create(tab), kPanelZ, "UIDating", tab == 0 ? "0" : "1");
}

std::unique_ptr<UIDating> UIDating::create(int tab) { return makeLayer(&UIDating::init, tab); }

UIDating::~UIDating() {
  // On a tab switch the new panel has already put itself here when the old one is destroyed;
  // without the test the old one would wipe out its successor.
  if (panels().open == this) panels().open = nullptr;
}

void UIDating::init(int tab) {
  dtType = tab == 0 ? 0 : 1;
  eng::EventDispatcher& input = eng::director().dispatcher();
  eng::KeyboardListener keys;
  keys.onKeyReleased = [this](int key) { onKeyReleased(key); };
  input.addKeyboardListener(std::move(keys), *this);
  // Modal: every touch that no tile or tab takes stops here.
  eng::TouchListener modal;
  modal.onBegan = [](const eng::Touch&) { return true; };
  modal.swallowTouches = true;
  input.addTouchListener(std::move(modal), *this);

  // The panel works on its own copies, so BindData can overwrite names without touching the
  // built-in tables.
  for (int i = 0; i < kSlotCount; ++i) {
    packagesA[i] = builtInPackagesA[i];
    packagesB[i] = builtInPackagesB[i];
  }
  eng::Node* root = addChild(eng::loadLayout(dtType == 1 ? "gmore/dt2.json" : "gmore/dt1.json"));
  GameData* data = GameData::sharedGameData();
  data->AddNodeX(root, 0.5f);
  auto* card = eng::findWidget<eng::ImageView>(root, kCardTag);
  // Without the card the panel has no buttons and appIcons stays null; BindData and
  // BtnClickCallBack test each icon for that.
  if (card != nullptr) {
    card->loadTexture("gmore/dt/bg.vxjpg");
    auto handler = [this](eng::Widget* sender, eng::TouchEventType type) { BtnClickCallBack(sender, type); };
    // The row is the shown tab, the column the button. The shown tab's button gets its _2 picture
    // and the other its _1.
    const char* tabPictures[2][2] = {{"gmore/dt/button1_2.vexth", "gmore/dt/button2_1.vexth"},
                                     {"gmore/dt/button1_1.vexth", "gmore/dt/button2_2.vexth"}};
    for (int tag : {kFirstTabTag, kSecondTabTag, kCloseTag}) {
      auto* button = eng::getChildWidget<eng::Button>(card, tag);
      if (button == nullptr) continue;
      button->addTouchEventListener(handler);
      // The close tag is tested first because 13 - 11 is 2, past the two columns of the table.
      const char* picture = tag == kCloseTag ? "gmore/dt/button3.vexth" : tabPictures[dtType][tag - kFirstTabTag];
      button->loadTextures(picture, picture);
    }
    for (int i = 0; i < kSlotCount; ++i) {
      auto* button = eng::getChildWidget<eng::Button>(card, kFirstSlotTag + i);
      if (button == nullptr) continue;
      char picture[40];
      std::snprintf(picture, sizeof picture, "gmore/dt/%s.vxjpg", dtType == 1 ? xx[i] : yx[i]);
      button->addTouchEventListener(handler);
      button->loadTextures(picture, picture);
      button->setOpacity(1);  // the icon above shows; the button still takes the tap
      std::unique_ptr<DtModel> icon = DtModel::create(picture);
      // Buttons get z-orders 50 down to 41 and icons 100 down to 91, so each icon lies above every
      // button, and an earlier slot above a later one.
      button->setLocalZOrder(50 - i);
      if (!icon) {
        button->setVisible(false);  // no picture, no tile
        continue;
      }
      // Must be set before initNetPic runs on this icon: showPlaceholder reads it, and with an
      // empty path the tile would go blank during a download.
      icon->placeholderPath = picture;
      icon->setPosition(button->position());
      // The node tree takes ownership; appIcons keeps a plain pointer to the child.
      appIcons[i] = button->parent()->addChild(std::move(icon), 100 - i);
      if (i == 6 || i == 7) {
        button->setVisible(false);
        appIcons[i]->setVisible(false);
      }
    }
    if (appIcons[0] != nullptr) data->DoScale(appIcons[0], 1.05f);
  }
  showOrHideAd(false);
  // These two come last: binding needs the icons and package names filled in above, and a reply
  // finds the panel through open.
  panels().open = this;
  loadNetApp();
}

void UIDating::loadNetApp() {
  totalsize = static_cast<int>(netAppList.size());
  if (totalsize >= 1) {
    BindData();
    return;
  }
  PanelState& state = panels();
  if (state.requestInFlight) return;  // its reply binds whichever panel is open then
  const std::string server = appListServer();
  if (server.empty()) return;  // no server: nothing is ever sent
  const std::string address = appListAddress(server);
  if (address.empty()) return;
  eng::HttpOptions options;
  options.totalTimeoutSeconds = kReplyTimeoutSeconds;
  options.maxBodyBytes = kMaxReplyBytes;
  // Raised before get, so that a handler run from within that call would still leave the flag
  // lowered.
  state.requestInFlight = true;
  eng::HttpClient::shared().get(address, &UIDating::getNetAppResponse, {}, options);
}

// On a failed transfer, a status outside 2xx or a reply without records, netAppList stays as it
// was; if it is empty, the next panel to open asks again.
void UIDating::getNetAppResponse(const eng::HttpResponse& response) {
  PanelState& state = panels();
  state.requestInFlight = false;
  if (!response.succeeded || response.status < 200 || response.status > 299) {
    eng::logInfo("app list: no list (status %ld%s%s)", response.status, response.error.empty() ? "" : ", ",
                 response.error.c_str());
    return;
  }
  const std::string_view text(reinterpret_cast<const char*>(response.body.data()), response.body.size());
  std::optional<std::vector<MAppmodel>> records = parseAppList(text);
  if (!records) {
    eng::logInfo("app list: a reply of %zu bytes without records", response.body.size());
    return;
  }
  netAppList = std::move(*records);
  // A panel already released is left alone; the list is kept for the next one, which binds it in
  // loadNetApp.
  if (state.open != nullptr && !state.open->isReleased()) {
    state.open->totalsize = static_cast<int>(netAppList.size());
    state.open->BindData();
  }
}

// Works in two passes: the first notes the last record of each slot, the second applies it, so a
// slot named twice starts one icon load, not two. The noted pointers lead into netAppList, which
// must not change before the second pass ends.
void UIDating::BindData() {
  const MAppmodel* last[kSlotCount] = {};
  for (const MAppmodel& record : netAppList) {
    // A posid of -1 passes this test on the first tab; slotOf then drops it.
    if ((record.posid > 19) != (dtType == 1)) continue;
    const int slot = slotOf(record.posid);
    if (slot >= 0) last[slot] = &record;
  }
  std::string* packages = dtType == 1 ? packagesB : packagesA;
  for (int i = 0; i < kSlotCount; ++i) {
    if (last[i] == nullptr) continue;
    // Empty fields keep the slot's present value. They are not filled from an earlier record of
    // the same slot, as that one was replaced in the first pass.
    if (!last[i]->packagename.empty()) packages[i] = last[i]->packagename;
    if (appIcons[i] != nullptr && !last[i]->iconurl.empty()) appIcons[i]->initNetPic(last[i]->iconurl);
  }
}

void UIDating::BtnClickCallBack(eng::Widget* sender, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended || isReleased()) return;
  const int tag = sender->tag();
  if (tag == kCloseTag) {
    goHome();
  } else if (tag == kFirstTabTag || tag == kSecondTabTag) {
    const int wanted = tag - kFirstTabTag;
    if (wanted == dtType) return;
    // The new panel is laid before this one goes. goHome is not used here, because it would ask
    // the host to show the ad again while a panel is still open.
    if (eng::Scene* running = eng::director().runningScene()) PopDating(*running, wanted);
    removeFromParent();
  } else if (tag >= kFirstSlotTag && tag < kFirstSlotTag + kSlotCount) {
    const int slot = tag - kFirstSlotTag;
    if (DtModel* icon = appIcons[slot]) {
      // DoScaleQuck returns to the scale it finds. A second tap in mid-pulse at 1.05 would
      // otherwise leave the icon at 1.05, so it is stopped and put back to 1 first.
      icon->stopAllActions();
      icon->setScale(1);
      DoScaleQuck(icon, 1.1f);
    }
    showApp(dtType == 1 ? packagesB[slot] : packagesA[slot]);
  }
}

void UIDating::showApp(const std::string& name) { HostBridge::showApp(name); }

void UIDating::showOrHideAd(bool show) { HostBridge::showOrHideAd(show ? 1002 : 1001); }

void UIDating::goHome() {
  showOrHideAd(true);
  removeFromParent();
}

void UIDating::DoScaleQuck(eng::Node* node, float factor) {
  const float s = node->scale();
  node->runAction(eng::sequence(eng::scaleTo(0.2f, s * factor), eng::scaleTo(0.2f, s)));
}

void UIDating::onKeyReleased(int keyCode) {
  if (keyCode != eng::keys::Back || isReleased()) return;
  // The key is claimed before goHome, which removes the panel.
  claimBackKey();
  goHome();
}
