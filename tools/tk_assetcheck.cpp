// tk-assetcheck --root ASSET-ROOT --manifest FILE --src DIR...: the missing-asset check.
// Every asset path named in a string literal of the code or of a layout file (C++ sources and
// .json files under each --src folder), and every path of the manifest, must be a file in the
// built tree. A path the code builds from a printf format (".../choice_%s.vexth")
// cannot be checked by itself: the manifest must hold at least one filling of it, and those
// fillings are checked like every other manifest path.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "manifest.h"
#include "tool_io.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  fs::path root, manifestFile;
  std::vector<fs::path> sourceDirs;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--root")) root = argv[i + 1];
    else if (!std::strcmp(argv[i], "--manifest")) manifestFile = argv[i + 1];
    else if (!std::strcmp(argv[i], "--src")) sourceDirs.emplace_back(argv[i + 1]);
  }
  if (root.empty() || manifestFile.empty()) {
    std::fprintf(stderr, "usage: tk-assetcheck --root ASSET-ROOT --manifest FILE [--src DIR]...\n");
    return 2;
  }
  int failures = 0;
  auto text = tk::readBytes(manifestFile);
  if (!text) {
    std::printf("cannot read the manifest %s\n", manifestFile.c_str());
    return 1;
  }
  const tk::Manifest manifest = tk::parseManifest(std::string(text->begin(), text->end()));
  for (const auto& e : manifest.errors) {
    std::printf("%s: %s\n", manifestFile.c_str(), e.c_str());
    ++failures;
  }

  std::vector<tk::NamedPath> named;
  for (const auto& dir : sourceDirs) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".hpp" || ext == ".cc" || ext == ".json"))
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      auto source = tk::readBytes(f);
      if (!source) continue;
      auto found = tk::scanLiterals(std::string(source->begin(), source->end()),
                                    fs::relative(fs::absolute(f), fs::absolute(dir).parent_path()).string());
      named.insert(named.end(), found.begin(), found.end());
    }
  }

  // path -> where it is asked for
  std::vector<std::pair<std::string, std::string>> required;
  int formats = 0;
  for (const auto& n : named) {
    if (!tk::isFormat(n.path)) {
      required.emplace_back(n.path, n.where);
      continue;
    }
    ++formats;
    const auto fills = [&](const std::string& p) { return tk::matchesFormat(n.path, p); };
    const bool filled = std::any_of(manifest.paths.begin(), manifest.paths.end(), fills) ||
                        std::any_of(manifest.pending.begin(), manifest.pending.end(), fills) ||
                        std::find(manifest.unused.begin(), manifest.unused.end(), n.path) != manifest.unused.end();
    if (!filled) {
      std::printf("format \"%s\" (%s) has no filling in %s\n", n.path.c_str(), n.where.c_str(),
                  manifestFile.filename().c_str());
      ++failures;
    }
  }
  for (const auto& p : manifest.paths) required.emplace_back(p, manifestFile.filename().string());

  const std::set<std::string> pending(manifest.pending.begin(), manifest.pending.end());
  int waiting = 0;
  for (const auto& p : pending) {
    if (fs::is_regular_file(root / p)) std::printf("note: \"%s\" is made now; its pending line can go\n", p.c_str());
    else ++waiting;
  }
  std::set<std::string> reported;
  int missing = 0;
  for (const auto& [path, where] : required) {
    if (fs::is_regular_file(root / path) || pending.count(path) || !reported.insert(path).second) continue;
    std::printf("missing \"%s\" (%s)\n", path.c_str(), where.c_str());
    ++missing;
  }
  std::printf("asset check: %zu paths named in the code (%d formats), %zu in the manifest, %d pending, %d missing\n",
              named.size(), formats, manifest.paths.size(), waiting, missing);
  return failures + missing == 0 ? 0 : 1;
}
