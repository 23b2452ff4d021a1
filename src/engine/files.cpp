/*
 * Finds, reads and writes files for the engine. Names are resolved against an ordered list of
 * folders, and reads may be answered by a hook before the disk is tried; the folder list, the hook
 * and the writable folder live in one shared state. Reads report failure as empty bytes or size 0,
 * writes as false. Files can be overwritten in place or replaced through a temporary file and a
 * rename, with a separate sweep for temporaries that an interrupted run left behind.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/log.h"

namespace eng::files {
namespace {

struct FileState {
  std::vector<std::string> searchPaths;
  ReadHook hook;
  std::string writableDir;
  bool writableReady = false;
};

// Built on first use, so a call from another file's static initialiser finds it ready.
FileState& state() {
  static FileState s;
  return s;
}

// An empty folder stays empty; a slash added to it would turn it into the filesystem root.
std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

// The error_code overload turns a failed lookup into false instead of an exception.
bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string defaultWritableDir() {
  // A relative XDG_DATA_HOME is passed over, and HOME is tried next.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return withSlash(xdg) + "tinker-kitchen/";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return withSlash(home) + ".local/share/tinker-kitchen/";
  }
  return "./tinker-kitchen-data/";
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so each pass continues from what is already done; a
    // signal before any byte was written (EINTR) just repeats the call.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void setAssetRoot(std::string folder) {
  state().searchPaths.clear();
  addSearchPath(std::move(folder));
}

void addSearchPath(std::string folder) {
  if (!folder.empty()) state().searchPaths.push_back(withSlash(std::move(folder)));
}

const std::vector<std::string>& searchPaths() { return state().searchPaths; }

std::string fullPath(std::string_view name) {
  if (name.empty()) return {};
  std::string plain(name);
  if (plain.front() == '/') return isRegularFile(plain) ? plain : std::string{};
  // Folders are tried in the order they were added, so the first one holding the name hides the
  // later ones.
  for (const std::string& folder : state().searchPaths) {
    std::string candidate = folder + plain;
    if (isRegularFile(candidate)) return candidate;
  }
  return {};
}

bool exists(std::string_view name) { return !fullPath(name).empty(); }

Bytes readPlainFile(const std::string& path) {
  if (path.empty()) return {};
  // Non-blocking, so that a pipe in the file's place fails the regular-file check below instead
  // of holding the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return {};
  }
  // One allocation of the size the file has now; a file that grows meanwhile is read on.
  Bytes bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  int error = 0;
  for (;;) {
    std::uint8_t spill[4096];
    // Once the buffer is full, reads go to the spill and are appended. With 10 bytes expected and
    // 15 found, the first read fills 10, the spill brings 5, and the next read returns 0 and ends
    // the loop.
    const bool room = done < bytes.size();
    std::uint8_t* into = room ? bytes.data() + done : spill;
    ssize_t n = ::read(fd, into, room ? bytes.size() - done : sizeof spill);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    if (!room) bytes.insert(bytes.end(), spill, spill + n);
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (error != 0) {
    logWarn("could not read file %s: %s", path.c_str(), std::strerror(error));
    return {};
  }
  // Cuts the unused tail when the file shrank after its size was taken.
  bytes.resize(done);
  return bytes;
}

Bytes readFile(std::string_view name) {
  std::string path = fullPath(name);
  if (state().hook) {
    // The hook also runs when the path is empty, so it can supply a name that no folder holds;
    // nullopt falls through to the disk. exists and fileSize do not ask it.
    if (std::optional<Bytes> hooked = state().hook(name, path)) return std::move(*hooked);
  }
  if (path.empty()) return {};
  return readPlainFile(path);
}

std::uintmax_t fileSize(std::string_view name) {
  const std::string path = fullPath(name);
  if (path.empty()) return 0;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

void setReadHook(ReadHook hook) { state().hook = std::move(hook); }

std::string writableDir() {
  FileState& s = state();
  if (s.writableDir.empty()) s.writableDir = defaultWritableDir();
  // Creation is tried again on each call until it succeeds; the path is returned either way.
  if (!s.writableReady) {
    std::error_code ec;
    std::filesystem::create_directories(s.writableDir, ec);
    if (ec) {
      logError("could not create the writable directory %s: %s", s.writableDir.c_str(), ec.message().c_str());
    } else {
      s.writableReady = true;
    }
  }
  return s.writableDir;
}

void setWritableDir(std::string folder) {
  state().writableDir = withSlash(std::move(folder));
  state().writableReady = false;
}

bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    logError("could not open %s for writing: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = writeAll(fd, bytes);
  // close comes first in the expression so that it runs even after a failed write; it can itself
  // report a write error.
  ok = (::close(fd) == 0) && ok;
  if (!ok) logError("could not write %s", path.c_str());
  return ok;
}

bool writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::path target(path);
  std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // The temporary sits in the target's own folder because rename cannot cross filesystems.
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    logError("could not create a temporary file beside %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // mkstemp creates the file with mode 0600, hence the fchmod. The data is synced before the
  // rename, so that after a crash the new name does not stand for unwritten contents.
  bool ok = writeAll(fd, bytes) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    logError("could not replace %s: %s", path.c_str(), std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself durable; the result does not depend on it.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

// Call it only while no writeFileAtomic for the same path is under way, since its live temporary
// matches too.
void removeAtomicLeftovers(const std::string& path) {
  std::filesystem::path target(path);
  std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string prefix = "." + target.filename().string() + ".";
  constexpr std::size_t kSuffix = 6;  // mkstemp's XXXXXX
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // For "save.json" the prefix ".save.json." has 11 characters, so only names of exactly 17
    // match.
    if (name.size() == prefix.size() + kSuffix && name.compare(0, prefix.size(), prefix) == 0) {
      std::error_code removeError;
      std::filesystem::remove(it->path(), removeError);
    }
  }
}

std::string executableDir() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return withSlash(self.parent_path().string());
}

}  // namespace eng::files
