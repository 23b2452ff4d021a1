// Skeletal figures: the animation data manager and the armature node that plays movements.
// The description format (bones, displays, movements, key frames) is in docs/armatures.md.
//
//   ArmatureDataManager::shared().addArmatureFile("x/bear0.vexth", "x/bear0.plist", "x/bear.ExportJson");
//   auto bear = Armature::create("bear");   // null when no registered file holds "bear"
//   bear->play("walk");                      // loop flag and blend time from the data
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace eng {

// How a key frame's values travel to the next key's.
enum class KeyEase : std::uint8_t { Linear, In, Out, InOut, Step };

// A bone's pose relative to its rest pose (a key frame's values), or a whole local pose.
struct BonePose {
  float x = 0, y = 0;
  float rotation = 0;  // degrees, clockwise
  float scaleX = 1, scaleY = 1;
  float opacity = 1;
  int display = 0;  // index into the bone's displays; -1 shows nothing
};

struct ArmatureKey {
  float t = 0;
  BonePose pose;  // display: kKeepDisplay when the key leaves it unchanged
  KeyEase ease = KeyEase::Linear;
  static constexpr int kKeepDisplay = -2;
};

struct ArmatureBone {
  std::string name;
  int parent = -1;  // index of an earlier bone, -1 for the armature's origin
  BonePose rest;
  int z = 0;
  Vec2 pivot{0.5f, 0.5f};
  std::vector<std::string> displayNames;
  std::vector<SpriteFrame> displays;  // same length; an invalid frame draws nothing
};

struct ArmatureMovement {
  std::string name;
  float duration = 1;
  bool loop = true;
  float blend = 0;
  std::vector<std::vector<ArmatureKey>> tracks;  // one per bone, empty when the bone is not keyed
};

struct ArmatureData {
  std::string name;
  std::vector<ArmatureBone> bones;
  std::vector<ArmatureMovement> movements;
  std::vector<int> drawOrder;  // bone indices by z, ties in list order
  Rect restBox;                // points, around the rest pose's displays, in the armature's space (y up)
  std::string sheet;           // the picture of the displays' frames

  int boneIndex(std::string_view bone) const;          // -1 when absent
  int movementIndex(std::string_view movement) const;  // -1 when absent
};

class ArmatureDataManager {
 public:
  static ArmatureDataManager& shared();

  // Registers one figure's sheet picture (read through eng::files, so the game's read hook sees
  // it), its .plist frame list and its JSON description. Each description file is read once while
  // it stays registered: a later call naming it again does nothing. False, with one log line naming the file,
  // when the description cannot be read or parsed (then nothing of it is registered); a missing
  // picture or frame list only leaves the displays empty (logged once).
  bool addArmatureFile(std::string_view picture, std::string_view frameList, std::string_view description);

  // The armature of that name from the files registered so far, or null. Its displays are on the
  // sheet in the form that fits the frame now: after a resize across the picture threshold they
  // move to the sheet's other form (the same size in points).
  std::shared_ptr<const ArmatureData> find(std::string_view armature);

  struct Stats {
    int requests = 0;     // addArmatureFile calls
    int filesLoaded = 0;  // description files read and registered
  };
  Stats stats() const { return stats_; }
  // Forgets every registration (tests).
  void clear();
  // Forgets the files none of whose figures a node shows (the director calls it once a left scene
  // is destroyed, before the texture cache drops the pictures no one holds: so their sheets go
  // too). A later addArmatureFile naming one reads it again. A file kept registered stays, and so
  // does one whose sheet or frame list failed (it would only say so again).
  void removeUnused();
  // Keeps a description file registered whatever removeUnused finds: for a figure that nearly
  // every screen shows, which would otherwise be read and decoded again each time (tens of
  // milliseconds in one frame for a large sheet).
  void keepRegistered(std::string_view description);

  // Logs a movement name that an armature lacks, once per armature and name.
  void reportMissingMovement(std::string_view armature, std::string_view movement);

 private:
  ArmatureDataManager() = default;
  void refit(ArmatureData& data);
  std::vector<std::string> loadedFiles_;
  struct Registered {
    std::string file;  // the description it came from
    std::shared_ptr<ArmatureData> data;
  };
  std::vector<Registered> armatures_;
  std::vector<std::string> kept_;  // never forgotten: kept registered, or their sheet failed
  std::vector<std::string> reported_;
  Stats stats_;
};

// A node that shows one armature and plays its movements on the engine's clock.
class Armature : public Node {
 public:
  // Blend time and looping "from the data" unless given.
  static constexpr float kBlendFromData = -1;
  enum class Loop { FromData, Once, Forever };

  Armature();
  ~Armature() override;
  // Null (with a log line) when no registered file holds the armature.
  static std::unique_ptr<Armature> create(std::string_view armature);
  // For node kinds built on this one: false when the armature is unknown.
  bool init(std::string_view armature);

  // Starts the movement from its beginning (also when it is already playing). A name or index
  // the data lacks changes nothing (logged once). True when a movement started.
  bool play(std::string_view movement, float blend = kBlendFromData, Loop loop = Loop::FromData);
  bool playByIndex(int index, float blend = kBlendFromData, Loop loop = Loop::FromData);
  // Freezes the figure in its current pose (a blend under way ends at the movement's pose).
  void stop();
  // Goes on from a stop.
  void resume();

  bool isPlaying() const { return playing_; }
  // A movement that does not loop has reached its end.
  bool isComplete() const { return complete_; }
  int movementIndex() const { return movement_; }   // -1 before the first play
  std::string_view movementName() const;             // empty before the first play
  float movementTime() const { return time_; }       // seconds into the current movement
  const ArmatureData& data() const { return *data_; }

  // The current local pose of a bone (absolute: rest combined with the movement), or null.
  const BonePose* bonePose(std::string_view bone) const;
  // A bone's transform from its space to the armature's (origin between the feet, y up).
  AffineTransform boneToArmature(std::string_view bone) const;

  // Advances the current movement by dt seconds (the node's per-frame timer calls it).
  void advance(float dt);

  void draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged) override;

 private:
  void startMovement(int index, float blend, Loop loop);
  void evaluate();  // poses_ from the movement's time and the blend
  void computeWorld();

  std::shared_ptr<const ArmatureData> data_;
  int movement_ = -1;
  float time_ = 0;
  bool loop_ = true;
  bool playing_ = false;
  bool complete_ = false;
  float blendTime_ = 0, blendElapsed_ = 0;
  std::vector<BonePose> poses_;      // current local poses
  std::vector<BonePose> blendFrom_;  // poses when the movement started
  std::vector<AffineTransform> world_;  // bone to armature space
  std::vector<Picture> pictures_;       // one per bone
  std::vector<int> shown_;              // display index each picture holds (-1: none)
  bool poseChanged_ = true;
};

}  // namespace eng
