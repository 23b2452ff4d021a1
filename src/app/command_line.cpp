/*
 * Turns the program's arguments and the text of an input script into checked values, or into
 * nothing plus a message. Both readers stop at the first fault and drop all they had gathered, so
 * a caller never gets a half-filled result. They open no files: paths are kept as strings. Numbers
 * go through parseNumber, which wants the whole text to be the number, and bounds are tested where
 * each value is read.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "engine/input.h"

namespace {

template <class T>
bool parseNumber(const std::string& text, T& value) {
  if (text.empty()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    std::istringstream in(text);
    in >> value;
    // Reaching the end while reading the number shows that nothing follows it: 1.5 passes, while
    // 1.5s stops at the s and is refused, as is a number with a blank after it.
    return !in.fail() && in.eof();
  } else {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports no error for 12x, it just stops at the x, so the end is compared too. A
    // number too large for T sets ec.
    return ec == std::errc() && end == text.data() + text.size();
  }
}

// The largest frame: an 8K screen. Each frame of a larger one costs seconds and gigabytes.
constexpr int kMaxWidth = 7680;
constexpr int kMaxHeight = 4320;
// The clock's start: from 1970 to the end of the year 9999, so that the clock's sums stay in range.
constexpr long long kMaxClockStart = 253402300799LL;

bool parseSize(const std::string& text, int& width, int& height) {
  std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  // 960x540 splits at index 3 into 960 and 540. Only the first x splits, so 960x540x2 leaves
  // 540x2, which is no number. The outputs may already be overwritten when this returns false.
  return parseNumber(text.substr(0, x), width) && parseNumber(text.substr(x + 1), height) && width > 0 &&
         height > 0 && width <= kMaxWidth && height <= kMaxHeight;
}

// An http or https address with exactly one "%s" and no other '%' escapes than %XX, at most
// 1024 characters, no space or control character.
bool isStorePageTemplate(const std::string& text) {
  if (text.size() > 1024 || !(text.starts_with("http://") || text.starts_with("https://"))) return false;
  int slots = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x7f up are refused too, so text outside ASCII has to be percent-encoded.
    if (c <= ' ' || c >= 0x7f) return false;
    if (c != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == 's') {
      ++slots;
      // Moves on to the s; the loop's own step then goes past it.
      ++i;
    } else if (i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      i += 2;
    } else {
      // A doubled percent sign ends here, as does one at the very end of the text.
      return false;
    }
  }
  // A text ending in id=%s&q=%20 counts one slot and passes, since %20 is skipped as an escape.
  return slots == 1;
}

}  // namespace

const char* commandLineUsage() {
  return "usage: tinker-kitchen [options]\n"
         "  --headless              no window; software rendering into an offscreen frame\n"
         "  --size WxH              window or frame size in pixels (default 960x540)\n"
         "  --autoplay              the game plays itself, visit after visit, as a child would\n"
         "  --autoplay-shots DIR    the same, headless without drawing but for a screenshot\n"
         "                          into DIR every five game minutes, and a report each minute\n"
         "  --first-frame-time      headless: draw the first frame as a window would show it and\n"
         "                          print when it was done\n"
         "  --data-dir DIR          where the settings live\n"
         "  --assets DIR            the asset tree (default: next to the binary, or $TK_ASSETS)\n"
         "  --clock-start SECONDS   fixes the clock's current time, so random choices repeat\n"
         "  --run-for SECONDS       quit after this much game time\n"
         "  --start Class[:level]   open this screen first\n"
         "  --script FILE           timed input: tap, drag, key and shot lines\n"
         "  --trace FILE            one line per scene, layer, sound, host call and store write\n"
         "  --host-missing A,B      host methods the host lacks\n"
         "  --host-openday N        the host's getOpenday answer (default 0)\n"
         "  --host-pkg-type N       the host's getPkgType answer (default 0)\n"
         "  --host-comm-agent N     the host's IsShowCommAgent answer (default 1)\n"
         "  --host-gate ask|pass|refuse  the grown-up gate before a page opens (default: ask in a\n"
         "                          window, refuse headless)\n"
         "  --host-store-page URL   the page a passed gate opens, with one %s for the package name\n"
         "  --more-games-mode 0|1   the home screen's more-games button: host page or panel\n"
         "  --app-list-server URL   the cross-promotion panel's app-list server for this run\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error) {
  CommandLine line;
  auto fail = [&](const std::string& message) -> std::optional<CommandLine> {
    if (error != nullptr) *error = message;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--headless") {
      line.headless = true;
      continue;
    }
    if (option == "--autoplay") {
      line.autoplay = true;
      continue;
    }
    if (option == "--first-frame-time") {
      line.firstFrameTime = true;
      continue;
    }
    // The options handled above stand alone; each one below takes the next argument as its value.
    if (!option.starts_with("--")) return fail("unexpected argument " + option);
    // Tested before the name is looked up, so an unknown option standing last is reported as
    // lacking a value.
    if (i + 1 >= args.size()) return fail(option + " needs a value");
    // option refers to the earlier element, so it still names the option in the messages below
    // after i has moved on.
    const std::string& value = args[++i];
    bool ok = true;
    if (option == "--size") {
      ok = parseSize(value, line.width, line.height);
    } else if (option == "--autoplay-shots") {
      line.autoplay = true;
      line.autoplayShots = value;
    } else if (option == "--data-dir") {
      line.dataDir = value;
    } else if (option == "--assets") {
      line.assetsDir = value;
    } else if (option == "--clock-start") {
      long long seconds = 0;
      ok = parseNumber(value, seconds) && seconds >= 0 && seconds <= kMaxClockStart;
      // Stored even when the check failed; the refusal after the chain then discards the whole
      // line.
      line.clockStart = seconds;
    } else if (option == "--run-for") {
      double seconds = 0;
      ok = parseNumber(value, seconds) && seconds >= 0;
      line.runFor = seconds;
    } else if (option == "--start") {
      std::size_t colon = value.find(':');
      // Without a colon, substr takes the whole value and startLevel keeps its default.
      // HomeLayer:2 gives HomeLayer and 2; an empty name, or nothing after the colon, is refused.
      // The level's range is not judged here: createFirstScene does that for dish screens.
      line.startScreen = value.substr(0, colon);
      ok = !line.startScreen.empty() && (colon == std::string::npos || parseNumber(value.substr(colon + 1), line.startLevel));
    } else if (option == "--script") {
      line.scriptFile = value;
    } else if (option == "--trace") {
      line.traceFile = value;
    } else if (option == "--host-missing") {
      std::istringstream names(value);
      // A,,B yields A and B, and giving the option again adds to the names already held.
      for (std::string name; std::getline(names, name, ',');) {
        if (!name.empty()) line.hostMissing.insert(name);
      }
    } else if (option == "--host-openday") {
      ok = parseNumber(value, line.hostOpenday);
    } else if (option == "--host-pkg-type") {
      ok = parseNumber(value, line.hostPkgType);
    } else if (option == "--host-comm-agent") {
      ok = parseNumber(value, line.hostCommAgent);
    } else if (option == "--host-gate") {
      ok = value == "ask" || value == "pass" || value == "refuse";
      line.hostGate = value == "ask" ? CommandLine::Gate::Ask : value == "pass" ? CommandLine::Gate::Pass : CommandLine::Gate::Refuse;
    } else if (option == "--host-store-page") {
      ok = isStorePageTemplate(value);
      line.hostStorePage = value;
    } else if (option == "--app-list-server") {
      ok = value.size() <= 1024;
      line.appListServer = value;
    } else if (option == "--more-games-mode") {
      ok = parseNumber(value, line.moreGamesMode) && (line.moreGamesMode == 0 || line.moreGamesMode == 1);
    } else {
      return fail("unknown option " + option);
    }
    if (!ok) return fail("bad value for " + option + ": " + value);
  }
  return line;
}

std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, std::string* error) {
  std::vector<ScriptStep> steps;
  std::istringstream lines(text);
  int number = 0;
  for (std::string raw; std::getline(lines, raw);) {
    // Counted before blank lines are skipped, so that messages give the line's place in the file.
    ++number;
    // With no # the whole line is kept. The cut comes before the split into words, so a shot's
    // file name can hold neither # nor blanks.
    std::string content = raw.substr(0, raw.find('#'));
    std::istringstream in(content);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) continue;
    auto fail = [&](const char* why) -> std::optional<std::vector<ScriptStep>> {
      if (error != nullptr) *error = "script line " + std::to_string(number) + ": " + why + ": " + raw;
      return std::nullopt;
    };
    ScriptStep step;
    step.line = number;
    if (words.size() < 2 || !parseNumber(words[0], step.time) || step.time < 0) return fail("expected a time and a command");
    const std::string& command = words[1];
    auto number_at = [&](std::size_t index, float& value) { return index < words.size() && parseNumber(words[index], value); };
    if (command == "tap") {
      step.kind = ScriptStep::Kind::Tap;
      // The exact count refuses extra words as well as missing ones.
      if (words.size() != 4 || !number_at(2, step.from.x) || !number_at(3, step.from.y)) return fail("tap X Y");
      step.to = step.from;
    } else if (command == "drag") {
      step.kind = ScriptStep::Kind::Drag;
      float seconds = 0;
      if (words.size() != 7 || !number_at(2, step.from.x) || !number_at(3, step.from.y) || !number_at(4, step.to.x) ||
          !number_at(5, step.to.y) || !number_at(6, seconds) || seconds < 0) {
        return fail("drag X1 Y1 X2 Y2 SECONDS");
      }
      step.duration = seconds;
    } else if (command == "key") {
      step.kind = ScriptStep::Kind::Key;
      if (words.size() != 3) return fail("key back|menu|CODE");
      if (words[2] == "back") {
        step.keyCode = eng::keys::Back;
      } else if (words[2] == "menu") {
        step.keyCode = eng::keys::Menu;
      } else if (!parseNumber(words[2], step.keyCode)) {
        return fail("key back|menu|CODE");
      }
    } else if (command == "wait-net") {
      step.kind = ScriptStep::Kind::WaitNet;
      if (words.size() != 2) return fail("wait-net");
    } else if (command == "shot") {
      step.kind = ScriptStep::Kind::Shot;
      if (words.size() != 3) return fail("shot FILE");
      step.file = words[2];
    } else {
      return fail("unknown command");
    }
    steps.push_back(std::move(step));
  }
  // Lines may stand in any order in the file. Stability matters for equal times: with times 2, 1,
  // 1 the second line comes first, then the third, then the first, so a tap and a shot at one
  // moment keep their written order.
  std::stable_sort(steps.begin(), steps.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.time < b.time; });
  return steps;
}
