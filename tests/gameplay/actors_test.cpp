#include "gameplay/actors.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/gameplay/gameplay_fixture.h"

namespace brackleton {
namespace {

using Actors = test::GameplayTest;

TEST_F(Actors, StartUpPlacesEveryRecordWithItsPictureAndNoItemInFlight) {
  for (int i = 0; i < kEnemyCount; ++i) {
    EXPECT_EQ(game.enemies[i].kind(), i % 4) << i;
    EXPECT_GE(game.enemies[i].position.x, 640.0f) << i;
  }
  for (int i = 0; i < kThrownItemCount; ++i) {
    EXPECT_EQ(game.thrownItems[i].kind(), i % 5) << i;
    EXPECT_EQ(game.thrownItems[i].hitPoints, 0) << i;
  }
  EXPECT_EQ(game.player.sprite, &playerFrames[0]);
  EXPECT_EQ(game.player.flashUntil, -1000);
}

TEST_F(Actors, PassDrawsEnemiesThenThePlayerThenItems) {
  game.difficulty = 7400;  // all 64 enemies
  game.player.invulnerableMs = 0;
  at(0, 0);
  for (int n = 0; n < 3; ++n) game.player.throwItem(game);
  for (int i = 0; i < kEnemyCount; ++i) game.enemies[i].position.x = 600.0f;  // out of reach
  SpriteBatch batch;
  batch.begin(true);
  at(16, 16);
  updateActors(game, batch);
  batch.end();
  std::vector<int> kinds;  // 0 enemy, 1 player, 2 item
  for (int i = 0; i < batch.drawCount; ++i) {
    const TextureId t = batch.draws[i].texture;
    kinds.push_back(t < test::kPlayerTexture ? 0 : t < test::kThrowableTexture ? 1 : 2);
  }
  std::vector<int> expected(64, 0);
  expected.push_back(1);
  expected.insert(expected.end(), 3, 2);
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(game.playerFrameDrawn, 3);  // just thrown
}

}  // namespace
}  // namespace brackleton
