/*
 * Loads skeletal figures from a picture, a frame list and a JSON description, and plays their
 * movements on nodes. The manager parses a file into ArmatureData that the nodes of that figure
 * share, while an Armature node keeps its own clock and poses. On a tick, advance moves the clock,
 * evaluate samples the tracks and blends them into poses_, and computeWorld chains them into
 * world_, which draw then reads. A file has to be added before create can find its figures.
 * Per-bone arrays share the index of the bones list, where a parent stands before its children, so
 * single forward passes are enough.
 */
#include "engine/armature.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <map>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/sprite_frames.h"
#include "engine/texture_cache.h"

namespace eng {

namespace {

// ------------------------------------------------------------------ frame list (.plist)

// The frames of one sheet by name, on its texture. Frame names repeat across figures ("head.png"),
// so each figure's displays are looked up in its own sheet only, not in the shared frame cache.
// The frames of a sheet; nullopt when the frame list cannot be read (logged once, naming it).
std::optional<std::map<std::string, SpriteFrame, std::less<>>> readSheetFrames(std::string_view path,
                                                                              const std::shared_ptr<Texture>& texture) {
  std::map<std::string, SpriteFrame, std::less<>> frames;
  const files::Bytes bytes = files::readFile(path);
  // An empty file is treated like a missing one.
  if (bytes.empty()) {
    logWarn("armature: frame list %.*s cannot be read", static_cast<int>(path.size()), path.data());
    return std::nullopt;
  }
  std::optional<FrameList> list = readFrameList(bytes, path);
  if (!list) return std::nullopt;
  const Rect sheet{0, 0, static_cast<float>(texture->pixelWidth()), static_cast<float>(texture->pixelHeight())};
  for (FrameList::Entry& entry : list->frames) {
    // Has to come before the bounds check, which compares the rectangle with the size of the
    // texture in use.
    fitToTexture(entry.frame, *texture);
    const Rect& r = entry.frame.rect;
    // A rotated frame lies on its side in the sheet: one of 40 x 100 covers 100 across and 40
    // down.
    const float w = entry.frame.rotated ? r.size.height : r.size.width, h = entry.frame.rotated ? r.size.width : r.size.height;
    if (r.minX() < 0 || r.minY() < 0 || r.minX() + w > sheet.maxX() || r.minY() + h > sheet.maxY()) {
      logWarn("armature: frame %s of %.*s lies outside its sheet", entry.name.c_str(), static_cast<int>(path.size()), path.data());
      // Just this frame is dropped; a display that names it gets an empty frame later and draws
      // nothing.
      continue;
    }
    entry.frame.texture = texture;
    // When a name occurs twice in one list, the later entry wins.
    frames.insert_or_assign(std::move(entry.name), std::move(entry.frame));
  }
  return frames;
}

// ------------------------------------------------------------------ description (JSON)

using Json = nlohmann::json;

// Reads fields of one object and remembers the first fault, so a description with a wrong type
// anywhere is refused as a whole with one line naming the place.
struct Reader {
  std::string fault;

  // A missing key gives the fallback without a fault. A wrong type records one and still returns
  // the fallback, so the caller can read on and check fault at the end.
  float number(const Json& object, const char* key, float fallback, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number()) {
      fail(where + "." + key + " is not a number");
      return fallback;
    }
    return it->get<float>();
  }
  // A draw order or display index: a whole number of reasonable size.
  int integer(const Json& object, const char* key, int fallback, const std::string& where) {
    const float v = number(object, key, static_cast<float>(fallback), where);
    // Written as a negated range so that NaN fails too. The limit also keeps the cast to int in
    // range and stays where a float holds whole numbers exactly.
    if (!(v >= -1e6f && v <= 1e6f) || v != std::floor(v)) {
      fail(where + "." + key + " is not a whole number");
      return fallback;
    }
    return static_cast<int>(v);
  }
  bool flag(const Json& object, const char* key, bool fallback, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) {
      fail(where + "." + key + " is not true or false");
      return fallback;
    }
    return it->get<bool>();
  }
  std::string text(const Json& object, const char* key, const std::string& where, bool required) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
      // An optional text may be absent, but one that is present with another type is a fault as
      // well.
      if (required || it != object.end()) fail(where + "." + key + " is not a text");
      return {};
    }
    return it->get<std::string>();
  }
  void fail(std::string message) {
    // The first message is kept, since later ones may just follow from it.
    if (fault.empty()) fault = std::move(message);
  }
};

