// Every input that once crashed a fuzz target (fuzz/crashes/<name>/) and every seed of its
// corpus (fuzz/corpus/<name>/) goes through the same entry function again. An entry aborts on
// a broken promise, so a failure here is a crash with the input's name in the log above it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "../../fuzz/game_targets.h"
#include "engine/files.h"
#include "engine/log.h"

namespace {

using Entry = void (*)(const std::uint8_t*, std::size_t);

const std::map<std::string, Entry>& entries() {
  static const std::map<std::string, Entry> all = {
      {"settings", &fuzz_entry::settings},
      {"json", &fuzz_entry::json},
      {"layout", &fuzz_entry::layout},
      {"frames", &fuzz_entry::frameList},
      {"command_line", &fuzz_entry::commandLine},
      {"script", &fuzz_entry::script},
      {"int_array", &fuzz_entry::intArray},
      {"scrambled", &fuzz_entry::scrambled},
      {"picture_size", &fuzz_entry::pictureSize},
      {"armature", &fuzz_entry::armature},
      {"icon_reply", &fuzz_entry::iconReply},
      {"app_list", &fuzz_entry::appList},
  };
  return all;
}

TEST(FuzzCorpus, PastCrashesAndSeedsRunCleanly) {
  const std::filesystem::path root = std::filesystem::path(TK_TEST_DATA_DIR).parent_path().parent_path() / "fuzz";
  ASSERT_TRUE(std::filesystem::is_directory(root / "corpus")) << root;
  int seeds = 0;
  for (const auto& [name, entry] : entries()) {
    for (const char* kind : {"corpus", "crashes"}) {
      std::error_code ec;
      for (const auto& file : std::filesystem::directory_iterator(root / kind / name, ec)) {
        if (!file.is_regular_file() || file.path().filename() == "README.md") continue;
        eng::setLogSink([](eng::LogLevel, std::string_view) {});  // readers log every refusal
        eng::files::Bytes bytes = eng::files::readPlainFile(file.path().string());
        SCOPED_TRACE(file.path().string());
        std::fprintf(stderr, "fuzz input %s\n", file.path().c_str());
        entry(bytes.data(), bytes.size());
        seeds += std::string(kind) == "corpus" ? 1 : 0;
      }
    }
  }
  eng::setLogSink({});
  EXPECT_GT(seeds, 0);  // the corpus was found and read
}

}  // namespace
