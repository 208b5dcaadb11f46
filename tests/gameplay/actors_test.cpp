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
  EXPECT_EQ(game.player.picture, 0);
  EXPECT_EQ(game.player.flashUntil, -1000);
}

TEST_F(Actors, PassShowsEnemiesThenThePlayerThenItems) {
  game.difficulty = 7400;  // all 64 enemies
  game.player.invulnerableMs = 0;
  at(0, 0);
  for (int n = 0; n < 3; ++n) game.player.throwItem(game);
  for (int i = 0; i < kEnemyCount; ++i) game.enemies[i].position.x = 600.0f;  // out of reach
  Appearances shown;
  at(16, 16);
  updateActors(game, shown);
  std::vector<ActorKind> kinds;
  for (int i = 0; i < shown.count; ++i) kinds.push_back(shown.list[i].kind);
  std::vector<ActorKind> expected(64, ActorKind::Enemy);
  expected.push_back(ActorKind::Player);
  expected.insert(expected.end(), 3, ActorKind::ThrownItem);
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(game.playerFrameDrawn, 3);  // just thrown
  EXPECT_EQ(shown.list[64].picture, 3);
  for (int i = 0; i < kEnemyCount; ++i) EXPECT_EQ(shown.list[i].picture, i % 4) << i;
}

TEST_F(Actors, AHitEnemyIsShownAsItWasAfterItsOwnUpdate) {
  // Enemy 20 meets the player's body and enemy 57 an item, each after its own update: the frame
  // shows both unflashed, and their red starts in the next frame.
  clearTheField();
  game.player.invulnerableMs = 0;
  game.player.position = Vector3{200.0f, 280.0f, 0.0f};
  at(1000, 0);
  game.player.throwItem(game);
  game.thrownItems[1].position = Vector3{400.0f, 270.0f, 0.0f};
  placeEnemy(20, 204.0f, 280.0f, 3);
  placeEnemy(57, 404.0f, 270.0f, 2);
  Appearances shown;
  at(1016, 16);
  updateActors(game, shown);
  ASSERT_EQ(shown.count, 3);  // the item went with its hit
  const float x[] = {200.0f, 400.0f};
  for (int i : {0, 1}) {
    EXPECT_EQ(shown.list[i].kind, ActorKind::Enemy);
    EXPECT_EQ(shown.list[i].position.x, x[i]) << i;
    EXPECT_EQ(shown.list[i].colour, 0xFFFFFFFFu) << i;
  }
  EXPECT_EQ(game.enemies[20].hitPoints, 2);
  EXPECT_EQ(game.enemies[57].hitPoints, 1);
  EXPECT_EQ(game.enemies[20].flashUntil, 1016 + 255);
  EXPECT_EQ(game.enemies[57].flashUntil, 1016 + 255);
  EXPECT_EQ(shown.list[2].kind, ActorKind::Player);
  EXPECT_EQ(shown.list[2].colour, 0xFFFF0000u);  // hurt in his own update
  at(1032, 0);
  updateActors(game, shown);
  EXPECT_EQ(shown.list[0].colour, 0xFFFF1010u);  // 239 ms of flash left
  EXPECT_EQ(shown.list[1].colour, 0xFFFF1010u);
}

TEST_F(Actors, AnActorWithoutAPictureIsNeverShown) {
  game.player.invulnerableMs = 3500;  // hidden for the first second
  game.thrownItems[7].reset(kNoPicture, 0);
  game.thrownItems[8].reset(2, 0);
  Appearances shown;
  at(16, 16);
  updateActors(game, shown);
  ASSERT_EQ(shown.count, 3);  // enemies 20 and 57, then item 8
  EXPECT_EQ(shown.list[2].kind, ActorKind::ThrownItem);
  EXPECT_EQ(shown.list[2].picture, 2);
}

}  // namespace
}  // namespace brackleton
