// Files: search-path resolution, whole-file reads through the hook, the writable folder and
// plain and atomic writes.
#include "engine/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "support.h"

namespace files = eng::files;
using testing_support::FileStateGuard;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::text;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() {
    // The same name with different content in both folders shows which search path answered.
    first.write("both.txt", "from first");
    second.write("both.txt", "from second");
    second.write("sub/only-second.txt", "deep");
    first.write("empty.txt", "");
    // A folder with a file's name: it exists on disk but must not resolve or be read as a file.
    std::filesystem::create_directories(first.file("folder.txt"));
    files::setAssetRoot(first.path());
    // Added after the asset root, so it is searched second.
    files::addSearchPath(second.path());
  }

  FileStateGuard guard;
  TempDir first;
  TempDir second;
};

TEST_F(FilesTest, ResolvesNamesThroughTheSearchPathsInOrder) {
  struct Case {
    std::string name;
    std::string expected;  // "" for not found
  };
  const Case cases[] = {
      {"both.txt", first.file("both.txt")},          // the first search path wins
      {"sub/only-second.txt", second.file("sub/only-second.txt")},
      {first.file("empty.txt"), first.file("empty.txt")},  // absolute names stand as they are
      {"/no/such/file.txt", ""},
      {"missing.txt", ""},
      {"folder.txt", ""},  // a folder is not a file
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files::fullPath(c.name), c.expected) << c.name;
    // The two lookups must agree: a name exists exactly when fullPath gives a non-empty result.
    EXPECT_EQ(files::exists(c.name), !c.expected.empty()) << c.name;
  }
}

