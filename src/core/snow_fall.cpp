/*
 * Emits, moves and fades snowflake sprites. create() fills in the defaults and schedules update(),
 * which adds the flakes owed, advances them, drops the expired ones and finally detaches the node
 * once emission is over and no flake is left.
 */
#include "core/snow_fall.h"

#include <algorithm>

#include "engine/director.h"

std::unique_ptr<SnowFall> SnowFall::create(const std::string& texturePath, SnowFallDesc desc) {
  if (desc.totalParticles <= 0) desc.totalParticles = 120;
  if (desc.duration <= 0) desc.duration = 5;
  if (desc.life <= 0) desc.life = 3;
  if (desc.lifeVariance < 0) desc.lifeVariance = 1;
  if (desc.speed <= 0) desc.speed = 130;
  if (desc.speedVariance < 0) desc.speedVariance = 30;
  // Must follow the defaults above, which make both numbers positive: 120 flakes over 3 seconds
  // give 40 a second.
  if (desc.emissionRate <= 0) desc.emissionRate = static_cast<float>(desc.totalParticles) / desc.life;

  auto snow = std::make_unique<SnowFall>();
  snow->desc_ = desc;
  snow->texture_ = texturePath;
  eng::Size visible = eng::director().visibleSize();
  snow->width_ = visible.width;
  snow->setPosition(visible.width / 2, visible.height + 10);
  SnowFall* self = snow.get();
  snow->scheduleUpdate([self](float dt) { self->update(dt); });
  return snow;
}

void SnowFall::update(float dt) {
  elapsed_ += dt;
  auto spread = [this](float value, float variance) {
    return value + variance * std::uniform_real_distribution<float>(-1, 1)(random_);
  };
  if (elapsed_ <= desc_.duration) {
    pending_ += desc_.emissionRate * dt;
    while (pending_ >= 1 && static_cast<int>(flakes_.size()) < desc_.totalParticles) {
      pending_ -= 1;
      auto sprite = eng::Sprite::create(texture_);
      sprite->setPosition(spread(0, width_ / 2), 0);
      sprite->setScale(spread(0.75f, 0.25f));
      float life = std::max(0.1f, spread(desc_.life, desc_.lifeVariance));
      flakes_.push_back({addChild(std::move(sprite)), {0, -spread(desc_.speed, desc_.speedVariance)}, 0, life});
    }
    // At the flake limit the debt would pile up; capping it at one prevents a burst when room
    // appears.
    pending_ = std::min(pending_, 1.0f);
  }
  for (Flake& flake : flakes_) {
    flake.age += dt;
    flake.velocity += desc_.gravity * dt;
    flake.sprite->setPosition(flake.sprite->position() + flake.velocity * dt);
    // The remaining share is doubled below, so a flake stays opaque for half its life: with 3
    // seconds it fades from 1.5 on.
    float left = 1 - flake.age / flake.life;
    flake.sprite->setOpacity(static_cast<std::uint8_t>(255 * std::clamp(left * 2, 0.0f, 1.0f)));
  }
  std::erase_if(flakes_, [](const Flake& flake) {
    if (flake.age < flake.life) return false;
    flake.sprite->removeFromParent();
    return true;
  });
  // Kept last, since leaving the parent may end this object's life.
  if (elapsed_ > desc_.duration && flakes_.empty()) removeFromParent();
}
