// GameData's part for the figures: registering the animation files and the fireworks.
#include "core/armature_model.h"
#include "core/asset_path.h"
#include "core/game_data.h"
#include "engine/armature.h"
#include "engine/log.h"

void GameData::initArmat(int kind) {
  if (kind < 0 || kind >= kArmatKindCount) return;  // a kind above 9 has no files
  const char* name = kArmatKinds[kind].name;
  eng::ArmatureDataManager& figures = eng::ArmatureDataManager::shared();
  const std::string description = assetPath("picTinker/ani/%s/%s.ExportJson", name, name);
  for (int file = 0; file < kArmatKinds[kind].fileCount; ++file) {
    figures.addArmatureFile(assetPath("picTinker/ani/%s/%s%i.vexth", name, name, file),
                            assetPath("picTinker/ani/%s/%s%i.plist", name, name, file), description);
  }
  // The fireworks end nearly every screen: read again each time, their sheet would cost a frame
  // or more (40 to 55 ms at 1920 x 1080, 10 at 960 x 540).
  if (kind == ArmatLihua) figures.keepRegistered(description);
}

std::vector<std::string> GameData::armatPictures(int kind) {
  std::vector<std::string> pictures;
  if (kind < 0 || kind >= kArmatKindCount) return pictures;
  const char* name = kArmatKinds[kind].name;
  for (int file = 0; file < kArmatKinds[kind].fileCount; ++file)
    pictures.push_back(assetPath("picTinker/ani/%s/%s%i.vexth", name, name, file));
  return pictures;
}

void GameData::initArmat(const char* name) {
  eng::ArmatureDataManager::shared().addArmatureFile(assetPath("picTinker/ani/%s/%s0.vexth", name, name),
                                                     assetPath("picTinker/ani/%s/%s0.plist", name, name),
                                                     assetPath("picTinker/ani/%s/%s.ExportJson", name, name));
}

void GameData::shaoLihua(eng::Node* node, eng::Size size) {
  if (node == nullptr) return;
  auto fireworks = ArmatureModel::create(ArmatLihua);
  if (!fireworks) return;
  fireworks->setPosition(size.width * 0.5f, size.height * 0.5f);
  ArmatureModel* shown = node->addChild(std::move(fireworks), 1111);
  shown->stopAndPlay("go");
}
