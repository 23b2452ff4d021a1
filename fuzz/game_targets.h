// The fuzzed readers of the game's own inputs, beside the engine's in targets.h: the command line,
// the input script, the stored int arrays, scrambled pictures, picture headers and figure files.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/game_data.h"
#include "engine/armature.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/texture_cache.h"
#include "fileio/scrambled_files.h"
#include "promo/promo_panel.h"
#include "promo/remote_icon.h"
#include "targets.h"

namespace fuzz_entry {

// The command line, its arguments split at NUL bytes: what it accepts is within the bounds.
inline void commandLine(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string text(asText(data, size));
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\0', at), text.size());
    args.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::string error;
  const std::optional<CommandLine> line = parseCommandLine(args, &error);
  if (!line) {
    ENG_ASSERT(!error.empty(), "a refused command line says why");
    return;
  }
  ENG_ASSERT(line->width >= 1 && line->width <= 7680 && line->height >= 1 && line->height <= 4320,
             "the frame size is bounded");
  ENG_ASSERT(!line->clockStart || (*line->clockStart >= 0 && *line->clockStart <= 253402300799LL),
             "the clock start is bounded");
  ENG_ASSERT(!line->runFor || (std::isfinite(*line->runFor) && *line->runFor >= 0), "the run time is a time");
}

// The input script: what it accepts is in time order, with times, places and lengths that are numbers.
inline void script(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<std::vector<ScriptStep>> steps = parseScript(std::string(asText(data, size)), &error);
  if (!steps) {
    ENG_ASSERT(!error.empty(), "a refused script says why");
    return;
  }
  double last = 0;
  for (const ScriptStep& s : *steps) {
    ENG_ASSERT(std::isfinite(s.time) && s.time >= last, "steps are in time order from 0");
    ENG_ASSERT(std::isfinite(s.duration) && s.duration >= 0, "a drag lasts a time");
    ENG_ASSERT(std::isfinite(s.from.x) && std::isfinite(s.from.y) && std::isfinite(s.to.x) && std::isfinite(s.to.y),
               "places are numbers");
    last = s.time;
  }
}

// A stored int array ("1,2,3"): at most one value per two characters of the 399 read.
inline void intArray(const std::uint8_t* data, std::size_t size) {
  const std::vector<int> values = GameData::getIntArray(asText(data, size));
  ENG_ASSERT(values.size() <= 200, "an int array has at most 200 values");
}

// The in-place unscramble, whatever the length and alignment, is the plain byte loop.
inline void scrambled(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t offset = data[0];
  const std::size_t skip = size > 1 ? data[1] % 16 : 0;  // start off the vector alignment
  std::vector<std::uint8_t> bytes(data, data + size);
  std::span<std::uint8_t> part(bytes.data() + std::min(skip, size), size - std::min(skip, size));
  unscramble(part, offset);
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t want = i < skip ? data[i] : static_cast<std::uint8_t>(data[i] - offset);
    ENG_ASSERT(bytes[i] == want, "unscrambling subtracts the offset from each byte and touches nothing else");
  }
}

// The picture header reader: a size it reads is a size.
inline void pictureSize(const std::uint8_t* data, std::size_t size) {
  int width = -1, height = -1;
  if (!eng::readPictureSize({data, size}, width, height)) return;
  ENG_ASSERT(width >= 0 && height >= 0, "a picture's sides are not negative");
}

// The cross-promotion panel's app list: what it reads are records whose names and addresses
// passed their checks.
inline void appList(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::vector<MAppmodel>> records = UIDating::parseAppList(asText(data, size));
  if (!records) return;
  ENG_ASSERT(!records->empty(), "a list that is read holds a record");
  for (const MAppmodel& r : *records) {
    ENG_ASSERT(r.posid >= -1, "a posid is a slot number or binds nothing");
    ENG_ASSERT(r.packagename.empty() || UIDating::isPackageName(r.packagename), "a package name was checked");
    ENG_ASSERT(r.iconurl.empty() || DtModel::isFetchable(r.iconurl), "an icon address was checked");
  }
}

// A remote icon's reply: byte 0 picks the status and whether the transfer completed, bytes 1-2
// a length the body is padded to with zeros (in steps of 20 bytes, so short inputs reach the
// sizes that count), the rest starts the body. What is kept is a picture within the bounds.
inline void iconReply(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  static constexpr long kStatuses[] = {200, 204, 299, 301, 404, 500, 0, 199};
  eng::HttpResponse reply;
  reply.succeeded = (data[0] & 8) == 0;
  reply.status = kStatuses[data[0] & 7];
  reply.body.assign(data + 3, data + size);
  const std::size_t padded = (static_cast<std::size_t>(data[1]) << 8 | data[2]) * 20;
  if (reply.body.size() < padded) reply.body.resize(padded, 0);
  if (!DtModel::replyProblem(reply).empty()) return;
  ENG_ASSERT(reply.succeeded && reply.status >= 200 && reply.status <= 299, "only a completed 2xx reply is kept");
  ENG_ASSERT(reply.body.size() >= DtModel::kMinBytes && reply.body.size() <= DtModel::kMaxBytes, "kept replies are bounded");
  int width = 0, height = 0;
  ENG_ASSERT(eng::readPictureSize(reply.body, width, height) && width >= 1 && height >= 1 &&
                 width <= DtModel::kMaxSide && height <= DtModel::kMaxSide,
             "a kept reply is a PNG or JPEG of at most 512 px a side");
  if (auto texture = eng::TextureCache::shared().addImageData("fuzz/icon", reply.body)) {
    ENG_ASSERT(texture->pixelWidth() <= DtModel::kMaxSide && texture->pixelHeight() <= DtModel::kMaxSide,
               "a decoded icon is as large as it said");
  }
  eng::TextureCache::shared().remove("fuzz/icon");
}

// A figure description: whatever it registers can be built, played through every movement and posed.
inline void armature(const std::uint8_t* data, std::size_t size) {
  static constexpr const char* kName = "fuzz/figure.json";
  const std::string text(asText(data, size));
  eng::files::setReadHook([&](std::string_view name, const std::string&) -> std::optional<eng::files::Bytes> {
    if (name == kName) return eng::files::Bytes(data, data + size);
    return eng::files::Bytes{};
  });
  eng::ArmatureDataManager& manager = eng::ArmatureDataManager::shared();
  manager.clear();
  if (manager.addArmatureFile("fuzz/none.png", "fuzz/none.plist", kName)) {
    // It was read once, so it reads again: an object with a list of objects.
    const std::optional<nlohmann::json> doc = eng::json::parse(text, "figure");
    ENG_ASSERT(doc && doc->is_object() && doc->contains("armatures"), "a registered description reads again");
    for (const nlohmann::json& entry : doc->at("armatures")) {
      const auto name = entry.find("name");
      if (name == entry.end() || !name->is_string()) continue;
      const std::shared_ptr<const eng::ArmatureData> found = manager.find(name->get<std::string>());
      std::unique_ptr<eng::Armature> figure = eng::Armature::create(name->get<std::string>());
      if (!found || !figure) continue;
      for (const eng::ArmatureMovement& movement : found->movements) {
        figure->play(movement.name);
        for (int i = 0; i < 4; ++i) figure->advance(0.37f);
      }
    }
  }
  manager.clear();
  eng::files::setReadHook(nullptr);
}

}  // namespace fuzz_entry
