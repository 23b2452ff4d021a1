/*
 * Keeps typed values in a map in memory and moves them to and from one JSON file. Building a store
 * runs load, which sorts what it finds at the path into missing, unusable (moved aside) or
 * unreadable (left alone), and only the last blocks later writes. The setters change the map and
 * tell the write observer; nothing reaches the disk until flush turns the map into text and
 * replaces the file. The shared store and the two observers are process-wide and live in
 * function-local statics.
 */
#include "engine/settings.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"

namespace eng {
namespace {

// Checked twice: against the file's size before reading, and again by the parser, which still
// holds the limit when the size could not be found out.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;  // far above what the game stores

// The slot is a function-local static, so it exists on first use whatever the order in which other
// globals are built.
std::unique_ptr<Settings>& sharedSlot() {
  static std::unique_ptr<Settings> slot;
  return slot;
}

Settings::WriteObserver& observer() {
  static Settings::WriteObserver o;
  return o;
}

std::function<void()>& flushObserver() {
  static std::function<void()> o;
  return o;
}

void notify(std::string_view key, std::string_view text) {
  if (observer()) observer()(key, text);
}

// Moves a file that cannot be read as settings out of the way, to "<name>.corrupt-<n>" with
// the first free n, so that the next flush does not destroy what may still be recovered by hand.
// `what` says why ("is corrupt", "is a directory").
void setAside(const std::string& path, const char* what) {
  // Tries the numbers 1 to 999: with ".corrupt-1" taken, the file goes to ".corrupt-2". The name
  // is tested with symlink_status, so a dangling link counts as taken too; a rename onto a used
  // name could replace what is there. One failed rename ends the attempt.
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    std::string aside = path + ".corrupt-" + std::to_string(n);
    if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found) continue;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
      logError("settings: %s %s; could not move it aside: %s", path.c_str(), what, ec.message().c_str());
    } else {
      logWarn("settings: %s %s; moved it to %s and starting from defaults", path.c_str(), what, aside.c_str());
    }
    return;
  }
  logError("settings: too many corrupt copies beside %s; starting from defaults", path.c_str());
}

// What a path that is not a regular file is, for the log line.
const char* kindOf(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::directory: return "is a directory, not a file";
    case std::filesystem::file_type::fifo: return "is a pipe, not a file";
    case std::filesystem::file_type::socket: return "is a socket, not a file";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return "is a device, not a file";
    default: return "is not a regular file";
  }
}

}  // namespace

Settings& Settings::shared() {
  std::unique_ptr<Settings>& slot = sharedSlot();
  // The file is read here, on the first call and on the first one after resetShared.
  if (!slot) slot = std::make_unique<Settings>(files::writableDir() + "settings.json");
  return *slot;
}

// Destroys the store, so references from an earlier shared() dangle afterwards, and values set
// since the last flush are lost.
void Settings::resetShared() { sharedSlot().reset(); }

void Settings::setWriteObserver(WriteObserver o) { observer() = std::move(o); }

void Settings::setFlushObserver(std::function<void()> o) { flushObserver() = std::move(o); }

Settings::Settings(std::string filePath) : path_(std::move(filePath)) { load(); }

void Settings::load() {
  files::removeAtomicLeftovers(path_);
  std::error_code ec;
  // Looked at before it is opened: a pipe or a device would block the open or the read, and a
  // file far over the limit would be read whole first.
  const std::filesystem::file_status status = std::filesystem::status(path_, ec);
  // Tested before ec, because a missing file may set ec as well, and a first start must not count
  // as an unreadable one.
  if (status.type() == std::filesystem::file_type::not_found) return;  // first start: defaults
  // The file may well exist behind this error, so flush is barred from writing over it.
  if (ec) {
    unreadable_ = true;
    logError("settings: could not look at %s (%s); playing on defaults and writing nothing", path_.c_str(),
             ec.message().c_str());
    return;
  }
  if (status.type() != std::filesystem::file_type::regular) {
    setAside(path_, kindOf(status.type()));
    return;
  }
  const std::uintmax_t size = std::filesystem::file_size(path_, ec);
  if (!ec && size > kMaxFileBytes) {
    // The joined text is a temporary that lives until setAside returns, which is long enough for
    // its c_str().
    setAside(path_, ("is " + std::to_string(size) + " bytes, over the limit of " + std::to_string(kMaxFileBytes)).c_str());
    return;
  }
  files::Bytes bytes = files::readPlainFile(path_);
  // An empty result is ambiguous. With a known size of 0 it is the true content and goes on to the
  // parser; with a size above 0, or an unknown one, it means that the read failed.
  if (bytes.empty() && (ec || size > 0)) {
    // Unreadable (permissions, I/O), not corrupt: keep it, and write nothing over it.
    unreadable_ = true;
    logError("settings: could not read %s; playing on defaults and writing nothing", path_.c_str());
    return;
  }
  std::optional<Values> parsed =
      parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed) {
    setAside(path_, "is corrupt");
    return;
  }
  // Reached only with a parsed object; the earlier returns leave the map empty, so the getters
  // answer with their fallbacks.
  values_ = std::move(*parsed);
}

