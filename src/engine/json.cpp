#include "engine/json.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/log.h"

namespace eng::json {
namespace {

constexpr std::size_t kDefaultMaxBytes = 4u * 1024u * 1024u;
constexpr int kDefaultMaxDepth = 64;

// The first byte at which the nesting of arrays and objects goes past maxDepth, or npos.
// Brackets inside strings do not count; the scan needs no memory, so it runs before the parser
// builds anything.
std::size_t tooDeepAt(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > maxDepth) return i;
        break;
      case ']':
      case '}': --depth; break;  // unbalanced text is the parser's to report
      default: break;
    }
  }
  return std::string_view::npos;
}

std::string printable(std::string_view what) { return what.empty() ? std::string("JSON text") : std::string(what); }

}  // namespace

std::optional<nlohmann::json> parse(std::string_view text, std::string_view what, Limits limits) {
  const std::size_t maxBytes = limits.maxBytes != 0 ? limits.maxBytes : kDefaultMaxBytes;
  const int maxDepth = limits.maxDepth > 0 ? limits.maxDepth : kDefaultMaxDepth;
  const std::string name = printable(what);

  if (text.size() > maxBytes) {
    logWarn("%s: not read, %zu bytes is more than the limit of %zu", name.c_str(), text.size(), maxBytes);
    return std::nullopt;
  }
  if (std::size_t at = tooDeepAt(text, maxDepth); at != std::string_view::npos) {
    logWarn("%s: not read, nested deeper than %d at byte %zu", name.c_str(), maxDepth, at);
    return std::nullopt;
  }
  try {
    // A number too large for a double reads as infinity, which no JSON writer produces and which
    // turns into undefined behaviour when converted to an int: such a document is refused.
    bool overflow = false;
    auto checkNumbers = [&overflow](int, nlohmann::json::parse_event_t event, nlohmann::json& value) {
      if (event == nlohmann::json::parse_event_t::value && value.is_number_float() &&
          !std::isfinite(value.get<double>())) {
        overflow = true;
      }
      return true;
    };
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), checkNumbers);
    if (!overflow) return document;
    logWarn("%s: not read, a number is out of range", name.c_str());
    return std::nullopt;
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte counts from 1; our offsets count from 0, as the depth scan's do.
    logWarn("%s: not JSON at byte %zu: %s", name.c_str(), e.byte > 0 ? e.byte - 1 : 0, e.what());
  } catch (const std::exception& e) {
    logWarn("%s: not read: %s", name.c_str(), e.what());
  }
  return std::nullopt;
}

}  // namespace eng::json
