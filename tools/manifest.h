// The asset manifest and the scan of the code for asset paths, used by the missing-asset check.
//
// Manifest lines (assets/manifest.txt):
//   # comment
//   @name = word word ...          a named list, usable as {@name}
//   path with {a,b,c} {0..7} {@name}   expands to every combination, left to right
//   pending PATH                   a path that will come later (a screen not built yet): reported,
//                                  not a failure (braces expand here too)
//   unused FORMAT                  a format the code has but never fills in: needs no filling
// A line ending in a backslash goes on on the next line.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace tk {

struct Manifest {
  std::vector<std::string> paths;             // expanded, in file order
  std::vector<std::string> pending;           // expanded
  std::vector<std::string> unused;            // formats, as written
  std::vector<std::string> errors;            // "line N: ..." for lines that do not parse
};

Manifest parseManifest(const std::string& text);

// Expands the braces of one line with the given named lists; unknown names or unbalanced braces
// add to `errors` and give no paths.
std::vector<std::string> expandBraces(const std::string& line,
                                      const std::map<std::string, std::vector<std::string>>& lists,
                                      std::string& error);

// An asset path the code names, as it stands in a string literal.
struct NamedPath {
  std::string path;  // may hold printf conversions (%s, %i, %d)
  std::string where; // "file:line"
};

// Every string literal in `source` (comments skipped) that starts with one of the asset roots ("comm/", "picTinker/",
// "snd/", "tinkerkitchen/", "gmore/") and names more than a folder.
std::vector<NamedPath> scanLiterals(const std::string& source, const std::string& fileName);

bool isFormat(const std::string& path);
// True when `path` is one way to fill in the printf conversions of `format`.
bool matchesFormat(const std::string& format, const std::string& path);

}  // namespace tk
