// Settings store: typed values with defaults, the file round trip, corrupt files set aside,
// and the file surviving a writer killed at any moment.
#include "engine/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "support.h"

using eng::Settings;
using testing_support::LogCapture;
using testing_support::readText;
using testing_support::TempDir;

namespace {

TEST(Settings, TypedValuesWithFallbacksForMissingAndMistypedKeys) {
  TempDir dir;
  Settings store(dir.file("settings.json"));
  store.setBool("sound", true);
  store.setInt("highScore", -12);
  store.setString("lastLoadDate", "2026_12_22");

  EXPECT_TRUE(store.getBool("sound"));
  EXPECT_EQ(store.getInt("highScore"), -12);
  EXPECT_EQ(store.getString("lastLoadDate"), "2026_12_22");
  // Missing keys and keys of another type give the fallback.
  EXPECT_TRUE(store.getBool("missing", true));
  EXPECT_FALSE(store.getBool("missing"));
  EXPECT_EQ(store.getInt("missing", 7), 7);
  EXPECT_EQ(store.getString("missing", "x"), "x");
  EXPECT_EQ(store.getInt("sound", 5), 5);
  EXPECT_FALSE(store.getBool("highScore"));
  EXPECT_EQ(store.getString("highScore", "fb"), "fb");
  EXPECT_TRUE(store.has("sound"));
  EXPECT_FALSE(store.has("missing"));
  // A set replaces the type as well as the value.
  store.setString("sound", "loud");
  EXPECT_EQ(store.getString("sound"), "loud");
  EXPECT_TRUE(store.getBool("sound", true));
}

TEST(Settings, FlushedValuesAreReadBackByTheNextStore) {
  TempDir dir;
  const std::string path = dir.file("deeper/folder/settings.json");  // folders made on flush
  {
    Settings store(path);
    store.setBool("isFirstTime", false);
    store.setInt("dlvl", 3);
    store.setInt("min", INT32_MIN);
    store.setString("text", "quote \" backslash \\ newline \n unicode \xc3\xa9");
    store.setString("empty", "");
    ASSERT_TRUE(store.flush());
    store.setInt("dlvl", 4);  // not flushed: not on disk
  }
  Settings again(path);
  EXPECT_FALSE(again.getBool("isFirstTime", true));
  EXPECT_EQ(again.getInt("dlvl"), 3);
  EXPECT_EQ(again.getInt("min"), INT32_MIN);
  EXPECT_EQ(again.getString("text"), "quote \" backslash \\ newline \n unicode \xc3\xa9");
  EXPECT_TRUE(again.has("empty"));
  // The file is plain JSON a person can read.
  EXPECT_EQ(readText(path).front(), '{');
}

TEST(Settings, TheWriteObserverSeesEverySetAsText) {
  TempDir dir;
  std::vector<std::string> seen;
  Settings::setWriteObserver([&](std::string_view key, std::string_view value) {
    seen.push_back(std::string(key) + "=" + std::string(value));
  });
  Settings store(dir.file("settings.json"));
  store.setBool("backGroundMusic", true);
  store.setBool("sound", false);
  store.setInt("dlvl", -3);
  store.setString("lastLoadDate", "");
  store.flush();
  Settings::setWriteObserver({});
  store.setInt("after", 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"backGroundMusic=true", "sound=false", "dlvl=-3", "lastLoadDate="}));
}

// The browser copies the writable folder to its lasting storage from this observer: it must run
// once the file holds the new values, and not for a flush that wrote nothing.
TEST(Settings, TheFlushObserverRunsAfterEveryFlushThatWroteTheFile) {
  TempDir dir;
  const std::string path = dir.file("settings.json");
  std::vector<std::string> seen;  // the file's text at each call
  Settings::setFlushObserver([&] { seen.push_back(readText(path)); });
  Settings store(path);
  store.setBool("backGroundMusic", false);
  EXPECT_TRUE(store.flush());
  EXPECT_TRUE(store.flush());  // the same values again: nothing written, nothing copied
  store.setBool("sound", true);
  EXPECT_TRUE(store.flush());
  // A folder in the way of the file: the flush fails and nothing is copied.
  const std::string blocked = dir.write("not-a-folder", "x") + "/settings.json";
  Settings elsewhere(blocked);
  elsewhere.setBool("sound", true);
  {
    LogCapture log;
    EXPECT_FALSE(elsewhere.flush());
  }
  Settings::setFlushObserver({});
  EXPECT_TRUE(store.flush());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("\"backGroundMusic\": false"), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("\"sound\": true"), std::string::npos) << seen[1];
}

