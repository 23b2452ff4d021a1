/*
 * Reads sprite sheet descriptions in plist XML and registers their frames by name.
 * FrameCache::addSheet drives the work: it reads the list, parses all of it, finds and loads the
 * picture, scales each frame to that picture and checks its bounds, and only then stores the
 * frames. A failure on the way logs a line and registers nothing from that sheet. Lookups
 * afterwards hand out copies of the frames, each sharing ownership of its texture.
 */
#include "engine/sprite_frames.h"

#include <cmath>
#include <filesystem>

#include <pugixml.hpp>

#include "engine/decimal.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace eng {
namespace {

constexpr std::size_t kMaxListBytes = 16u * 1024u * 1024u;
constexpr float kMaxPixels = 16384.0f;  // twice the largest picture the texture cache takes

// The element that follows <key>name</key> in a plist <dict>; empty when there is none.
pugi::xml_node valueOf(pugi::xml_node dict, std::string_view name) {
  // The first matching key wins. A null dict has no children and gives an empty node, so calls can
  // be nested without checks in between.
  for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
    if (name == key.text().get()) return key.next_sibling();
  }
  return {};
}

// "{{x,y},{w,h}}", "{x,y}": exactly `count` numbers between braces, commas and spaces.
bool readNumbers(std::string_view text, float* out, int count) {
  int n = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // Braces, commas and blanks all just separate numbers; their nesting is not checked. With
    // count 4, "{{2,4},{30,40}}" gives 2, 4, 30, 40.
    if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    // One number too many fails at once, which also keeps out[n] within the caller's array.
    if (n == count) return false;
    double value = 0;
    const std::size_t used = readDecimal(text.substr(i), value);
    // A length of 0 means that no number starts here, and going on would loop forever. The
    // isfinite test is needed for NaN, which passes a comparison with the limit. Numbers already
    // stored in out stay there on failure.
    if (used == 0 || !std::isfinite(value) || std::fabs(value) > kMaxPixels) return false;
    out[n++] = static_cast<float>(value);
    i += used;
  }
  return n == count;
}

// A number element (<real>, <integer>) or a string holding one number.
bool readNumber(pugi::xml_node node, float& out) {
  std::string_view kind = node.name();
  // An empty node has an empty name, so a missing value fails here as well.
  if (kind != "real" && kind != "integer" && kind != "string") return false;
  return readNumbers(node.text().get(), &out, 1);
}

// The frame's entry in one of the three layouts packers write. An empty string on success, else
// what is wrong.
std::string readFrame(pugi::xml_node entry, SpriteFrame& frame) {
  // The zeros are the defaults for whatever the entry leaves out: no offset, and no source size,
  // which makes Picture::pointSize use the rectangle's size.
  float r[4] = {}, offset[2] = {}, source[2] = {};
  // The keys present decide the layout: "frame" is tried first, then "textureRect", and an entry
  // with neither is read as the oldest one.
  if (pugi::xml_node rect = valueOf(entry, "frame"); rect || valueOf(entry, "textureRect")) {
    const bool newest = !rect;
    if (newest) rect = valueOf(entry, "textureRect");
    if (!readNumbers(rect.text().get(), r, 4)) return "its rectangle is not {{x,y},{w,h}}";
    pugi::xml_node o = valueOf(entry, newest ? "spriteOffset" : "offset");
    if (o && !readNumbers(o.text().get(), offset, 2)) return "its offset is not {x,y}";
    pugi::xml_node s = valueOf(entry, newest ? "spriteSourceSize" : "sourceSize");
    if (s && !readNumbers(s.text().get(), source, 2)) return "its source size is not {w,h}";
    pugi::xml_node turned = valueOf(entry, newest ? "textureRotated" : "rotated");
    std::string_view t = turned.name();
    if (turned && t != "true" && t != "false") return "its rotation is not <true/> or <false/>";
    // A missing rotation leaves t empty, which counts as not rotated.
    frame.rotated = t == "true";
  } else {
    // The oldest layout: separate numbers and no rotation.
    const char* keys[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
      if (!readNumber(valueOf(entry, keys[i]), r[i])) return std::string("its ") + keys[i] + " is missing or not a number";
    }
    const char* extra[4] = {"offsetX", "offsetY", "originalWidth", "originalHeight"};
    float* into[4] = {&offset[0], &offset[1], &source[0], &source[1]};
    for (int i = 0; i < 4; ++i) {
      pugi::xml_node v = valueOf(entry, extra[i]);
      // These four are optional, unlike the rectangle above: absent is fine, but present and
      // unreadable rejects the frame.
      if (v && !readNumber(v, *into[i])) return std::string("its ") + extra[i] + " is not a number";
    }
    source[0] = std::fabs(source[0]);  // some old packers wrote these negative
    source[1] = std::fabs(source[1]);
  }
  // With negative values ruled out, addSheet needs to check just the far edges against the
  // picture.
  if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0) return "its rectangle is negative";
  if (source[0] < 0 || source[1] < 0) return "its source size is negative";
  frame.rect = {r[0], r[1], r[2], r[3]};
  frame.offset = {offset[0], offset[1]};
  frame.originalSize = {source[0], source[1]};
  return {};
}