KeyEase easeOf(const std::string& name, Reader& reader, const std::string& where) {
  // text returns an empty string for a missing field, so a key without an ease is linear.
  if (name.empty() || name == "linear") return KeyEase::Linear;
  if (name == "in") return KeyEase::In;
  if (name == "out") return KeyEase::Out;
  if (name == "inOut") return KeyEase::InOut;
  if (name == "step") return KeyEase::Step;
  reader.fail(where + ".ease \"" + name + "\" is unknown");
  return KeyEase::Linear;
}

// Fields that are missing keep the value already in pose. The display is left to the callers,
// because its default differs: 0 for a bone at rest, keep for a key.
void readPose(const Json& o, BonePose& pose, Reader& r, const std::string& where) {
  pose.x = r.number(o, "x", pose.x, where);
  pose.y = r.number(o, "y", pose.y, where);
  pose.rotation = r.number(o, "rotation", pose.rotation, where);
  pose.scaleX = r.number(o, "scaleX", pose.scaleX, where);
  pose.scaleY = r.number(o, "scaleY", pose.scaleY, where);
  pose.opacity = r.number(o, "opacity", pose.opacity, where);
}

// Builds one figure from its JSON object. After a fault the result may be incomplete, so the
// caller has to look at the reader before using it.
std::shared_ptr<ArmatureData> readArmature(const Json& a, Reader& r, const std::string& where0) {
  auto data = std::make_shared<ArmatureData>();
  data->name = r.text(a, "name", where0, true);
  const std::string where = where0 + "(" + data->name + ")";
  const auto bones = a.find("bones");
  if (bones == a.end() || !bones->is_array()) {
    r.fail(where + ".bones is not a list");
    return data;
  }
  for (std::size_t i = 0; i < bones->size(); ++i) {
    const Json& b = (*bones)[i];
    const std::string at = where + ".bones[" + std::to_string(i) + "]";
    if (!b.is_object()) {
      r.fail(at + " is not an object");
      return data;
    }
    ArmatureBone bone;
    bone.name = r.text(b, "name", at, true);
    if (data->boneIndex(bone.name) >= 0) r.fail(at + " repeats the name " + bone.name);
    const std::string parent = r.text(b, "parent", at, false);
    if (!parent.empty()) {
      // boneIndex sees just the bones read so far, so a parent must come earlier in the list. This
      // rules out cycles and gives the parent-first order that computeWorld, draw and the rest box
      // depend on.
      bone.parent = data->boneIndex(parent);
      if (bone.parent < 0) r.fail(at + ".parent " + parent + " is not an earlier bone");
    }
    readPose(b, bone.rest, r, at);
    bone.z = r.integer(b, "z", 0, at);
    bone.rest.display = r.integer(b, "display", 0, at);
    if (const auto p = b.find("pivot"); p != b.end()) {
      if (p->is_array() && p->size() == 2 && (*p)[0].is_number() && (*p)[1].is_number()) {
        bone.pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
      } else {
        r.fail(at + ".pivot is not two numbers");
      }
    }
    if (const auto d = b.find("displays"); d != b.end()) {
      if (!d->is_array()) r.fail(at + ".displays is not a list");
      // Something other than a list is replaced by an empty one, so the loop is skipped once the
      // fault is recorded.
      for (const Json& name : d->is_array() ? *d : Json::array()) {
        if (!name.is_string()) {
          r.fail(at + ".displays holds something other than a name");
          break;
        }
        bone.displayNames.push_back(name.get<std::string>());
      }
    }
    // An index past the list means nothing is shown. A bone without displays ends up here too, as
    // its default 0 is not below a count of 0.
    if (bone.rest.display >= static_cast<int>(bone.displayNames.size())) bone.rest.display = -1;
    data->bones.push_back(std::move(bone));
  }
  const auto movements = a.find("movements");
  if (movements == a.end()) return data;
  if (!movements->is_array()) {
    r.fail(where + ".movements is not a list");
    return data;
  }
  for (std::size_t i = 0; i < movements->size(); ++i) {
    const Json& m = (*movements)[i];
    const std::string at = where + ".movements[" + std::to_string(i) + "]";
    if (!m.is_object()) {
      r.fail(at + " is not an object");
      return data;
    }
    ArmatureMovement mv;
    mv.name = r.text(m, "name", at, true);
    mv.duration = r.number(m, "duration", 1, at);
    // advance takes the time modulo the duration, which has no meaning for 0.
    if (!(mv.duration > 0)) r.fail(at + ".duration is not above 0");
    mv.loop = r.flag(m, "loop", true, at);
    // Held at 0 or above because startMovement reads a negative blend as a request for this stored
    // value.
    mv.blend = std::max(0.0f, r.number(m, "blend", 0, at));
    // One track for each bone, in bone order; evaluate indexes both lists with the same number,
    // and a bone without keys has an empty track.
    mv.tracks.resize(data->bones.size());
    if (const auto t = m.find("tracks"); t != m.end()) {
      if (!t->is_object()) {
        r.fail(at + ".tracks is not an object");
        return data;
      }
      for (const auto& [boneName, keys] : t->items()) {
        const int bone = data->boneIndex(boneName);
        const std::string tat = at + ".tracks." + boneName;
        if (bone < 0) {
          r.fail(tat + " names no bone");
          continue;
        }
        if (!keys.is_array()) {
          r.fail(tat + " is not a list");
          continue;
        }
        float last = -1;
        for (const Json& k : keys) {
          if (!k.is_object()) {
            r.fail(tat + " holds something other than a key");
            break;
          }
          ArmatureKey key;
          key.t = r.number(k, "t", 0, tat);
          // sampleTrack walks forward and relies on this order. Equal times are accepted and make
          // a jump: from that moment on the later key counts.
          if (key.t < last) r.fail(tat + " is not in time order");
          last = key.t;
          readPose(k, key.pose, r, tat);
          key.pose.display = r.integer(k, "display", ArmatureKey::kKeepDisplay, tat);
          key.ease = easeOf(r.text(k, "ease", tat, false), r, tat);
          mv.tracks[bone].push_back(key);
        }
      }
    }
    data->movements.push_back(std::move(mv));
  }
  return data;
}

