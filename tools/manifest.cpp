/*
 * Turns the manifest's text into lists of asset paths, and finds the asset paths that C++ source
 * text names. parseManifest joins and sorts the lines and sends path lines through expandBraces,
 * which asks alternatives for the choices in a brace group. Lists are gathered on the way down, so
 * a list has to stand above the lines that use it. A bad line becomes an entry in errors and
 * parsing goes on. scanLiterals works apart from this; isFormat tells whether a path holds printf
 * conversions, and matchesFormat tests a finished path against such a format.
 */
#include "manifest.h"

#include <cctype>
#include <regex>
#include <sstream>

namespace tk {

namespace {

// The \r matters for text with Windows line ends, as std::getline removes the \n alone.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The alternatives of one brace group's body: "a,b", "0..7" or "@name".
bool alternatives(const std::string& body, const std::map<std::string, std::vector<std::string>>& lists,
                  std::vector<std::string>& out, std::string& error) {
  if (!body.empty() && body[0] == '@') {
    auto it = lists.find(body.substr(1));
    if (it == lists.end()) {
      error = "unknown list " + body;
      return false;
    }
    out = it->second;
    return true;
  }
  static const std::regex range(R"((-?\d+)\.\.(-?\d+))");
  std::smatch m;
  if (std::regex_match(body, m, range)) {
    // Both ends are included and a range may run down: 3..1 gives 3, 2, 1. Leading zeros are lost,
    // so 08..10 gives 8, 9, 10.
    const int from = std::stoi(m[1]), to = std::stoi(m[2]);
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1) out.push_back(std::to_string(i));
    return true;
  }
  std::string item;
  std::istringstream in(body);
  while (std::getline(in, item, ',')) out.push_back(item);
  // std::getline gives no empty item after a trailing comma, so it is added here: "a," means "a"
  // or nothing.
  if (!body.empty() && body.back() == ',') out.emplace_back();
  return true;
}

}  // namespace

std::vector<std::string> expandBraces(const std::string& line,
                                      const std::map<std::string, std::vector<std::string>>& lists,
                                      std::string& error) {
  // Starts with one empty string, so that the first literal has something to be appended to.
  // Groups then multiply the results: a{1,2}{x,y} gives a1x, a1y, a2x, a2y, the last group
  // changing fastest.
  std::vector<std::string> result{""};
  std::size_t i = 0;
  while (i < line.size()) {
    const auto open = line.find('{', i);
    const auto literal = line.substr(i, open == std::string::npos ? std::string::npos : open - i);
    if (literal.find('}') != std::string::npos) {
      error = "'}' without '{'";
      return {};
    }
    for (auto& r : result) r += literal;
    if (open == std::string::npos) break;
    const auto close = line.find('}', open);
    if (close == std::string::npos || line.substr(open + 1, close - open - 1).find('{') != std::string::npos) {
      error = "unbalanced '{'";
      return {};
    }
    std::vector<std::string> alts;
    if (!alternatives(line.substr(open + 1, close - open - 1), lists, alts, error)) return {};
    std::vector<std::string> next;
    next.reserve(result.size() * alts.size());
    for (const auto& r : result)
      for (const auto& a : alts) next.push_back(r + a);
    result = std::move(next);
    i = close + 1;
  }
  return result;
}

Manifest parseManifest(const std::string& text) {
  Manifest m;
  std::map<std::string, std::vector<std::string>> lists;
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    // A line ending in a backslash goes on on the next line.
    for (std::string more; !trim(raw).empty() && trim(raw).back() == '\\' && std::getline(in, more); ++number)
      raw = trim(raw).substr(0, trim(raw).size() - 1) + " " + more;
    // After a join, number stands at the last of the joined lines, and errors name that one.
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '@') {
      const auto eq = line.find('=');
      if (eq == std::string::npos) {
        m.errors.push_back("line " + std::to_string(number) + ": a list needs '='");
        continue;
      }
      // A later list of the same name replaces the earlier one; lines already expanded keep their
      // paths.
      lists[trim(line.substr(1, eq - 1))] = words(line.substr(eq + 1));
      continue;
    }
    if (line.rfind("unused ", 0) == 0) {
      m.unused.push_back(trim(line.substr(7)));
      continue;
    }
    const bool pending = line.rfind("pending ", 0) == 0;
    std::string error;
    auto paths = expandBraces(pending ? trim(line.substr(8)) : line, lists, error);
    if (!error.empty()) {
      m.errors.push_back("line " + std::to_string(number) + ": " + error);
      continue;
    }
    auto& into = pending ? m.pending : m.paths;
    into.insert(into.end(), paths.begin(), paths.end());
  }
  return m;
}

// Walks the source character by character and steps over comments and character literals, so that
// a quote inside them does not start a string. A literal is kept when the whole of it matches
// assetPath and it has no escapes.
std::vector<NamedPath> scanLiterals(const std::string& source, const std::string& fileName) {
  static const std::regex assetPath(R"re((comm|picTinker|snd|tinkerkitchen|gmore)/.*)re");
  std::vector<NamedPath> out;
  int line = 1;
  const std::size_t n = source.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = source[i];
    if (c == '\n') {
      ++line;
    } else if (c == '/' && i + 1 < n && source[i + 1] == '/') {
      while (i < n && source[i] != '\n') ++i;
      // Steps back so that the loop's ++i lands on the newline, which is then counted.
      --i;
    } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
      for (i += 2; i + 1 < n && !(source[i] == '*' && source[i + 1] == '/'); ++i)
        if (source[i] == '\n') ++line;
      ++i;
    } else if (c == '\'') {
      for (++i; i < n && source[i] != '\'' && source[i] != '\n'; ++i)
        if (source[i] == '\\') ++i;
    } else if (c == '"') {
      std::string text;
      bool escaped = false;
      for (++i; i < n && source[i] != '"' && source[i] != '\n'; ++i) {
        if (source[i] == '\\') {
          escaped = true;
          ++i;
        }
        text += source[i];
      }
      if (escaped || !std::regex_match(text, assetPath)) continue;
      if (text.back() == '/') continue;                  // a folder, not a file
      if (text.find('.') == std::string::npos) continue; // a name's start, glued on elsewhere
      out.push_back({text, fileName + ":" + std::to_string(line)});
    }
  }
  return out;
}

bool isFormat(const std::string& path) {
  static const std::regex conversion(R"(%[0-9]*[sid])");
  return std::regex_search(path, conversion);
}

// Builds a regex from the format. "icon%02d.png" becomes "icon-?[0-9]+\.png", which takes
// icon10.png and also icon7.png, as the width is not checked. %s takes any text, even none, but
// stays within one folder.
bool matchesFormat(const std::string& format, const std::string& path) {
  std::string pattern;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      std::size_t j = i + 1;
      while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
      if (j < format.size() && format[j] == 's') { pattern += "[^/]*"; i = j; continue; }
      if (j < format.size() && (format[j] == 'i' || format[j] == 'd')) { pattern += "-?[0-9]+"; i = j; continue; }
      if (j < format.size() && format[j] == '%') { pattern += "%"; i = j; continue; }
    }
    // A % that starts no known conversion ends up here and stands for itself.
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return std::regex_match(path, std::regex(pattern));
}

}  // namespace tk