TEST_F(FilesTest, ReadsWholeFilesAndGivesNothingForWhatCannotBeRead) {
  // The length is given explicitly because the data contains zero bytes, at which a plain C string
  // would end. This also shows that reads do not stop at a zero or change line endings.
  std::string binary("\x89PNG\0\r\n\x1a\0\xff", 10);
  first.write("picture.bin", binary);
  std::string big(200000, 'x');  // more than one read chunk
  // A single different byte deep inside the file reveals chunks that were lost, repeated or put in
  // the wrong order, which a run of equal letters would hide.
  big[123456] = 'y';
  first.write("big.bin", big);

  struct Case {
    std::string name;
    std::string expected;
  };
  // An empty file, a missing one and a folder all read as no bytes, so a caller who must tell them
  // apart has to ask exists() or fullPath().
  const Case cases[] = {
      {"picture.bin", binary}, {"big.bin", big},  {"both.txt", "from first"},
      {"empty.txt", ""},       {"missing.txt", ""}, {"folder.txt", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text(files::readFile(c.name)), c.expected) << c.name;
  EXPECT_TRUE(files::readPlainFile(first.path()).empty());
  EXPECT_TRUE(files::readPlainFile("").empty());
}

TEST_F(FilesTest, TheReadHookSeesEveryReadAndReplacesOnlyWhatItChooses) {
  std::vector<std::pair<std::string, std::string>> seen;
  files::setReadHook([&](std::string_view name, const std::string& full) -> std::optional<files::Bytes> {
    seen.emplace_back(std::string(name), full);
    // The size is tested first, since subtracting 6 from a shorter length would wrap around to a
    // huge position.
    if (full.size() >= 6 && full.compare(full.size() - 6, 6, ".vexth") == 0) {
      // Reads through readPlainFile, which does not pass through the hook; readFile here would
      // call the hook again for the same name without end.
      files::Bytes bytes = files::readPlainFile(full);
      // Taking one from each byte turns "BCD" into "ABC". The cast keeps the result in a byte, so
      // 0 becomes 255.
      for (auto& b : bytes) b = static_cast<std::uint8_t>(b - 1);
      return bytes;
    }
    if (name == "virtual.txt") return files::Bytes{'v'};
    // No value means the hook declines, and the file is read as it is.
    return std::nullopt;
  });
  second.write("pic.vexth", "BCD");
  second.write("pic.VEXTH", "BCD");

  EXPECT_EQ(text(files::readFile("pic.vexth")), "ABC");
  EXPECT_EQ(text(files::readFile("pic.VEXTH")), "BCD");  // the hook's own test is case-sensitive
  EXPECT_EQ(text(files::readFile("both.txt")), "from first");
  EXPECT_EQ(text(files::readFile("virtual.txt")), "v");  // the hook may serve files that are nowhere

  // Four reads give four calls, so the hook's own plain read was not reported to it.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("pic.vexth"), second.file("pic.vexth")));
  // A name that resolves nowhere still reaches the hook, with an empty full path.
  EXPECT_EQ(seen[3], std::make_pair(std::string("virtual.txt"), std::string()));

  // An empty function removes the hook, and the stored bytes come back unchanged.
  files::setReadHook({});
  EXPECT_EQ(text(files::readFile("pic.vexth")), "BCD");
}

TEST(FilesWritableDir, IsCreatedOnFirstUseWhereverItIsConfigured) {
  FileStateGuard guard;
  TempDir root;
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copies are needed because the pointers from getenv may no longer be good once setenv has
  // changed the variables.
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  struct Case {
    const char* xdg;   // nullptr: unset
    std::string home;
    std::string option;  // setWritableDir, "" for the default
    std::string expected;
  };
  const std::string xdg = root.file("xdg");
  // The row with the relative XDG path uses a home of its own: the row before it has already
  // created the folder under "home", and the check that nothing exists yet would fail there.
  const Case cases[] = {
      {xdg.c_str(), root.file("home"), "", root.file("xdg/tinker-kitchen/")},
      {nullptr, root.file("home"), "", root.file("home/.local/share/tinker-kitchen/")},
      {"relative/xdg", root.file("home2"), "", root.file("home2/.local/share/tinker-kitchen/")},  // must be absolute
      {xdg.c_str(), root.file("home"), root.file("option/deep"), root.file("option/deep/")},
  };
  for (const Case& c : cases) {
    if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1); else ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", c.home.c_str(), 1);
    files::setWritableDir(c.option);
    // Setting the option must not touch the disk; the folder appears when writableDir() is first
    // asked.
    EXPECT_FALSE(std::filesystem::exists(c.expected)) << c.expected;
    EXPECT_EQ(files::writableDir(), c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.expected;
  }
  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(FilesWrite, PlainAndAtomicWritesReplaceTheWholeFile) {
  TempDir dir;
  using Write = bool (*)(const std::string&, std::span<const std::uint8_t>);
  for (Write write : {&files::writeFile, &files::writeFileAtomic}) {
    // The old content is longer than the new, so a write that failed to cut the file would leave a
    // tail behind.
    std::string path = dir.write("target.txt", "an old and much longer content");
    std::string data("new\0bytes", 9);
    ASSERT_TRUE(write(path, {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}));
    EXPECT_EQ(readText(path), data);
    // An empty span must leave an empty file, not be skipped as nothing to do.
    ASSERT_TRUE(write(path, {}));
    EXPECT_EQ(readText(path), "");
  }
  // The temporary of an atomic write is made private by mkstemp; the result must be readable.
  struct stat info {};
  // The loop's last pass used the atomic write, so the mode examined is that of a file renamed
  // into place.
  ASSERT_EQ(::stat(dir.file("target.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // Nothing but the target is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(FilesWrite, FailuresLogAndReturnFalse) {
  TempDir dir;
  testing_support::LogCapture log;
  const std::uint8_t byte = 'x';
  // Neither write creates missing parent folders.
  EXPECT_FALSE(files::writeFile(dir.file("no/such/folder/a.txt"), {&byte, 1}));
  EXPECT_FALSE(files::writeFileAtomic(dir.file("no/such/folder/a.txt"), {&byte, 1}));
  // Renaming onto a folder fails after the temporary was written: it must not be left behind.
  std::filesystem::create_directories(dir.file("taken/inside"));
  EXPECT_FALSE(files::writeFileAtomic(dir.file("taken"), {&byte, 1}));
  EXPECT_EQ(log.lines().size(), 3u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  // The one entry is "taken" itself; the iterator does not descend, so the folder inside it is not
  // counted.
  EXPECT_EQ(entries, 1);
}

TEST(FilesWrite, LeftoversOfAnInterruptedAtomicWriteAreRemovedAndNothingElse) {
  TempDir dir;
  std::string target = dir.write("settings.json", "{}");
  // A leftover has a leading dot, the target's name, another dot and six characters. The other
  // three files each break one part of that pattern: eight characters at the end, another target's
  // name, no leading dot.
  dir.write(".settings.json.a1B2c3", "half");  // what a killed writer leaves
  dir.write(".settings.json.toolong1", "keep");
  dir.write(".other.json.a1B2c3", "keep");
  dir.write("settings.json.corrupt-1", "keep");
  files::removeAtomicLeftovers(target);
  EXPECT_FALSE(std::filesystem::exists(dir.file(".settings.json.a1B2c3")));
  for (const char* kept : {"settings.json", ".settings.json.toolong1", ".other.json.a1B2c3", "settings.json.corrupt-1"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.file(kept))) << kept;
  }
}

}  // namespace