// ------------------------------------------------------------------ poses

float ease(KeyEase e, float s) {
  switch (e) {
    case KeyEase::In: return s * s;
    case KeyEase::Out: return 1 - (1 - s) * (1 - s);
    case KeyEase::InOut: return s * s * (3 - 2 * s);
    // Stays on the earlier key for the whole span; the jump comes when sampleTrack moves on to the
    // next key.
    case KeyEase::Step: return 0;
    case KeyEase::Linear: break;
  }
  return s;
}

BonePose mix(const BonePose& a, const BonePose& b, float s) {
  BonePose p;
  p.x = a.x + (b.x - a.x) * s;
  p.y = a.y + (b.y - a.y) * s;
  // Plain interpolation without looking for the short way round: from 350 to 10 the bone turns
  // back through 180.
  p.rotation = a.rotation + (b.rotation - a.rotation) * s;
  p.scaleX = a.scaleX + (b.scaleX - a.scaleX) * s;
  p.scaleY = a.scaleY + (b.scaleY - a.scaleY) * s;
  p.opacity = a.opacity + (b.opacity - a.opacity) * s;
  // A picture cannot be mixed, so the display of b holds from the start of a blend.
  p.display = b.display;
  return p;
}

// The track's offsets at time t (display: the last one named at or before t, else keep).
BonePose sampleTrack(const std::vector<ArmatureKey>& keys, float t) {
  if (keys.empty()) return {};
  int display = ArmatureKey::kKeepDisplay;
  std::size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].t <= t) ++i;
  // Keys that do not name a display are passed over, so a picture set by an early key stays until
  // a later key names another.
  for (std::size_t k = 0; k <= i; ++k) {
    if (keys[k].pose.display != ArmatureKey::kKeepDisplay) display = keys[k].pose.display;
  }
  BonePose p;
  // Outside the keyed range the nearest key's pose is held, without extrapolating.
  if (t <= keys[0].t || i + 1 == keys.size()) {
    p = keys[t <= keys[0].t ? 0 : i].pose;
    if (t <= keys[0].t) display = keys[0].pose.display;
  } else {
    const ArmatureKey& a = keys[i];
    const ArmatureKey& b = keys[i + 1];
    const float span = b.t - a.t;
    // With x = 0 at time 0 and x = 10 at time 1, a linear key gives 2.5 at 0.25.
    p = mix(a.pose, b.pose, span > 0 ? ease(a.ease, (t - a.t) / span) : 1.0f);
  }
  p.display = display;
  return p;
}

