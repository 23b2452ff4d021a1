// Files: search paths, whole-file reads through one replaceable hook, a writable directory.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::files {

using Bytes = std::vector<std::uint8_t>;

// Search paths, tried in order for relative names. setAssetRoot clears them and makes the
// given folder the first one (an empty folder leaves none).
void setAssetRoot(std::string folder);
void addSearchPath(std::string folder);
const std::vector<std::string>& searchPaths();

// The full path of a name: an absolute name as it stands, a relative one joined with the first
// search path under which it exists. Empty when the file is found nowhere.
std::string fullPath(std::string_view name);
bool exists(std::string_view name);

// The whole file, read through the read hook when one is set; empty when it cannot be read.
Bytes readFile(std::string_view name);
// The size in bytes of the file a name resolves to (before any read hook), or 0 when there is none.
std::uintmax_t fileSize(std::string_view name);
// The whole file at a full path, never through the hook; empty when it cannot be read.
Bytes readPlainFile(const std::string& path);

// The game's hook for chosen files. It sees every readFile call with the name as passed and
// its full path, and returns the bytes, or nullopt to let the ordinary read go on.
using ReadHook = std::function<std::optional<Bytes>(std::string_view name, const std::string& fullPath)>;
void setReadHook(ReadHook hook);

// The writable directory, created on first use; ends with '/'. Default:
// $XDG_DATA_HOME/tinker-kitchen, else ~/.local/share/tinker-kitchen (the --data-dir option sets it).
std::string writableDir();
void setWritableDir(std::string folder);

// Plain write of a whole file (created or truncated). False with a log line on failure.
bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes);
// Atomic replacement: temporary file in the same folder, fsync, rename, fsync of the folder.
// A crash at any moment leaves the old or the new file, never a torn one.
bool writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
// Removes the temporary files that writeFileAtomic calls for this path left behind when the
// process was killed in the middle; the store that owns the path calls it when it loads.
void removeAtomicLeftovers(const std::string& path);

// Folder of the running executable (for finding the asset root next to it); empty if unknown.
std::string executableDir();

}  // namespace eng::files
