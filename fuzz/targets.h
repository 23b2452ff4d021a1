// The fuzzed readers, one entry per target. The libFuzzer programs and the crash-corpus test
// call the same functions, so a crash the fuzzer found once stays fixed.
// Each entry checks what must hold for any input and aborts (ENG_ASSERT) when it does not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <cmath>

#include "engine/json.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/sprite_frames.h"

namespace fuzz_entry {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The settings file reader: whatever it accepts, it writes back and reads again unchanged.
inline void settings(const std::uint8_t* data, std::size_t size) {
  std::optional<eng::Settings::Values> values = eng::Settings::parse(asText(data, size));
  if (!values) return;
  std::optional<eng::Settings::Values> again = eng::Settings::parse(eng::Settings::serialize(*values));
  ENG_ASSERT(again.has_value(), "a written settings file must read back");
  // Strings with invalid UTF-8 cannot come out of the parser, so the round trip is exact.
  ENG_ASSERT(*again == *values, "a written settings file must read back unchanged");
}

// The JSON reader for replies from the network, with small limits so the fuzzer reaches them.
inline void json(const std::uint8_t* data, std::size_t size) {
  std::optional<nlohmann::json> document =
      eng::json::parse(asText(data, size), "reply", {.maxBytes = 64 * 1024, .maxDepth = 16});
  if (!document) return;
  std::string text = document->dump();
  std::optional<nlohmann::json> again = eng::json::parse(text, "reply again", {.maxBytes = 1 << 20, .maxDepth = 16});
  ENG_ASSERT(again.has_value(), "a parsed document must parse again after dumping");
  // NaN cannot be written in JSON, so the parser never makes one, and equality holds.
  ENG_ASSERT(*again == *document, "a parsed document must survive a dump and parse");
}

// The layout loader: any text gives a tree (an empty root when it is refused), never null.
inline void layout(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<eng::Widget> root = eng::buildLayout(asText(data, size), "fuzz.json");
  ENG_ASSERT(root != nullptr, "a layout always has a root");
  // Lookups walk the whole tree.
  eng::findWidget(root.get(), 249);
}

// The frame-list reader: what it accepts has rectangles a sheet can hold.
inline void frameList(const std::uint8_t* data, std::size_t size) {
  std::optional<eng::FrameList> list = eng::readFrameList({data, size}, "fuzz.plist");
  if (!list) return;
  for (const eng::FrameList::Entry& e : list->frames) {
    const eng::Rect& r = e.frame.rect;
    ENG_ASSERT(std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
                   std::isfinite(r.size.height),
               "frame rectangles are finite");
    ENG_ASSERT(r.origin.x >= 0 && r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0,
               "frame rectangles are not negative");
  }
}

}  // namespace fuzz_entry