// Rest combined with a key's offsets.
BonePose apply(const BonePose& rest, const BonePose& offset) {
  // Positions and rotations add, scales and opacities multiply: a bone with rest opacity 0.5 and a
  // key of 0.5 has 0.25.
  BonePose p;
  p.x = rest.x + offset.x;
  p.y = rest.y + offset.y;
  p.rotation = rest.rotation + offset.rotation;
  p.scaleX = rest.scaleX * offset.scaleX;
  p.scaleY = rest.scaleY * offset.scaleY;
  p.opacity = rest.opacity * offset.opacity;
  p.display = offset.display == ArmatureKey::kKeepDisplay ? rest.display : offset.display;
  return p;
}

AffineTransform localTransform(const BonePose& p) {
  // Clockwise rotation in a y-up space.
  const float r = -p.rotation * 3.14159265358979f / 180.0f;
  const float c = std::cos(r), s = std::sin(r);
  // Scales first, then rotates, then moves to the bone's place in its parent. A rotation of 90
  // turns the x axis to point down.
  return {c * p.scaleX, s * p.scaleX, -s * p.scaleY, c * p.scaleY, p.x, p.y};
}

Size framePoints(const SpriteFrame& frame) {
  if (!frame.valid()) return {};
  // The original size is preferred over the sheet rectangle when the frame has one. Dividing by
  // the texture's scale gives points: 200 pixels at scale 2 are 100.
  const Size px = frame.originalSize.width > 0 ? frame.originalSize : frame.rect.size;
  const float scale = frame.texture->scale();
  return {px.width / scale, px.height / scale};
}

}  // namespace

// ------------------------------------------------------------------ data

int ArmatureData::boneIndex(std::string_view bone) const {
  // Exact match, -1 when there is none. While a file is being read this covers the bones stored so
  // far, which readArmature uses for its parent and repeat checks.
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == bone) return static_cast<int>(i);
  }
  return -1;
}

// Movement names may repeat within a figure; the first one is found by name, the others can be
// reached by index.
int ArmatureData::movementIndex(std::string_view movement) const {
  for (std::size_t i = 0; i < movements.size(); ++i) {
    if (movements[i].name == movement) return static_cast<int>(i);
  }
  return -1;
}

ArmatureDataManager& ArmatureDataManager::shared() {
  static ArmatureDataManager manager;
  return manager;
}

// Figures still held by a node live on through its shared pointer, but create no longer finds them
// until their file is added again.
void ArmatureDataManager::clear() {
  loadedFiles_.clear();
  armatures_.clear();
  kept_.clear();
  reported_.clear();
  stats_ = {};
}

