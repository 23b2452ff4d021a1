// Settings store: typed values by key, kept in one file in the writable directory.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Settings {
 public:
  // The process's store, in "<writable dir>/settings.json", loaded on first use.
  static Settings& shared();
  // Tests and tools: forget the shared store so the next shared() loads the file again.
  static void resetShared();

  // A store backed by the given file; reads it now (a corrupt file is set aside, logged, and
  // reading starts from defaults).
  explicit Settings(std::string filePath);

  bool getBool(std::string_view key, bool fallback = false) const;
  int getInt(std::string_view key, int fallback = 0) const;
  std::string getString(std::string_view key, std::string fallback = {}) const;
  bool has(std::string_view key) const;
  bool isBool(std::string_view key) const;

  void setBool(std::string_view key, bool value);
  void setInt(std::string_view key, int value);
  void setString(std::string_view key, std::string_view value);

  // Writes every value to the file, replacing it atomically. False (with a log line) on failure.
  // A flush after one that wrote the same values writes nothing and is true.
  bool flush();

  const std::string& filePath() const { return path_; }

  // True when the file exists but could not be read at start (permissions, I/O): the store then
  // plays on defaults and flush writes nothing over the file.
  bool unreadable() const { return unreadable_; }

  // Moves the file aside as a corrupt one ("<name>.corrupt-<n>", logged with `why`) and forgets
  // every value, so that the next flush starts a new file and the old values can still be
  // recovered by hand.
  void setAsideAndForget(const char* why);

  // Called after every set with the key and the value as text ("true", "12", "abc"):
  // the trace's "store key=value" lines.
  using WriteObserver = std::function<void(std::string_view key, std::string_view value)>;
  static void setWriteObserver(WriteObserver observer);
  // Called after every flush that wrote the file: the browser copies the writable directory to
  // its lasting storage then.
  static void setFlushObserver(std::function<void()> observer);

  // A stored value keeps the type it was set with; a get of another type gives the fallback.
  using Value = std::variant<bool, int, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  // The file format, shared by the store, its tests and the fuzzer: a JSON object of bool,
  // integer and string members. nullopt (with a log line) when the text is not such an object;
  // members of other types are skipped with a log line.
  static std::optional<Values> parse(std::string_view text);
  static std::string serialize(const Values& values);

 private:
  void load();

  std::string path_;
  Values values_;
  bool unreadable_ = false;
  bool refusedWrite_ = false;
  bool hasWritten_ = false;
  std::string written_;  // the text of this store's last write
};

}  // namespace eng
