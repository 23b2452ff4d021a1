// The first frame after start: the game binary launched headless with --first-frame-time draws its
// first frame (the home screen) as a window would show it and prints when that was done. Seven
// launches; the fastest counts, as other work on the machine only ever adds time.
// BENCH first_frame_ms: from the start of main to the end of the first drawn frame, in
//   milliseconds (<= 120); beside it the same from the launch (the loader and the libraries too).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files.h"

extern char** environ;

namespace {

struct Launch {
  bool ok = false;
  double fromMain = 0, fromLaunch = 0;  // ms
};

Launch launch(const std::string& binary, const std::string& dataDir) {
  int out[2];
  if (::pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {binary, "--headless", "--first-frame-time", "--run-for", "0.05", "--data-dir", dataDir,
                                   "--clock-start", "1797940800"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  if (spawned != 0) return {};
  int status = 0;
  ::waitpid(pid, &status, 0);
  Launch l;
  long long doneMicros = 0;
  const std::size_t at = text.find("first-frame ");
  if (at == std::string::npos || std::sscanf(text.c_str() + at, "first-frame %lf ms after main started, at %lld us", &l.fromMain, &doneMicros) != 2)
    return {};
  const long long startMicros = std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
  l.fromLaunch = static_cast<double>(doneMicros - startMicros) / 1000.0;
  l.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return l;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const std::string binary = (fs::path(eng::files::executableDir()) / "../src/desktop/tinker-kitchen").lexically_normal().string();
  const std::string dataDir = (fs::temp_directory_path() / "tk-bench_first_frame-data").string();
  if (!fs::exists(binary)) {
    std::fprintf(stderr, "bench_first_frame: no game binary at %s\n", binary.c_str());
    return 1;
  }
  double fromMain = 1e9, fromLaunch = 1e9;
  for (int run = 0; run < 7; ++run) {
    const Launch l = launch(binary, dataDir);
    if (!l.ok) {
      std::fprintf(stderr, "bench_first_frame: the game binary did not report its first frame\n");
      return 1;
    }
    fromMain = std::min(fromMain, l.fromMain);
    fromLaunch = std::min(fromLaunch, l.fromLaunch);
  }
  std::printf("BENCH first_frame_ms %.1f target <=120 (from the start of main; %.1f ms from the launch)\n", fromMain, fromLaunch);
  return 0;
}
