// libFuzzer entry for the cross-promotion panel's app-list reader; see game_targets.h.
#include "game_targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::setLogSink([](eng::LogLevel, std::string_view) {});  // readers log every refusal
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_entry::appList(data, size);
  return 0;
}