TEST(Settings, MembersThatAreNotSettingsAreSkippedAndTheRestKept) {
  auto values = Settings::parse(
      R"({"ok": 1, "flag": true, "name": "n", "float": 1.5, "null": null, "list": [1], "obj": {},
          "huge": 4294967296, "neg": -2147483648})");
  ASSERT_TRUE(values);
  EXPECT_EQ(values->size(), 4u);
  EXPECT_EQ(std::get<int>(values->at("ok")), 1);
  EXPECT_EQ(std::get<int>(values->at("neg")), INT32_MIN);
  EXPECT_TRUE(std::get<bool>(values->at("flag")));
  EXPECT_EQ(std::get<std::string>(values->at("name")), "n");
}

TEST(Settings, ACorruptFileIsSetAsideAndReadingStartsFromDefaults) {
  const std::string cases[] = {
      "",                             // empty
      "{\"sound\": true, \"dlv",       // cut in the middle
      "[true, 1]",                     // not an object
      "\"settings\"",
      std::string("\x00\xff\x13garbage", 10),
      std::string(100, '{'),           // nested past the limit
      "{\"a\": 1} trailing",
  };
  for (const std::string& content : cases) {
    TempDir dir;
    LogCapture log;
    const std::string path = dir.write("settings.json", content);
    dir.write("settings.json.corrupt-1", "an earlier one");
    Settings store(path);
    EXPECT_FALSE(store.has("sound")) << content;
    EXPECT_FALSE(std::filesystem::exists(path)) << content;
    EXPECT_EQ(readText(dir.file("settings.json.corrupt-2")), content);
    EXPECT_EQ(readText(dir.file("settings.json.corrupt-1")), "an earlier one");
    EXPECT_EQ(log.count("settings.json.corrupt-2"), 1) << content;
    // The next flush writes a good file again.
    store.setBool("sound", true);
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(Settings(path).getBool("sound"));
  }
}

// What is not a settings file is looked at before it is opened or read: set aside with a line
// saying what it is, never read whole, never waited on.
TEST(Settings, WhatIsNotASettingsFileIsSetAsideWithoutBeingRead) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* said;
  };
  const Case cases[] = {
      {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }, "is a directory"},
      {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "is a pipe"},
      {"a file over the limit",
       [](const std::string& p) {
         std::ofstream{p};
         // Sparse: 3 GiB on paper, nothing on disk; a read of it would take the 3 GiB.
         std::filesystem::resize_file(p, 3ull << 30);
       },
       "over the limit"},
      {"valid JSON, then a NUL byte and more",
       [](const std::string& p) { std::ofstream(p) << "{\"sound\": true}" << '\0' << "{\"sound\": false}"; },
       "NUL byte"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    LogCapture log;
    const std::string path = dir.file("settings.json");
    c.make(path);
    Settings store(path);
    EXPECT_FALSE(store.has("sound")) << c.name;
    EXPECT_TRUE(std::filesystem::exists(dir.file("settings.json.corrupt-1"))) << c.name;
    EXPECT_EQ(log.count(c.said), 1) << c.name;
    store.setBool("sound", true);
    EXPECT_TRUE(store.flush()) << c.name;
    EXPECT_TRUE(Settings(path).getBool("sound")) << c.name;
  }
}

