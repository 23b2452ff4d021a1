// Falling snow: flakes of one picture drift down from above the top edge for a while, each
// fading out at the end of its life; the node removes itself once the last flake is gone.
// The numbers are a description whose zero values are the defaults.
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/sprite.h"

struct SnowFallDesc {
  int totalParticles = 0;      // 0: 120
  float duration = 0;          // seconds of emission; 0: 5
  float life = 0;              // seconds; 0: 3
  float lifeVariance = -1;     // -1: 1
  eng::Vec2 gravity{0, -10};   // points per second squared
  float speed = 0;             // points per second, straight down; 0: 130
  float speedVariance = -1;    // -1: 30
  float emissionRate = 0;      // flakes per second; 0: totalParticles / life
};

class SnowFall : public eng::Node {
 public:
  // The node sits at the top centre of the visible area; flakes start anywhere along the top.
  static std::unique_ptr<SnowFall> create(const std::string& texturePath, SnowFallDesc desc = {});

  std::size_t flakeCount() const { return flakes_.size(); }

 private:
  struct Flake {
    eng::Sprite* sprite;
    eng::Vec2 velocity;
    float age, life;
  };
  void update(float dt);

  SnowFallDesc desc_;
  std::string texture_;
  std::vector<Flake> flakes_;
  float elapsed_ = 0;
  float pending_ = 0;  // flakes owed to the emission rate
  float width_ = 960;
  std::minstd_rand random_{20261222};  // its own generator: the screens' C generator is left alone
};
