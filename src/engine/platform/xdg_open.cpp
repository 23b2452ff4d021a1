// The desktop's web browser: xdg-open run directly (no shell), reaped on a thread of its own.
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/log.h"
#include "engine/message_box.h"

extern char** environ;

namespace eng {

void openInBrowser(const std::string& url) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    logWarn("host: cannot run xdg-open for %s", url.c_str());
    return;
  }
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace eng