bool ArmatureDataManager::addArmatureFile(std::string_view picture, std::string_view frameList,
                                          std::string_view description) {
  ++stats_.requests;
  const std::string key(description);
  // A file is known by its description path alone. Adding it again with another picture or frame
  // list returns true and reads nothing.
  if (std::find(loadedFiles_.begin(), loadedFiles_.end(), key) != loadedFiles_.end()) return true;

  const files::Bytes bytes = files::readFile(description);
  if (bytes.empty()) {
    logWarn("armature: description %s cannot be read", key.c_str());
    return false;
  }
  const std::optional<Json> doc =
      json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), key);
  if (!doc) return false;
  Reader reader;
  // Figures are gathered here and registered after the whole description has passed, so a fault in
  // the last one leaves the registry as it was.
  std::vector<std::shared_ptr<ArmatureData>> found;
  const auto list = doc->is_object() ? doc->find("armatures") : doc->end();
  if (!doc->is_object() || list == doc->end() || !list->is_array()) {
    reader.fail("armatures is not a list");
  } else {
    for (std::size_t i = 0; i < list->size() && reader.fault.empty(); ++i) {
      const Json& a = (*list)[i];
      if (!a.is_object()) {
        reader.fail("armatures[" + std::to_string(i) + "] is not an object");
        break;
      }
      found.push_back(readArmature(a, reader, "armatures[" + std::to_string(i) + "]"));
    }
  }
  if (!reader.fault.empty()) {
    logWarn("armature: description %s: %s", key.c_str(), reader.fault.c_str());
    // The file is not recorded as loaded, so a later call tries it again.
    return false;
  }

  // The sheet; a missing one leaves the figures without pictures but still playable.
  const std::shared_ptr<Texture> texture = TextureCache::shared().addImage(picture);
  const auto read = texture ? readSheetFrames(frameList, texture) : std::nullopt;
  // Without a readable sheet this map is empty and the displays become empty frames, while bones
  // and movements still work.
  const auto frames = read.value_or(std::map<std::string, SpriteFrame, std::less<>>{});
  // A missing sheet or an unreadable frame list has said so: no line for each frame it lacks.
  bool missingLogged = !read;
  // Read again later, such a file would say so again: it stays registered.
  if (!read) keepRegistered(key);
  for (const auto& data : found) {
    // refit needs this path to ask the texture cache for the sheet again.
    data->sheet = std::string(picture);
    for (ArmatureBone& bone : data->bones) {
      for (const std::string& name : bone.displayNames) {
        const auto it = frames.find(name);
        if (it == frames.end() && !missingLogged) {
          logWarn("armature: %s has no frame %s (and maybe more)", std::string(frameList).c_str(), name.c_str());
          missingLogged = true;
        }
        // A missing frame still takes its place, so that display indices keep matching
        // displayNames.
        bone.displays.push_back(it == frames.end() ? SpriteFrame{} : it->second);
      }
    }
    data->drawOrder.resize(data->bones.size());
    for (std::size_t i = 0; i < data->bones.size(); ++i) data->drawOrder[i] = static_cast<int>(i);
    // Lower z is drawn first and equal z keeps the order of the file: z values 1, 0, 1 give the
    // order 1, 0, 2.
    std::stable_sort(data->drawOrder.begin(), data->drawOrder.end(),
                     [&](int a, int b) { return data->bones[a].z < data->bones[b].z; });
    // The rest box: every shown display at its rest place.
    std::vector<AffineTransform> world(data->bones.size());
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (std::size_t i = 0; i < data->bones.size(); ++i) {
      const ArmatureBone& bone = data->bones[i];
      // The parent's entry is already filled in, because its index is lower.
      world[i] = bone.parent >= 0 ? world[bone.parent] * localTransform(bone.rest) : localTransform(bone.rest);
      if (bone.rest.display < 0 || bone.rest.display >= static_cast<int>(bone.displays.size())) continue;
      const Size s = framePoints(bone.displays[bone.rest.display]);
      if (s.width <= 0) continue;
      // The pivot is a fraction of the picture: 0.5, 0.5 on 100 x 40 places its corner at -50, -20
      // from the bone.
      const Rect r = world[i].applyRect({-bone.pivot.x * s.width, -bone.pivot.y * s.height, s.width, s.height});
      // The first picture sets the box. Growing it from the zeros instead would pull the origin in
      // even when no picture reaches it.
      if (!any) {
        x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
        any = true;
      }
      x0 = std::min(x0, r.minX()), y0 = std::min(y0, r.minY());
      x1 = std::max(x1, r.maxX()), y1 = std::max(y1, r.maxY());
    }
    data->restBox = {x0, y0, x1 - x0, y1 - y0};
    // A later file with the same armature name replaces the earlier one.
    std::erase_if(armatures_, [&](const Registered& a) { return a.data->name == data->name; });
    armatures_.push_back({key, data});
  }
  loadedFiles_.push_back(key);
  ++stats_.filesLoaded;
  return true;
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::find(std::string_view armature) {
  for (const Registered& a : armatures_) {
    if (a.data->name == armature) {
      // Brings the pictures up to date before a new node takes the data. Nodes that hold this
      // figure share the change.
      refit(*a.data);
      return a.data;
    }
  }
  return nullptr;
}

