#include "engine/json.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "engine/log.h"

namespace eng::json {
namespace {

constexpr std::size_t kDefaultMaxBytes = 4u * 1024u * 1024u;
constexpr int kDefaultMaxDepth = 64;

struct Scan {
  std::size_t tooDeepAt = std::string_view::npos;  // first byte nested past the limit
  bool mayOverflow = false;  // a number with an exponent or with very many digits
};

// One pass over the text before the parser builds anything. Brackets inside strings do not
// count (strings are skipped with memchr: most of a layout's bytes are in them). A number can
// only come out of range of a double (and read as infinity) with an exponent or with more than
// 308 digits; only then is the parsed document searched for one.
Scan scan(std::string_view text, int maxDepth) {
  Scan result;
  int depth = 0;
  int digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      // Jump to the closing quote: one not preceded by an odd number of backslashes.
      for (;;) {
        const void* found = std::memchr(text.data() + i + 1, '"', text.size() - i - 1);
        if (found == nullptr) return result;  // unterminated: the parser's to report
        i = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        std::size_t slashes = 0;
        while (text[i - 1 - slashes] == '\\') ++slashes;
        if (slashes % 2 == 0) break;
      }
      digits = 0;
      continue;
    }
    const bool afterDigit = digits > 0;
    digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
    switch (c) {
      case '[':
      case '{':
        if (++depth > maxDepth) {
          result.tooDeepAt = i;
          return result;
        }
        break;
      case ']':
      case '}': --depth; break;  // unbalanced text is the parser's to report
      case 'e':
      case 'E': result.mayOverflow = result.mayOverflow || afterDigit; break;  // an exponent
      default:
        if (digits > 308) result.mayOverflow = true;
        break;
    }
  }
  return result;
}

bool hasInfinity(const nlohmann::json& document) {
  std::vector<const nlohmann::json*> stack{&document};
  while (!stack.empty()) {
    const nlohmann::json* value = stack.back();
    stack.pop_back();
    if (value->is_number_float() && !std::isfinite(value->get<double>())) return true;
    if (value->is_structured()) {
      for (const nlohmann::json& item : *value) stack.push_back(&item);
    }
  }
  return false;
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
  // The parser stops at a NUL byte after a whole value, and would take what follows for the end.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    logWarn("%s: not JSON at byte %zu: a NUL byte", name.c_str(), nul);
    return std::nullopt;
  }
  const Scan scanned = scan(text, maxDepth);
  if (scanned.tooDeepAt != std::string_view::npos) {
    logWarn("%s: not read, nested deeper than %d at byte %zu", name.c_str(), maxDepth, scanned.tooDeepAt);
    return std::nullopt;
  }
  try {
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end());
    // Infinity is no JSON value, and it turns into undefined behaviour when converted to an int.
    if (!scanned.mayOverflow || !hasInfinity(document)) return document;
    logWarn("%s: not read, a number is out of range", name.c_str());
    return std::nullopt;
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte counts from 1; our offsets count from 0, as the depth scan's do.
    // The parser's message quotes the text it last read, which may hold line breaks or other
    // control bytes: they are shown as spaces so that the message stays one log line.
    std::string why = e.what();
    for (char& c : why) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    logWarn("%s: not JSON at byte %zu: %s", name.c_str(), e.byte > 0 ? e.byte - 1 : 0, why.c_str());
  } catch (const std::exception& e) {
    logWarn("%s: not read: %s", name.c_str(), e.what());
  }
  return std::nullopt;
}

}  // namespace eng::json
