/*
 * Turns printf-style calls from several threads into single lines, one at a time. Each call packs
 * its arguments and passes them to one shared routine, which locks the state, drops lines below
 * the threshold, formats the rest and hands them to the installed sink or else to stderr. Setters
 * take the same lock. A failed assertion bypasses all this and writes straight to stderr before
 * aborting.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace eng {
namespace {

LogLevel initialLevel() {
  const char* env = std::getenv("TK_LOG");
  if (env == nullptr) return LogLevel::Info;
  if (std::strcmp(env, "debug") == 0) return LogLevel::Debug;
  if (std::strcmp(env, "warn") == 0) return LogLevel::Warn;
  if (std::strcmp(env, "error") == 0) return LogLevel::Error;
  return LogLevel::Info;
}

struct LogState {
  std::mutex mutex;  // the HTTP worker and the host's sound switch log from other threads
  LogLevel level = initialLevel();
  LogSink sink;
};

LogState& state() {
  // Built on first use, so TK_LOG is read once, at that moment.
  static LogState s;
  return s;
}

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "D";
    case LogLevel::Info: return "I";
    case LogLevel::Warn: return "W";
    case LogLevel::Error: return "E";
  }
  return "?";
}

void emit(LogLevel level, const char* format, va_list args) {
  LogState& s = state();
  // Held until the line is delivered. The mutex is not recursive, so a sink must not log or call
  // the setters.
  std::lock_guard lock(s.mutex);
  if (level < s.level) return;
  char buffer[1024];
  // Keeps at most 1023 characters; the rest of a longer message is cut.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  if (s.sink) {
    s.sink(level, buffer);
  } else {
    std::fprintf(stderr, "%s tinker: %s\n", prefix(level), buffer);
  }
}

}  // namespace

#define ENG_LOG_BODY(level)      \
  va_list args;                  \
  va_start(args, format);        \
  emit(level, format, args);     \
  va_end(args)

void logDebug(const char* format, ...) { ENG_LOG_BODY(LogLevel::Debug); }
void logInfo(const char* format, ...) { ENG_LOG_BODY(LogLevel::Info); }
void logWarn(const char* format, ...) { ENG_LOG_BODY(LogLevel::Warn); }
void logError(const char* format, ...) { ENG_LOG_BODY(LogLevel::Error); }

void setLogLevel(LogLevel level) {
  std::lock_guard lock(state().mutex);
  state().level = level;
}

void setLogSink(LogSink sink) {
  std::lock_guard lock(state().mutex);
  state().sink = std::move(sink);
}

void assertFailed(const char* condition, const char* file, int line, const char* message) {
  std::fprintf(stderr, "F tinker: programmer error at %s:%d: %s (%s)\n", file, line, message, condition);
  std::abort();
}

}  // namespace eng
