#include "gameplay/enemy.h"

#include <cmath>

#include "gameplay/game.h"
#include "gameplay/time_arithmetic.h"
#include "sound/sound_slots.h"

namespace brackleton {

namespace {

constexpr int kVulture = 1;  // the kind that flies high

}  // namespace

void Enemy::respawn(int newKind, int index, std::int32_t now) {
  reset(newKind, now);
  velocity = Vector3{-1.0f, 0.0f, 0.0f};
  speed = kEnemySpeed;
  hitPoints = (index + 1) % 3 + 1;
  // The angles are integers that wrap, made single precision afterwards.
  const float a = static_cast<float>(wrappingMultiply(wrappingAdd(now, 56 * index), 10000));
  const float b = static_cast<float>(wrappingMultiply(now, 1000));
  const float h = newKind == kVulture ? 160.0f : 15.0f;
  position = Vector3{960.0f + 320.0f * std::cos(a), (320.0f - h) + 50.0f * std::sin(b), 0.0f};
}

bool Enemy::update(Game& game, int index) {
  const std::int32_t now = game.now();
  const bool visible = move(now, game.frameDelta);
  if (!takesPart(game, index)) {
    // Waits off-screen, ready to start from a fresh place when the level admits it.
    respawn(kind(), index, now);
    return false;
  }
  if (position.x >= kEnemyExitX) return visible;
  if (hitPoints > 0) {
    ++game.missedCount;
    game.nextLifeScore += kMissedLifeScore;
  }
  respawn((kind() + 3 + (now >> 8)) & 3, index, now);
  return visible;
}

void Enemy::struck(Game& game) {
  game.difficulty += kHitDifficulty;
  if (hitPoints > 0) return;
  playSound(game, kEnemyDestroyedSoundSlot);
  ++game.killedCount;
  game.score += kDestroyedScore;
}

}  // namespace brackleton
