// tk-test-server LIST DIR -- PROGRAM ARGS...: serves DIR on 127.0.0.1 (see test_server.h) with LIST
// copied in as hubgame_do.jsp and ten icons icon1.png ... icon10.png made at start, while PROGRAM
// runs with "{PORT}" in its arguments replaced by the server's port; exits with its status.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/png_writer.h"
#include "test_server.h"

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[3]) != "--") {
    std::fprintf(stderr, "usage: tk-test-server LIST DIR -- PROGRAM ARGS...\n");
    return 2;
  }
  const std::filesystem::path dir = argv[2];
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(argv[1], dir / "hubgame_do.jsp", std::filesystem::copy_options::overwrite_existing);
  // Bright round icons, 128 px, each its own colour.
  const std::uint32_t colours[] = {0xE8483BFF, 0xF28C28FF, 0xFFD93DFF, 0x5DBB46FF, 0x4FA8D8FF,
                                   0x8E5DB8FF, 0xF7A1C4FF, 0xB5703CFF, 0x3E8E2FFF, 0x4A6FD8FF};
  for (int i = 0; i < 10; ++i) {
    const std::uint32_t colour = colours[i];
    const testpng::Bytes png = testpng::png(128, 128, [colour](int x, int y) {
      const int dx = x - 64, dy = y - 64;
      const int d = dx * dx + dy * dy;
      if (d < 40 * 40) return d < 20 * 20 ? 0xFFFFFFFFu : colour;
      return 0xFFF6E5FFu;
    });
    std::FILE* f = std::fopen((dir / ("icon" + std::to_string(i + 1) + ".png")).c_str(), "wb");
    if (f == nullptr) return 2;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
  testnet::TestServer server(dir);
  std::vector<std::string> args;
  for (int i = 4; i < argc; ++i) {
    std::string arg = argv[i];
    for (std::size_t at = arg.find("{PORT}"); at != std::string::npos; at = arg.find("{PORT}")) {
      arg.replace(at, 6, std::to_string(server.port()));
    }
    args.push_back(arg);
  }
  std::vector<char*> childArgv;
  for (std::string& a : args) childArgv.push_back(a.data());
  childArgv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, childArgv[0], nullptr, nullptr, childArgv.data(), environ) != 0) {
    std::fprintf(stderr, "tk-test-server: cannot run %s\n", childArgv[0]);
    return 2;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
