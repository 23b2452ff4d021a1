// One line per event, to stderr (the platform log on a phone).
#pragma once
#include <functional>
#include <string_view>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

// printf-style; the line gets a level prefix and a newline.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Lines below this level are dropped (default Info; TK_LOG=debug in the environment lowers it).
void setLogLevel(LogLevel level);

// Replaces the stderr sink (tests capture lines with it); an empty function restores stderr.
using LogSink = std::function<void(LogLevel, std::string_view line)>;
void setLogSink(LogSink sink);

// Programmer errors: prints the message with its place and aborts, in every build type.
[[noreturn]] void assertFailed(const char* condition, const char* file, int line, const char* message);

}  // namespace eng

#define ENG_ASSERT(condition, message)                                        \
  do {                                                                        \
    if (!(condition)) ::eng::assertFailed(#condition, __FILE__, __LINE__, message); \
  } while (false)