// Marks a file that removeUnused must leave in place even when no node uses it. The mark lasts
// until clear.
void ArmatureDataManager::keepRegistered(std::string_view description) {
  if (std::find(kept_.begin(), kept_.end(), description) == kept_.end()) kept_.emplace_back(description);
}

void ArmatureDataManager::removeUnused() {
  // A file stays while a node shows one of its figures (the node holds the figure's data).
  std::vector<std::string_view> shown(kept_.begin(), kept_.end());
  for (const Registered& a : armatures_)
    if (a.data.use_count() > 1) shown.push_back(a.file);
  auto isShown = [&](std::string_view file) { return std::find(shown.begin(), shown.end(), file) != shown.end(); };
  // Collected as copies before the erase below takes the entries away. Files are judged as a
  // whole: with two figures in one file, a node showing one keeps both.
  std::vector<std::string> gone;
  for (const Registered& a : armatures_)
    if (!isShown(a.file) && std::find(gone.begin(), gone.end(), a.file) == gone.end()) gone.push_back(a.file);
  std::erase_if(armatures_, [&](const Registered& a) { return !isShown(a.file); });
  // (A file whose figures a later file replaced, all of them, stays read: it is not read again.)
  std::erase_if(loadedFiles_, [&](const std::string& f) { return std::find(gone.begin(), gone.end(), f) != gone.end(); });
}

// Moves the displays to the sheet's form that fits the frame (the texture cache loads it anew when
// the frame crossed the threshold since); their rectangles scale with it.
void ArmatureDataManager::refit(ArmatureData& data) {
  // A figure's displays come from one sheet, so the first texture found stands for them all. It
  // stays null for a figure without pictures, and there is nothing to move.
  std::shared_ptr<Texture> old;
  for (const ArmatureBone& bone : data.bones)
    for (const SpriteFrame& f : bone.displays)
      if (!old && f.texture) old = f.texture;
  if (!old || old->scale() == TextureCache::shared().pictureScale()) return;
  const std::shared_ptr<Texture> fresh = TextureCache::shared().addImage(data.sheet);
  if (!fresh || fresh == old) return;
  // Going from scale 1 to scale 2 gives 2, so a rectangle doubles along with the pixels of the
  // sheet.
  const float k = fresh->scale() / old->scale();
  for (ArmatureBone& bone : data.bones) {
    for (SpriteFrame& f : bone.displays) {
      if (f.texture != old) continue;
      f.texture = fresh;
      scaleFrame(f, k);
    }
  }
}

void ArmatureDataManager::reportMissingMovement(std::string_view armature, std::string_view movement) {
  // The pair of names is the key, so a movement requested again and again is logged once until
  // clear.
  std::string key = std::string(armature) + "/" + std::string(movement);
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
  logWarn("armature: %.*s has no movement %.*s", static_cast<int>(armature.size()), armature.data(),
          static_cast<int>(movement.size()), movement.data());
  reported_.push_back(std::move(key));
}

// ------------------------------------------------------------------ node

Armature::Armature() = default;
Armature::~Armature() = default;

// Gives null when the figure is not registered; the half-built node is released here.
std::unique_ptr<Armature> Armature::create(std::string_view armature) {
  auto node = std::make_unique<Armature>();
  if (!node->init(armature)) return nullptr;
  return node;
}