void Settings::setAsideAndForget(const char* why) {
  std::error_code ec;
  // With nothing at the path there is nothing to move, and the values are just dropped.
  if (std::filesystem::symlink_status(path_, ec).type() != std::filesystem::file_type::not_found) {
    setAside(path_, why);
  }
  values_.clear();
}

std::optional<Settings::Values> Settings::parse(std::string_view text) {
  // A store's file needs a single level of nesting, so the small depth limit costs it nothing.
  std::optional<nlohmann::json> document = json::parse(text, "settings", {.maxBytes = kMaxFileBytes, .maxDepth = 4});
  if (!document) return std::nullopt;
  if (!document->is_object()) {
    logWarn("settings: the file holds %s, not an object", document->type_name());
    return std::nullopt;
  }
  Values values;
  for (const auto& [key, item] : document->items()) {
    if (item.is_boolean()) {
      values.emplace(key, item.get<bool>());
    } else if (item.is_number_integer() && item.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
               item.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
      values.emplace(key, static_cast<int>(item.get<std::int64_t>()));
    } else if (item.is_string()) {
      values.emplace(key, item.get<std::string>());
    } else {
      // One unusable member, such as an array or null, does not cost the player the others. It is
      // gone from the file after the next flush that writes, since only the map is written back.
      logWarn("settings: skipping \"%s\", not a setting (%s)", key.c_str(), item.type_name());
    }
  }
  return values;
}

std::string Settings::serialize(const Values& values) {
  // Starts from an explicit object so that an empty map gives "{}" rather than "null", which parse
  // would refuse. Keys come out in sorted order, so equal maps give equal text, and flush relies
  // on that to spot an unchanged store.
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    std::visit([&, &k = key](const auto& v) { document[k] = v; }, value);
  }
  // Invalid UTF-8 in a stored string is replaced rather than failing the whole write.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool Settings::getBool(std::string_view key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // The stored type must match exactly: a value set as the int 1 gives the fallback here, not
  // true.
  const bool* v = std::get_if<bool>(&it->second);
  return v != nullptr ? *v : fallback;
}

int Settings::getInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* v = std::get_if<int>(&it->second);
  return v != nullptr ? *v : fallback;
}

std::string Settings::getString(std::string_view key, std::string fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v != nullptr ? *v : fallback;
}

// True for a value of any type, so a get may still return its fallback for a key that is present.
bool Settings::has(std::string_view key) const { return values_.find(key) != values_.end(); }

bool Settings::isBool(std::string_view key) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<bool>(it->second);
}

void Settings::setBool(std::string_view key, bool value) {
  values_.insert_or_assign(std::string(key), value);
  // Sent after the map has changed, and also when the new value equals the old one.
  notify(key, value ? "true" : "false");
}

void Settings::setInt(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), value);
  // The text is a temporary, so an observer that wants to keep it must copy it.
  notify(key, std::to_string(value));
}

void Settings::setString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
  notify(key, value);
}

bool Settings::flush() {
  if (unreadable_) {
    // Warns once per store; later refused flushes return false silently.
    if (!refusedWrite_) logWarn("settings: not writing %s, which could not be read at start", path_.c_str());
    refusedWrite_ = true;
    return false;
  }
  std::filesystem::path target(path_);
  if (target.has_parent_path()) {
    std::error_code ec;
    // The error is not looked at here: if the directory is missing, the write below fails and
    // gives the result.
    std::filesystem::create_directories(target.parent_path(), ec);
  }
  std::string text = serialize(values_);
  // The file already holds these values: no write (each costs two waits for the disk).
  if (hasWritten_ && text == written_) return true;
  const bool written = files::writeFileAtomic(path_, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  if (written) {
    // Remembered only after a successful write, so a failed one is tried again by the next flush
    // even if no value has changed.
    written_ = std::move(text);
    hasWritten_ = true;
  }
  // Runs after the new file is in place, and not for a flush that was skipped or failed.
  if (written && flushObserver()) flushObserver()();
  return written;
}

}  // namespace eng
