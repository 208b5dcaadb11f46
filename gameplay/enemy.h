#pragma once
#include <cstdint>

#include "gameplay/actor.h"
#include "gameplay/time_arithmetic.h"

namespace brackleton {

struct Game;

inline constexpr int kEnemyCount = 64;

// The level that admits enemies: difficulty / 200, unsigned.
inline std::uint32_t difficultyLevel(std::int32_t difficulty) {
  return static_cast<std::uint32_t>(difficulty) / 200u;
}

// The lowest level at which enemy index takes part: (index + 17) mod 37.
inline std::uint32_t enemyGate(int index) {
  return static_cast<std::uint32_t>((index + 17) % 37);
}

// Enemy index takes part at the game's present difficulty.
inline bool takesPart(const Game& game, int index);  // defined with Game

// An object that flies in from the right, 250 pixels a second, until it is destroyed or passes
// x = -100; then its record starts again at the right. index is its place in game.enemies,
// which fixes its hit points, its start point and when it takes part.
struct Enemy : Actor {
  // The per-frame rule, for taking-part enemies and the others alike; true: draw it now.
  bool update(Game& game, int index);

  // A fresh start off the right edge as newKind (0..3), at a place that follows the index and
  // the time now.
  void respawn(int newKind, int index, std::int32_t now);

  // A point closer than radius + 10 to a living enemy hits it: one hit point less and the red
  // flash. The callers check that the enemy takes part; they call struck after a hit.
  bool hitTest(float x, float y, float radius, std::int32_t now) {
    if (hitPoints <= 0) return false;
    const float dx = x - position.x;
    const float dy = y - position.y;
    const float reach = radius + 10.0f;
    if (!(reach * reach > dx * dx + dy * dy)) return false;
    --hitPoints;
    flashUntil = wrappingAdd(now, 255);
    return true;
  }

  // Books a hit: difficulty, and for the hit that destroys it the kill sound, killedCount and
  // score.
  void struck(Game& game);

  // 0 boot, 1 vulture, 2 lasso, 3 face; its picture.
  int kind() const { return picture; }
};

}  // namespace brackleton
