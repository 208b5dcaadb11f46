#include "gameplay/thrown_item.h"

#include "gameplay/game.h"
#include "gameplay/time_arithmetic.h"

namespace brackleton {

int itemKindAt(std::int32_t now) {
  return timeIndex(now, 6, 5);
}

bool ThrownItem::update(Game& game) {
  if (hitPoints == 0) return false;
  const std::int32_t now = game.now();
  velocity.y = velocity.y + static_cast<float>(game.frameDelta) * kItemGravity * 0.001f;
  // The low bits of the throw's time give each throw its own phase.
  const std::int32_t phase = wrappingAdd((flashUntil & 0xFFFFF) * 100, now);
  rotation = static_cast<float>(phase) * speed * 0.01f;
  // The level holds for the whole scan: it ends with the first hit.
  const std::uint32_t level = difficultyLevel(game.difficulty);
  for (int i = 0; i < kEnemyCount; ++i) {
    if (level < enemyGate(i)) continue;
    Enemy& enemy = game.enemies[i];
    if (!enemy.hitTest(position.x, position.y, kItemReach, now)) continue;
    enemy.struck(game);
    playSound(game, 2 * kind() + ((now >> 6) & 1));
    hitPoints = 0;
    game.score += kHitScore;
    break;
  }
  return move(now, game.frameDelta);
}

}  // namespace brackleton