std::string sheetPicture(std::string_view list, std::string_view picture, const std::string& textureFileName) {
  // A picture named by the caller wins, then the name in the list's metadata, then the list's own
  // name with ".png". The metadata name is relative to the list: "ui/a.plist" with "b.png" gives
  // "ui/b.png", and without a metadata name it gives "ui/a.png".
  if (!picture.empty()) return std::string(picture);
  std::filesystem::path listPath{std::string(list)};
  if (!textureFileName.empty()) {
    if (textureFileName.front() == '/' || !listPath.has_parent_path()) return textureFileName;
    return (listPath.parent_path() / textureFileName).string();
  }
  return listPath.replace_extension(".png").string();
}

}  // namespace

std::optional<FrameList> readFrameList(std::span<const std::uint8_t> bytes, std::string_view what) {
  const std::string name(what);
  if (bytes.empty()) {
    logWarn("frame list %s: empty", name.c_str());
    return std::nullopt;
  }
  if (bytes.size() > kMaxListBytes) {
    logWarn("frame list %s: %zu bytes is more than the limit of %zu", name.c_str(), bytes.size(), kMaxListBytes);
    return std::nullopt;
  }
  pugi::xml_document doc;
  // load_buffer works on its own copy, so the caller's bytes are neither changed nor needed
  // afterwards.
  pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!parsed) {
    logWarn("frame list %s: not XML at byte %td: %s", name.c_str(), parsed.offset, parsed.description());
    return std::nullopt;
  }
  pugi::xml_node root = doc.child("plist").child("dict");
  pugi::xml_node frames = valueOf(root, "frames");
  // The name test also covers a missing "frames" key, whose node has an empty name.
  if (!root || std::string_view(frames.name()) != "dict") {
    logWarn("frame list %s: no <plist><dict> with a \"frames\" dict", name.c_str());
    return std::nullopt;
  }
  FrameList list;
  // Entries keep the order of the file, and a repeated name is kept twice; addSheet then lets the
  // later one win.
  for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
    pugi::xml_node entry = key.next_sibling();
    const char* frameName = key.text().get();
    if (std::string_view(entry.name()) != "dict") {
      logWarn("frame list %s: frame \"%s\" is not a dict", name.c_str(), frameName);
      return std::nullopt;
    }
    FrameList::Entry item{frameName, {}};
    if (std::string problem = readFrame(entry, item.frame); !problem.empty()) {
      logWarn("frame list %s: frame \"%s\": %s", name.c_str(), frameName, problem.c_str());
      // A single bad frame rejects the whole list, so callers never get part of a sheet.
      return std::nullopt;
    }
    list.frames.push_back(std::move(item));
  }
  pugi::xml_node texture = valueOf(valueOf(root, "metadata"), "textureFileName");
  // The metadata is optional: without it, or with another element type, the name stays empty and
  // sheetPicture falls back to the list's name.
  if (std::string_view(texture.name()) == "string") list.textureFileName = texture.text().get();
  return list;
}

