// GameData: the one process-wide object for what outlives a screen: the persisted switches
// (music and sound), the current order, the armature kinds already registered, the shared
// utilities of the screens, the two host calls and the game's constant tables.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace eng {
class Button;
class Node;
}  // namespace eng

// Ingredient ids 0..25; the names make the ingredients' picture file names.
inline constexpr int kIngredientCount = 26;
extern const char kIngredientNames[kIngredientCount][50];

// Armature kinds: rows of kArmatKinds, whose names are the figures' names in the animation data.
enum ArmatType : int {
  ArmatLihua = 0,  // celebration fireworks
  ArmatTinker = 1,
  ArmatSmoke = 2,
  ArmatEYu = 3,  // customers 0..4 are kinds 3..7
  ArmatBear = 4,
  ArmatGiraffa = 5,
  ArmatRabit = 6,
  ArmatMonkey = 7,
};
inline constexpr int kArmatKindCount = 10;
struct ArmatKind {
  char name[50];
  int fileCount;  // frame files <name>0 .. <name>(fileCount-1)
};
extern const ArmatKind kArmatKinds[kArmatKindCount];

class GameData {
 public:
  // The instance, created and loaded from the settings store on the first call.
  static GameData* sharedGameData();
  // Releases the instance; the next sharedGameData() loads the store again (tests, tools).
  static void purge();
  // The instance if it exists, without creating it (safe from any thread).
  static GameData* peek();

  // ---- in memory (Doflush writes them) ----
  int currentCustomer = 0;  // 0..4, set by the order counter; not persisted
  int currentDish = -1;     // 0..7, -1 until the first order of the process; not persisted
  int isloop = 0;
  int dlvl = 0;
  int dlvl_pos = 0;
  bool isFirstTime = false;
  int taskFinished = 0;
  int highScore = 0;
  std::string scoreList;  // loaded, never written
  std::string lastLoadDate;
  int continueLoginDay = 0;
  // The music switch is read by the host's sound switch on another thread.
  std::atomic<bool> backGroundMusic{false};
  bool sound = false;  // the sound-effect switch

  bool getIsFirstTime() const { return isFirstTime; }
  void setIsFirstTime(bool value) { isFirstTime = value; }
  int getTaskFinished() const { return taskFinished; }
  void setTaskFinished(int value) { taskFinished = value; }
  int getHighScore() const { return highScore; }
  void setHighScore(int value) { highScore = value; }
  std::string getScoreList() const { return scoreList; }
  void setScoreList(std::string value) { scoreList = std::move(value); }
  std::string getLastLoadDate() const { return lastLoadDate; }
  void setLastLoadDate(std::string value) { lastLoadDate = std::move(value); }
  int getContinueLoginDay() const { return continueLoginDay; }
  void setContinueLoginDay(int value) { continueLoginDay = value; }
  bool getBackGroundMusic() const { return backGroundMusic.load(std::memory_order_relaxed); }
  void setBackGroundMusic(bool on) { backGroundMusic.store(on, std::memory_order_relaxed); }
  bool getSound() const { return sound; }
  void setSound(bool on) { sound = on; }

  // ---- the settings store ----
  // Writes the persisted members (fixed order) and makes them durable.
  void Doflush();
  // First-start values in memory, not written.
  void reset();
  // "3,-1,12" under key (read back and logged); an empty text for no values.
  bool saveIntArray(std::span<const int> values, std::string_view key);
  // Values of a comma list; empty fields are skipped, a non-number field gives 0. At most 399
  // characters of the text are looked at.
  static std::vector<int> getIntArray(std::string_view text);
  // Today's local date "YYYY_MM_DD", from the engine clock's current time.
  static std::string getDate();

  // ---- host calls ----
  // Ad code to the host (1002 home/order built, 1001 off to the kitchen, 1 leaving for home or
  // the order counter). No such host method: exits as ExitGame does.
  static void showAd(int code);
  // Asks the host to run its exit procedure; without the method, ends the engine's main loop.
  static void ExitGame();

  // ---- shared utilities ----
  // Moves node right by (visible width - 960) * f: 0.5 centres the 960-point design.
  void AddNodeX(eng::Node* node, float f);
  // Pulses node forever: to its scale times f in 0.9 s and back in 0.9 s.
  void DoScale(eng::Node* node, float f);
  // x reduced by offset on narrow screens (frame width at a 540-point height <= 850).
  static eng::Vec2 get4sPoint(eng::Vec2 point, eng::Size frameSize, float offset);
  // Copies the first columnCount (1 or 2) ints of each of rowCount two-int rows.
  static void copyArry(const int (*source)[2], int (*target)[2], int rowCount, int columnCount);
  // The music switch with a button's picture: with toggle, flips the switch and writes the
  // store; then shows "comm/musicOn.vexth" and plays musicPath looping, or shows
  // "comm/musicOff.vexth" and stops the music. (The screens use their frame's ShowBtnMusic.)
  void refreshMusicSts(bool toggle, eng::Button* button, const char* musicPath);
  // Snow of texturePath falling over layer (z-order 210) for a few seconds, starting 40 points
  // below the top edge; the snow removes itself when done.
  void showSnowParticle(eng::Node* layer, const char* texturePath);
  // Plays the effect "snd/ci/<first>-<second>.mp3".
  void PlayFanyici(int first, int second, float ignored = 0.0f);

  // ---- figures (src/core/game_data_armat.cpp) ----
  // Registers the animation files of an armature kind (each read while no scene showed it); a kind
  // above 9 has none.
  void initArmat(int kind);
  // The sheet pictures of a figure kind (none for an unknown kind), for reading them ahead.
  static std::vector<std::string> armatPictures(int kind);
  // The same for a named figure.
  void initArmat(const char* name);
  // The celebration: fireworks added to node at the centre of size, z-order 1111, playing "go".
  void shaoLihua(eng::Node* node, eng::Size size);

  GameData(const GameData&) = delete;
  GameData& operator=(const GameData&) = delete;

 private:
  GameData() = default;
  ~GameData() = default;
  void init();

  static std::atomic<GameData*> instance_;
};
