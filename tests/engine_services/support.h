// Helpers shared by the engine service tests: a scratch folder and a log catcher.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tk-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    path_ = made != nullptr ? std::string(made) + "/" : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }  // ends with '/'
  std::string file(const std::string& name) const { return path_ + name; }

  // Writes a file under the folder (creating subfolders) and returns its full path.
  std::string write(const std::string& name, const std::string& content) const {
    std::filesystem::path full = path_ + name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full.string();
  }

 private:
  std::string path_;
};

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string text(const eng::files::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Collects every log line while it lives (from any thread).
class LogCapture {
 public:
  LogCapture() {
    eng::setLogSink([this](eng::LogLevel, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() { eng::setLogSink({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // How many lines contain the given text.
  int count(const std::string& part) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const std::string& line : lines_) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Keeps the process-wide search paths, read hook and writable folder of a test from leaking
// into the next one.
class FileStateGuard {
 public:
  FileStateGuard() : paths_(eng::files::searchPaths()) {}
  ~FileStateGuard() {
    eng::files::setReadHook({});
    eng::files::setWritableDir({});
    if (paths_.empty()) {
      eng::files::setAssetRoot({});
    } else {
      eng::files::setAssetRoot(paths_.front());
      for (std::size_t i = 1; i < paths_.size(); ++i) eng::files::addSearchPath(paths_[i]);
    }
  }
  FileStateGuard(const FileStateGuard&) = delete;
  FileStateGuard& operator=(const FileStateGuard&) = delete;

 private:
  std::vector<std::string> paths_;
};

// A PNG of one colour, or of colour(x, y) as 0xRRGGBB with y down, written by SDL_image; the
// real decoder reads it back.
std::string writePng(const std::string& path, int width, int height);
std::string writePng(const std::string& path, int width, int height, const std::function<std::uint32_t(int x, int y)>& colour);
// A JPEG of one colour (0xRRGGBB), written by SDL_image.
std::string writeJpeg(const std::string& path, int width, int height, std::uint32_t colour);

}  // namespace testing_support
