#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gameplay/actors.h"
#include "gameplay/game.h"
#include "sound/sound_slots.h"

namespace brackleton::test {

// A game placed by setUpActors with the clock at 0, in play.
class GameplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpActors(game);
    game.gameState = GameState::Playing;
  }

  // The clock of the next update: now, and the ms the game advances.
  void at(std::int32_t now, std::int32_t delta) {
    game.frameTime = static_cast<std::uint32_t>(now);
    game.frameDelta = delta;
  }

  // The slots the game recorded as started since the last call.
  std::vector<int> sounds() {
    std::vector<int> started(game.soundsStarted, game.soundsStarted + game.soundsStartedCount);
    game.soundsStartedCount = 0;
    return started;
  }

  // Sends every enemy far off to the right, so that only those placed afterwards meet anything.
  void clearTheField() {
    for (Enemy& enemy : game.enemies) enemy.position = Vector3{5000.0f, 0.0f, 0.0f};
  }

  // Puts enemy index at (x, y) with hitPoints.
  Enemy& placeEnemy(int index, float x, float y, std::int32_t hitPoints) {
    Enemy& enemy = game.enemies[index];
    enemy.position = Vector3{x, y, 0.0f};
    enemy.hitPoints = hitPoints;
    return enemy;
  }

  Game game;
};

}  // namespace brackleton::test