bool Armature::init(std::string_view armature) {
  data_ = ArmatureDataManager::shared().find(armature);
  if (!data_) {
    logWarn("armature: no registered armature %.*s", static_cast<int>(armature.size()), armature.data());
    return false;
  }
  const std::size_t n = data_->bones.size();
  // Sized once to the bone count. The -1 in shown_ means that no frame has been set on that
  // picture yet, which makes draw set it on first use.
  poses_.resize(n);
  blendFrom_.resize(n);
  world_.resize(n);
  pictures_.resize(n);
  shown_.assign(n, -1);
  // The figure stands in its rest pose until a movement is played.
  for (std::size_t i = 0; i < n; ++i) poses_[i] = data_->bones[i].rest;
  computeWorld();
  const Rect& box = data_->restBox;
  setContentSize(box.size);
  // Puts the anchor on the armature's own origin, so the node's position is where the root's
  // coordinates start. A box from -30 with width 120 gives 0.25; an empty box gives 0 instead of
  // dividing by 0.
  setAnchorPoint({box.size.width > 0 ? -box.minX() / box.size.width : 0.0f,
                  box.size.height > 0 ? -box.minY() / box.size.height : 0.0f});
  // Bound to this node's life by the scheduler: it never runs once the node is released.
  schedule([this](float dt) { advance(dt); }, 0, "armature");
  return true;
}

std::string_view Armature::movementName() const {
  // The view points into the shared data, which this node keeps alive. The name remains after
  // stop, as movement_ is not reset.
  return movement_ >= 0 ? std::string_view(data_->movements[movement_].name) : std::string_view();
}

// An unknown name returns false and leaves the current movement running.
bool Armature::play(std::string_view movement, float blend, Loop loop) {
  const int index = data_->movementIndex(movement);
  if (index < 0) {
    ArmatureDataManager::shared().reportMissingMovement(data_->name, movement);
    return false;
  }
  startMovement(index, blend, loop);
  return true;
}

bool Armature::playByIndex(int index, float blend, Loop loop) {
  if (index < 0 || index >= static_cast<int>(data_->movements.size())) {
    // Reported as # and the number, so each wrong index is logged once like a wrong name.
    ArmatureDataManager::shared().reportMissingMovement(data_->name, "#" + std::to_string(index));
    return false;
  }
  startMovement(index, blend, loop);
  return true;
}

void Armature::startMovement(int index, float blend, Loop loop) {
  const ArmatureMovement& mv = data_->movements[index];
  movement_ = index;
  time_ = 0;
  loop_ = loop == Loop::FromData ? mv.loop : loop == Loop::Forever;
  // A negative blend takes the time from the description; 0 switches at once.
  blendTime_ = blend < 0 ? mv.blend : blend;
  blendElapsed_ = 0;
  // Must be copied before evaluate overwrites poses_. Taking the pose as it is now, even halfway
  // through another blend, lets the new movement begin without a jump in position.
  blendFrom_ = poses_;
  playing_ = true;
  complete_ = false;
  // Applies the new movement straight away instead of waiting for the next tick.
  evaluate();
}

void Armature::stop() {
  playing_ = false;
  // Stopping during a blend drops the rest of it and settles on the movement's pose at the current
  // time. Outside a blend the figure simply freezes.
  if (blendElapsed_ < blendTime_) {
    blendTime_ = 0;
    evaluate();
  }
}

void Armature::resume() {
  // A movement that has run to its end cannot be resumed, it has to be played again.
  if (movement_ >= 0 && !complete_) playing_ = true;
}

void Armature::advance(float dt) {
  if (!playing_ || movement_ < 0) return;
  const ArmatureMovement& mv = data_->movements[movement_];
  time_ += dt;
  blendElapsed_ += dt;
  if (time_ >= mv.duration) {
    if (loop_) {
      // Keeps the overshoot, so loops do not drift: with a duration of 1, a time of 1.25 goes on
      // at 0.25. A dt longer than several rounds works too.
      time_ = std::fmod(time_, mv.duration);
    } else {
      // Held exactly at the end. While a blend is still running, later ticks land here again and
      // only the blend moves on.
      time_ = mv.duration;
      complete_ = true;
      playing_ = blendElapsed_ < blendTime_;  // let a long blend finish
    }
  }
  evaluate();
}

