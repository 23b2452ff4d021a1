// The run trace: one line per event, "<clock seconds, 3 decimals> <kind> <detail>", for scene
// changes, layers laid over a scene, sound calls, host calls and settings writes. Off unless
// opened; the game binary's --trace opens it.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio.h"

namespace trace {

// Starts writing to path (truncated) and hooks the settings store and the host bridge.
// False with a log line when the file cannot be opened.
bool open(const std::string& path);
// Stops and unhooks (also flushes).
void close();
bool enabled();

// One line, when open.
void event(std::string_view kind, std::string_view detail);

// Wraps an audio engine so that every call also goes to the trace as
// "music <path> loop=<0|1>", "music-stop", "music-pause", "music-resume", "effect <path>",
// "effects-stop" (and "effects-pause", "effects-resume", "music-volume <v>").
std::unique_ptr<eng::AudioEngine> tracingAudio(std::unique_ptr<eng::AudioEngine> inner);

}  // namespace trace