void scaleFrame(SpriteFrame& frame, float k) {
  if (k == 1.0f) return;
  // The rectangle, offset and untrimmed size must grow together, or the trimmed part would shift
  // inside the picture.
  frame.rect = {frame.rect.origin.x * k, frame.rect.origin.y * k, frame.rect.size.width * k, frame.rect.size.height * k};
  frame.offset = {frame.offset.x * k, frame.offset.y * k};
  frame.originalSize = {frame.originalSize.width * k, frame.originalSize.height * k};
}

void fitToTexture(SpriteFrame& frame, const Texture& texture) {
  // The list's numbers are in pixels at the content scale factor, while the loaded picture may
  // have another scale. With a factor of 2 and a texture scale of 4, a listed width of 100 becomes
  // 200 pixels, and Picture divides by 4 to get 50 points, the same as 100 / 2.
  scaleFrame(frame, texture.scale() / Director::shared().contentScaleFactor());
}

FrameCache& FrameCache::shared() {
  static FrameCache cache;
  return cache;
}

bool FrameCache::addSheet(std::string_view frameList, std::string_view picture) {
  std::string key = std::string(frameList) + "|" + std::string(picture);
  // The pair of names is the key, so the same list with another picture is loaded separately. A
  // repeated call for a loaded pair touches no file.
  if (sheets_.count(key) != 0) return true;
  const std::string listName(frameList);
  files::Bytes bytes = files::readFile(frameList);
  if (bytes.empty()) {
    // Empty bytes can mean either case, so the file is looked up again just to log the right one.
    logWarn("frame list %s: %s", listName.c_str(), files::exists(frameList) ? "empty" : "no such file");
    return false;
  }
  std::optional<FrameList> list = readFrameList(bytes, frameList);
  if (!list) return false;
  const std::string picturePath = sheetPicture(frameList, picture, list->textureFileName);
  std::shared_ptr<Texture> texture = TextureCache::shared().addImage(picturePath);
  if (!texture) {
    logWarn("frame list %s: its picture %s cannot be loaded; no frames registered", listName.c_str(), picturePath.c_str());
    return false;
  }
  const auto width = static_cast<float>(texture->pixelWidth());
  const auto height = static_cast<float>(texture->pixelHeight());
  for (FrameList::Entry& e : list->frames) {
    // Scaling comes before the bounds check because width and height are those of the loaded
    // picture.
    fitToTexture(e.frame, *texture);
    const Rect& r = e.frame.rect;
    // A rotated frame lies in the sheet turned, its width along the sheet's y.
    const float w = e.frame.rotated ? r.size.height : r.size.width;
    const float h = e.frame.rotated ? r.size.width : r.size.height;
    if (r.origin.x + w > width || r.origin.y + h > height) {
      logWarn("frame list %s: frame \"%s\" lies outside its %g x %g picture; no frames registered", listName.c_str(),
              e.name.c_str(), width, height);
      return false;
    }
  }
  // A second pass, so that a bad frame late in the list cannot leave earlier ones registered or
  // replace frames of other sheets.
  for (FrameList::Entry& e : list->frames) {
    e.frame.texture = texture;
    // A name already registered by another sheet now stands for this frame.
    frames_.insert_or_assign(std::move(e.name), std::move(e.frame));
  }
  // Recorded last, so a sheet that failed is tried again on the next call.
  sheets_.insert(std::move(key));
  return true;
}

bool FrameCache::has(std::string_view name) const { return frames_.find(name) != frames_.end(); }

SpriteFrame FrameCache::frame(std::string_view name) const {
  if (auto it = frames_.find(name); it != frames_.end()) return it->second;
  // The view need not end in a zero, so its length is passed along.
  logWarn("frames: no frame named \"%.*s\"", static_cast<int>(name.size()), name.data());
  return {};
}

std::unique_ptr<Sprite> FrameCache::makeSprite(std::string_view name) const {
  SpriteFrame f = frame(name);
  // An unknown name gives an empty sprite, not null, so callers can use the result directly.
  if (!f.valid()) return std::make_unique<Sprite>();
  return Sprite::createWithFrame(std::move(f));
}

void FrameCache::clear() {
  frames_.clear();
  // Must be emptied together with the frames: a key left here would make addSheet report success
  // without registering anything. Sprites already made keep their own frame and texture.
  sheets_.clear();
}

}  // namespace eng