void Armature::evaluate() {
  const ArmatureMovement* mv = movement_ >= 0 ? &data_->movements[movement_] : nullptr;
  const bool blending = blendElapsed_ < blendTime_;
  // blendTime_ is above 0 whenever blending is true, so the division is defined. At 0.05 s of a
  // 0.2 s blend the share is 0.25, eased to about 0.16.
  const float s = blending ? ease(KeyEase::InOut, blendElapsed_ / blendTime_) : 1.0f;
  for (std::size_t i = 0; i < poses_.size(); ++i) {
    const ArmatureBone& bone = data_->bones[i];
    const BonePose target = mv ? apply(bone.rest, sampleTrack(mv->tracks[i], time_)) : bone.rest;
    // Blending works on finished poses, rest included, so it does not matter which movement the
    // old pose came from.
    poses_[i] = blending ? mix(blendFrom_[i], target, s) : target;
  }
  // Has to follow the loop, since the world transforms are built from the new poses.
  computeWorld();
  poseChanged_ = true;
  markSceneChanged();
}

void Armature::computeWorld() {
  for (std::size_t i = 0; i < poses_.size(); ++i) {
    const int parent = data_->bones[i].parent;
    // One pass is enough because a parent's transform is computed before its children need it.
    world_[i] = parent >= 0 ? world_[parent] * localTransform(poses_[i]) : localTransform(poses_[i]);
  }
}

const BonePose* Armature::bonePose(std::string_view bone) const {
  const int i = data_->boneIndex(bone);
  // Points into the live poses, so what it shows changes with the next evaluate; null for an
  // unknown bone.
  return i < 0 ? nullptr : &poses_[i];
}

AffineTransform Armature::boneToArmature(std::string_view bone) const {
  const int i = data_->boneIndex(bone);
  // Relative to the armature's origin, not to the corner of the content box; draw adds that shift
  // itself.
  return i < 0 ? AffineTransform{} : world_[i];
}

void Armature::draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged) {
  (void)transformChanged;
  poseChanged_ = false;
  // Node space has its origin at the content box's bottom-left; the armature's origin is inside.
  const AffineTransform origin = toPixels * AffineTransform::translation(-data_->restBox.minX(), -data_->restBox.minY());
  const Color4B base = drawColor();
  // Opacity cascades down the bone tree.
  float opacity[256];
  std::vector<float> many;
  float* alpha = opacity;
  // Up to 256 bones use the array on the stack, larger figures a vector.
  if (poses_.size() > 256) {
    many.resize(poses_.size());
    alpha = many.data();
  }
  for (std::size_t i = 0; i < poses_.size(); ++i) {
    const int parent = data_->bones[i].parent;
    // Runs in bone order, not draw order, as the parent's value must be there first. A child at
    // 0.5 under a parent at 0.5 gets 0.25, and a hidden parent hides its children.
    alpha[i] = std::clamp(poses_[i].opacity, 0.0f, 1.0f) * (parent >= 0 ? alpha[parent] : 1.0f);
  }
  for (const int i : data_->drawOrder) {
    const ArmatureBone& bone = data_->bones[i];
    const int display = poses_[i].display;
    // An index outside the list, such as -1, is how a bone shows nothing.
    if (display < 0 || display >= static_cast<int>(bone.displays.size()) || alpha[i] <= 0) continue;
    const SpriteFrame& frame = bone.displays[display];
    if (!frame.valid()) continue;
    Picture& picture = pictures_[i];
    // The frame is set on a change of display, not on each draw.
    if (shown_[i] != display) {
      picture.setFrame(frame);
      shown_[i] = display;
    }
    const Size size = picture.pointSize();
    // Read from the right: shift the picture so its pivot sits on the bone, place the bone in the
    // armature, then go through the box corner to pixels.
    const AffineTransform m =
        origin * world_[i] * AffineTransform::translation(-bone.pivot.x * size.width, -bone.pivot.y * size.height);
    Color4B color = base;
    // An alpha of 200 with a bone opacity of 0.5 becomes 100. The clamp above keeps the factor
    // within 0 to 1, so the result fits eight bits.
    color.a = static_cast<std::uint8_t>(std::lround(base.a * alpha[i]));
    // Always recomputed: the colour of a bone changes with its opacity even when nothing moves.
    picture.draw(queue, globalZOrder(), m, true, size, color);
  }
}

}  // namespace eng
