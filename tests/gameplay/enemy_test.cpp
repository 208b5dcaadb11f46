/*
 * Exercises which enemies take part, where and how they start, and what a hit or an escape does to
 * the game's counters. takesPart derives a level from difficulty, and update respawns an enemy
 * that is left out or has crossed the left edge. Contact takes two calls in a fixed order: hitTest
 * removes a hit point and starts the flash, then struck books the difficulty and, if no points
 * remain, the kill. At the starting level only enemies 20 and 57 play.
 */
#include "gameplay/enemy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/gameplay/gameplay_fixture.h"

namespace brackleton {
namespace {

using Enemies = test::GameplayTest;

// Both ends are included, so range(20, 27) gives eight indices.
std::vector<int> range(int first, int last) {
  std::vector<int> indices;
  for (int i = first; i <= last; ++i) indices.push_back(i);
  return indices;
}

// a is taken by value because it is extended and returned; the caller's vector stays as it was.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Enemies, TheLevelAdmitsTheIndicesOfItsTable) {
  const struct {
    std::int32_t difficulty;
    std::vector<int> indices;
  } cases[] = {
      {100, {20, 57}},                                        // level 0, every new game
      {199, {20, 57}},                                        // still level 0
      {200, {20, 21, 57, 58}},                                // level 1: 2 L + 2
      {1400, join(range(20, 27), range(57, 63))},             // level 7: L + 8
      {3400, join(join({0}, range(20, 37)), range(57, 63))},  // level 17: 2 L - 8
      {7200, range(0, 63)},                                   // level 36: all
      {7400, range(0, 63)},                                   // level 37
      {std::numeric_limits<std::int32_t>::max(), range(0, 63)},
  };
  for (const auto& c : cases) {
    // The level is difficulty / 200 rounded down: 199 gives 0, 200 gives 1 and 3400 gives 17.
    // Admitted indices are gathered in ascending order, so the lists in the table must be
    // ascending too.
    game.difficulty = c.difficulty;
    std::vector<int> admitted;
    for (int i = 0; i < kEnemyCount; ++i) {
      if (takesPart(game, i)) admitted.push_back(i);
    }
    EXPECT_EQ(admitted, c.indices) << "difficulty " << c.difficulty;
  }
}

TEST_F(Enemies, StartPointFollowsIndexAndTimeWithWrappingProducts) {
  const struct {
    std::int32_t now;
    int index, kind;
    float x, y;
  } cases[] = {
      {0, 20, 0, 751.9791f, 305.0f},          // the boot of the first game
      {0, 57, 1, 1026.8463f, 160.0f},         // the vulture flies 145 pixels higher
      {300000, 0, 2, 859.6899f, 283.0224f},   // (T + 56 i) x 10000 wraps
      {3000000, 5, 1, 664.3557f, 112.5201f},  // T x 1000 wraps as well
      {-5, 63, 3, 764.0723f, 354.3983f},      // the clock read past its signed range
      {2147483000, 10, 0, 772.0375f, 276.4102f},
  };
  for (const auto& c : cases) {
    Enemy enemy;
    enemy.respawn(c.kind, c.index, c.now);
    EXPECT_NEAR(enemy.position.x, c.x, 1e-3f) << c.now << " " << c.index;
    EXPECT_NEAR(enemy.position.y, c.y, 1e-3f) << c.now << " " << c.index;
    EXPECT_EQ(enemy.position.z, 0.0f);
    EXPECT_EQ(enemy.velocity.x, -1.0f);
    EXPECT_EQ(enemy.speed, 0.25f);
    EXPECT_EQ(enemy.kind(), c.kind);
    // Subtracting as unsigned keeps the expectation defined for every clock reading; -5 gives
    // -1005.
    EXPECT_EQ(enemy.flashUntil,
              static_cast<std::int32_t>(static_cast<std::uint32_t>(c.now) - 1000u));
  }
}

TEST_F(Enemies, HitPointsRepeatTwoThreeOneByIndex) {
  const int expected[] = {2, 3, 1, 2, 3, 1};
  // The index modulo 3 picks the value: 63 and 57 leave 0 and get 2, while 20 leaves 2 and gets 1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(game.enemies[i].hitPoints, expected[i]) << i;
  EXPECT_EQ(game.enemies[63].hitPoints, 2);
  EXPECT_EQ(game.enemies[20].hitPoints, 1);
  EXPECT_EQ(game.enemies[57].hitPoints, 2);
}

TEST_F(Enemies, HitOnlyStrictlyCloserThanRadiusPlusTen) {
  const struct {
    float dx, dy, radius;
    bool hit;
  } cases[] = {
      {35.0f, 0.0f, 25.0f, false},   {34.99f, 0.0f, 25.0f, true}, {21.0f, 28.0f, 25.0f, false},
      {-21.0f, -27.9f, 25.0f, true}, {0.0f, 50.0f, 40.0f, false}, {30.0f, -40.0f, 40.0f, false},
      {0.0f, 49.99f, 40.0f, true},   {0.0f, 0.0f, 25.0f, true},
  };
  for (const auto& c : cases) {
    Enemy enemy;
    enemy.respawn(0, 1, 0);  // 3 hit points
    enemy.position = Vector3{300.0f, 300.0f, 0.0f};
    // The distance must be below radius + 10. An offset of (21, 28) is exactly 35 away and misses
    // at radius 25, while (-21, -27.9) is about 34.92 away and hits.
    EXPECT_EQ(enemy.hitTest(300.0f + c.dx, 300.0f + c.dy, c.radius, 5000), c.hit)
        << c.dx << ", " << c.dy << " radius " << c.radius;
    EXPECT_EQ(enemy.hitPoints, c.hit ? 2 : 3);
    EXPECT_EQ(enemy.flashUntil, c.hit ? 5255 : -1000);
  }
  Enemy destroyed;
  destroyed.respawn(0, 2, 0);
  destroyed.hitPoints = 0;
  // The distance is 0, so only the lack of hit points can refuse the hit.
  EXPECT_FALSE(destroyed.hitTest(destroyed.position.x, destroyed.position.y, 25.0f, 0));
}

TEST_F(Enemies, StruckBooksDifficultyAndTheKill) {
  Enemy& enemy = placeEnemy(57, 300.0f, 200.0f, 2);
  ASSERT_TRUE(enemy.hitTest(300.0f, 200.0f, 25.0f, 0));
  enemy.struck(game);
  EXPECT_EQ(game.difficulty, 102);
  EXPECT_EQ(game.killedCount, 0);
  EXPECT_EQ(game.score, 0);
  EXPECT_TRUE(sounds().empty());
  // This hit takes the last point, so struck now also books the kill, 2 points of score and the
  // sound. Difficulty rises by 2 for either hit.
  ASSERT_TRUE(enemy.hitTest(300.0f, 200.0f, 25.0f, 0));
  enemy.struck(game);
  EXPECT_EQ(game.difficulty, 104);
  EXPECT_EQ(game.killedCount, 1);
  EXPECT_EQ(game.score, 2);
  EXPECT_EQ(sounds(), std::vector<int>{kEnemyDestroyedSoundSlot});
}

TEST_F(Enemies, CrossingTheLeftCountsAMissOnlyWhenAlive) {
  at(1000, 16);
  placeEnemy(20, -97.0f, 305.0f, 1);  // 4 pixels left this frame: past -100
  placeEnemy(57, -97.0f, 160.0f, 0);  // destroyed, drifting out
  // The result reflects the enemy as it was before its respawn: 57 ends up with 2 hit points and
  // still returns false.
  EXPECT_TRUE(game.enemies[20].update(game, 20));
  EXPECT_FALSE(game.enemies[57].update(game, 57));
  EXPECT_EQ(game.missedCount, 1);
  EXPECT_EQ(game.nextLifeScore, 52);
  // Both start again at the right with the next kind: (k + 3 + T / 256) mod 4.
  EXPECT_GE(game.enemies[20].position.x, 640.0f);
  // 1000 / 256 is 3, so kind 0 becomes 6 mod 4 = 2 and kind 1 becomes 7 mod 4 = 3.
  EXPECT_EQ(game.enemies[20].kind(), (0 + 3 + 3) % 4);
  EXPECT_EQ(game.enemies[57].kind(), (1 + 3 + 3) % 4);
  EXPECT_EQ(game.enemies[20].hitPoints, 1);
  EXPECT_EQ(game.enemies[57].hitPoints, 2);
  // Before the line nothing happens.
  placeEnemy(20, -95.0f, 305.0f, 1);
  EXPECT_TRUE(game.enemies[20].update(game, 20));
  EXPECT_FLOAT_EQ(game.enemies[20].position.x, -99.0f);
  EXPECT_EQ(game.missedCount, 1);
}

TEST_F(Enemies, NextKindStaysInRangeWhateverTheClock) {
  for (std::int32_t now : {std::numeric_limits<std::int32_t>::min(), -257, -1, 0, 255, 256,
                           std::numeric_limits<std::int32_t>::max()}) {
    at(now, 16);
    for (int k = 0; k < 4; ++k) {
      game.enemies[20].respawn(k, 20, now);
      // Already past -100, so the update has to respawn it, and the kind set just above is the k
      // of the formula.
      game.enemies[20].position.x = -200.0f;
      game.enemies[20].update(game, 20);
      // The mask keeps a negative sum within 0 to 3, where % 4 would not: for the lowest clock and
      // k = 0 the sum is -8388605, which masks to 3 but has remainder -1.
      const int expected = (k + 3 + (now >> 8)) & 3;
      EXPECT_EQ(game.enemies[20].kind(), expected) << now << " kind " << k;
    }
  }
}

TEST_F(Enemies, AnEnemyNotTakingPartIsPlacedAnewAndNeverDrawn) {
  at(5000, 16);
  Enemy& waiting = placeEnemy(21, 300.0f, 300.0f, 3);
  EXPECT_FALSE(waiting.update(game, 21));
  EXPECT_GE(waiting.position.x, 640.0f);  // its stale place is forgotten
  EXPECT_EQ(waiting.flashUntil, 4000);
  EXPECT_EQ(waiting.hitPoints, 2);
  EXPECT_EQ(game.missedCount, 0);
  // Neither items nor the player meet it, even where its stale place overlaps them.
  clearTheField();
  // clearTheField has just moved this enemy away too, so the overlap must be set up after that
  // call.
  waiting.position = Vector3{200.0f, 280.0f, 0.0f};
  game.player.invulnerableMs = 0;
  game.player.position = Vector3{200.0f, 280.0f, 0.0f};
  game.thrownItems[5].reset(0, 5000);
  game.thrownItems[5].position = Vector3{200.0f, 280.0f, 0.0f};
  // With delta 0 nothing drifts apart before the contact tests.
  at(5016, 0);
  EXPECT_TRUE(game.player.update(game));
  EXPECT_TRUE(game.thrownItems[5].update(game));
  EXPECT_EQ(waiting.hitPoints, 2);
  EXPECT_EQ(game.player.hitPoints, 10);
  EXPECT_TRUE(sounds().empty());
}

TEST_F(Enemies, GameOverLeavesOnlyTheFirstTwoInPlay) {
  game.difficulty = 1000;  // level 5
  game.player.hitPoints = 0;
  at(8000, 16);
  // With health at 0 this update takes the last life, and the game over puts difficulty back to
  // 100, which is level 0.
  game.player.update(game);
  ASSERT_EQ(game.gameState, GameState::GameOver);
  std::vector<int> admitted;
  for (int i = 0; i < kEnemyCount; ++i) {
    if (takesPart(game, i)) admitted.push_back(i);
  }
  EXPECT_EQ(admitted, (std::vector<int>{20, 57}));
}

}  // namespace
}  // namespace brackleton