// Root reads every file, so as root the store is tried in a child that has given up root.
TEST(Settings, AFileThatCannotBeReadIsKeptAndNeverWrittenOver) {
  TempDir dir;
  const std::string text = "{\"sound\": true, \"dlvl\": 3}";
  const std::string path = dir.write("settings.json", text);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions(path, std::filesystem::perms::none);
  auto tryIt = [&]() -> int {  // 0 when everything holds, else the number of the check that failed
    LogCapture log;
    Settings store(path);
    if (!store.unreadable() || store.has("sound")) return 1;
    if (log.count("could not read") != 1) return 2;
    store.setBool("sound", false);
    if (store.flush() || store.flush()) return 3;
    if (log.count("not writing") != 1) return 4;
    return 0;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(tryIt(), 0);
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(9);
      ::_exit(tryIt());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(readText(path), text);
  EXPECT_FALSE(std::filesystem::exists(dir.file("settings.json.corrupt-1")));
}

TEST(Settings, AFileCutAtAnyByteGivesAllTheValuesOrNone) {
  Settings::Values full{{"isFirstTime", false}, {"dlvl", 3}, {"lastLoadDate", std::string("2026_12_22")},
                        {"sound", true}};
  const std::string text = Settings::serialize(full);
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    TempDir dir;
    LogCapture log;
    const std::string path = dir.write("settings.json", text.substr(0, cut));
    Settings store(path);
    bool whole = store.has("isFirstTime") && store.has("dlvl") && store.has("lastLoadDate") && store.has("sound");
    bool none = !store.has("isFirstTime") && !store.has("dlvl") && !store.has("lastLoadDate") && !store.has("sound");
    EXPECT_TRUE(whole || none) << "cut at " << cut;
    // Only the missing final newline may be lost and the file still read.
    EXPECT_EQ(whole, cut == text.size() - 1) << "cut at " << cut;
  }
}

TEST(Settings, TheSharedStoreLivesInTheWritableFolder) {
  testing_support::FileStateGuard guard;
  TempDir dir;
  eng::files::setWritableDir(dir.file("data"));
  Settings::resetShared();
  Settings::shared().setInt("dlvl", 3);
  ASSERT_TRUE(Settings::shared().flush());
  EXPECT_EQ(Settings::shared().filePath(), dir.file("data/settings.json"));
  Settings::shared().setInt("dlvl", 9);  // unflushed, forgotten by the reset
  Settings::resetShared();
  EXPECT_EQ(Settings::shared().getInt("dlvl"), 3);
  Settings::resetShared();
}

// A writer that flushes in a loop, alternating two sets of values, is killed with SIGKILL at
// random moments; whatever the moment, the file afterwards parses and holds one whole set.
TEST(Settings, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewValues) {
  TempDir dir;
  const std::string path = dir.file("settings.json");
  auto setOne = [](Settings& s, int which) {
    s.setBool("backGroundMusic", which == 0);
    s.setInt("dlvl", which == 0 ? 0 : 3);
    s.setString("lastLoadDate", which == 0 ? "first" : std::string(3000, 'L'));  // not one block
  };
  // Kill moments spread over a few whole writes as this machine makes them (a sanitizer build or
  // a slow disk makes them longer), so that some land before the child's first write is done and
  // most land in the middle of one.
  auto started = std::chrono::steady_clock::now();
  {
    Settings initial(path);
    setOne(initial, 0);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(initial.flush());
  }
  const auto oneWrite = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started) / 5;
  std::mt19937 random(20261222);
  std::uniform_int_distribution<long> delayMicros(0, 1000 + 4 * static_cast<long>(oneWrite.count()));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int trials = 0, sawNew = 0;
  while (trials < 300 && std::chrono::steady_clock::now() < deadline) {
    ++trials;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Settings writer(path);
      for (int which = 1;; which = 1 - which) {
        setOne(writer, which);
        writer.flush();
      }
    }
    ::usleep(static_cast<useconds_t>(delayMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    LogCapture log;
    Settings after(path);
    ASSERT_EQ(log.count("corrupt"), 0) << "trial " << trials;
    ASSERT_TRUE(after.has("dlvl")) << "trial " << trials;
    const int which = after.getInt("dlvl") == 0 ? 0 : 1;
    sawNew += which;
    EXPECT_EQ(after.getBool("backGroundMusic"), which == 0) << "trial " << trials;
    EXPECT_EQ(after.getString("lastLoadDate"), which == 0 ? "first" : std::string(3000, 'L')) << "trial " << trials;
  }
  EXPECT_GE(trials, 20);
  EXPECT_GT(sawNew, 0);             // the kills did land after some complete writes
  EXPECT_LT(sawNew, trials);        // ... and some before
  // The temporaries of killed writers were removed by the stores that loaded afterwards.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
