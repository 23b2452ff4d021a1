// JSON reading for untrusted text, on nlohmann/json, with bounded size and depth.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng::json {

struct Limits {  // zero values are the defaults
  std::size_t maxBytes = 0;  // 0: 4 MiB
  int maxDepth = 0;          // 0: 64
};

// The parsed document, or nullopt (with one log line naming `what`) when the text is not JSON,
// is too large or nests too deep. Never throws.
std::optional<nlohmann::json> parse(std::string_view text, std::string_view what, Limits limits = {});

}  // namespace eng::json
