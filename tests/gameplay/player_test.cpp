/*
 * Runs the player's update through contact, loss of a life, extra lives, movement and
 * invulnerability, and checks the picture chosen by frameToShow. An update first settles health
 * that the previous one left at 0 or below, then counts invulnerability down; above 3000 ms he
 * stays frozen, otherwise he can move within his box and touch enemies. Health may therefore be
 * negative between two updates. Apart from the last test, enemies are never updated, so they stay
 * where they were placed.
 */
#include "gameplay/player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/gameplay/gameplay_fixture.h"

namespace brackleton {
namespace {

// A player past his blinking start, standing at (200, 280), nobody near him.
class PlayerRules : public test::GameplayTest {
 protected:
  // The base has to run first, since setUpActors would overwrite these values. It leaves 3000 ms
  // of invulnerability, under which a touch costs no health.
  void SetUp() override {
    GameplayTest::SetUp();
    game.player.invulnerableMs = 0;
    game.player.position = Vector3{200.0f, 280.0f, 0.0f};
    clearTheField();
  }
  // Bound when the fixture is built, so it refers to the same player that SetUp fills in
  // afterwards.
  Player& player = game.player;
};

TEST_F(PlayerRules, SeveralEnemiesTouchingInOneFrameEachCostHealth) {
  // Enemies 3 and 50 take no part at the starting level, where contact with them would be ignored.
  game.difficulty = 7400;
  placeEnemy(3, 200.0f, 300.0f, 2);
  placeEnemy(50, 230.0f, 280.0f, 1);
  player.hitPoints = 1;
  at(1000, 16);
  EXPECT_TRUE(player.update(game));
  EXPECT_EQ(game.enemies[3].hitPoints, 1);
  EXPECT_EQ(game.enemies[50].hitPoints, 0);
  EXPECT_EQ(player.hitPoints, -1);  // below 0 until the next update
  EXPECT_EQ(player.flashUntil, 1255);
  // Enemies are tested by index. Enemy 3 survives and gives just the touch sound; enemy 50 dies,
  // and its own sound comes before the touch.
  EXPECT_EQ(sounds(), (std::vector<int>{kPlayerTouchedSoundSlot, kEnemyDestroyedSoundSlot,
                                        kPlayerTouchedSoundSlot}));
  EXPECT_EQ(game.difficulty, 7404);
  EXPECT_EQ(game.killedCount, 1);
  EXPECT_EQ(game.score, 2);
  EXPECT_EQ(game.lives, 1);
  EXPECT_EQ(game.gameState, GameState::Playing);
  // The life goes at the start of the next update, before any contact is tested.
  game.lives = 2;
  at(1016, 16);
  EXPECT_FALSE(player.update(game));  // frozen and hidden for the first second
  EXPECT_EQ(game.lives, 1);
  EXPECT_EQ(player.hitPoints, 10);
  // The new life sets 4000 and the same update already counts its 16 ms off.
  EXPECT_EQ(player.invulnerableMs, 4000 - 16);
  // The clamp into the walking box is not applied while he is frozen, so he is still at the
  // origin.
  EXPECT_EQ(player.position.x, 0.0f);
  EXPECT_EQ(player.picture, 0);
  EXPECT_EQ(game.enemies[3].hitPoints, 1);
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(game.gameState, GameState::Playing);
}

TEST_F(PlayerRules, SteadyContactWithAStrongEnemyEndsTheGame) {
  // Health 2 against an enemy with 3 hit points: 1, then 0, then the life is lost in the third
  // frame before its contact test, leaving the enemy with 1.
  game.throwCount = 9;
  // Values unlike those of a new game, so each reset below is visible. The score of 40 stays under
  // the threshold of 58; an extra life here would prevent the game over.
  game.missedCount = 4;
  game.killedCount = 6;
  game.score = 40;
  game.nextLifeScore = 58;
  placeEnemy(20, 200.0f, 280.0f, 3);
  player.hitPoints = 2;
  const std::int32_t health[] = {1, 0, 10};
  for (int frame = 0; frame < 3; ++frame) {
    at(1000 + 16 * frame, 0);  // standing still, so the enemy stays in contact
    player.update(game);
    EXPECT_EQ(player.hitPoints, health[frame]) << frame;
  }
  EXPECT_EQ(game.enemies[20].hitPoints, 1);
  EXPECT_EQ(game.gameState, GameState::GameOver);
  // This 1 belongs to the new game, whose values are set in the same update that takes the last
  // life.
  EXPECT_EQ(game.lives, 1);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.killedCount, 0);
  EXPECT_EQ(game.missedCount, 0);
  EXPECT_EQ(game.difficulty, 100);
  EXPECT_EQ(game.nextLifeScore, 50);
  EXPECT_EQ(game.throwCount, 9);  // never reset
  EXPECT_EQ(player.invulnerableMs, 4000);
  // The enemies and items are left where they are.
  EXPECT_EQ(game.enemies[20].position.x, 200.0f);
}

TEST_F(PlayerRules, ThreeFramesOfContactDestroyAThreeHitEnemy) {
  player.hitPoints = 10;
  placeEnemy(20, 210.0f, 290.0f, 3);
  // Three contacts take the enemy from 3 to 0 and health from 10 to 7. The fourth frame finds it
  // destroyed and must add nothing, or health would drop to 6.
  for (int frame = 0; frame < 4; ++frame) {
    at(1000 + frame, 0);
    player.update(game);
  }
  EXPECT_EQ(game.enemies[20].hitPoints, 0);
  EXPECT_EQ(game.difficulty, 106);
  EXPECT_EQ(game.killedCount, 1);
  EXPECT_EQ(game.score, 2);
  EXPECT_EQ(player.hitPoints, 7);
}

TEST_F(PlayerRules, AnExtraLifeOnlyForAScoreStrictlyAboveTheThreshold) {
  const struct {
    std::int32_t score, threshold, lives, nextThreshold;
  } cases[] = {
      {50, 50, 1, 50}, {51, 50, 2, 100}, {151, 50, 2, 100}, {61, 60, 2, 110}, {60, 60, 1, 60}};
  // The threshold moves up by 50 and one update grants at most one life: 151 is also above 100,
  // yet lives stop at 2.
  for (const auto& c : cases) {
    game.score = c.score;
    game.nextLifeScore = c.threshold;
    game.lives = 1;
    at(1000, 16);
    player.update(game);
    EXPECT_EQ(game.lives, c.lives) << c.score << " over " << c.threshold;
    EXPECT_EQ(game.nextLifeScore, c.nextThreshold) << c.score << " over " << c.threshold;
  }
}

TEST_F(PlayerRules, KeysMoveHalfAPixelPerMsInsideTheBox) {
  const struct {
    std::int32_t right, up, ms;
    float x, y;
  } cases[] = {
      {1, 0, 100, 250.0f, 280.0f},  {-1, 0, 100, 150.0f, 280.0f}, {0, 1, 20, 200.0f, 270.0f},
      {0, -1, 20, 200.0f, 290.0f},  {1, 1, 40, 220.0f, 260.0f},   {1, 0, 1000, 450.0f, 280.0f},
      {-1, 0, 1000, 40.0f, 280.0f}, {0, 1, 1000, 200.0f, 232.0f}, {0, -1, 1000, 200.0f, 332.0f},
  };
  // 100 ms at 0.5 move him 50 pixels, and two keys together give the full step on each axis: 40 ms
  // take him 20 right and 20 up, where up lowers y. The steps of 1000 ms end at the limits, x from
  // 40 to 450 and y from 232 to 332.
  for (const auto& c : cases) {
    player.position = Vector3{200.0f, 280.0f, 0.0f};
    game.horizontalKey = c.right;
    game.verticalKey = c.up;
    at(5000, c.ms);
    EXPECT_TRUE(player.update(game));
    EXPECT_EQ(player.position.x, c.x) << c.right << " " << c.up << " " << c.ms;
    EXPECT_EQ(player.position.y, c.y) << c.right << " " << c.up << " " << c.ms;
  }
}

TEST_F(PlayerRules, FrozenAboveThreeSecondsOfInvulnerabilityThenBlinkingAndUnhurt) {
  placeEnemy(20, 200.0f, 280.0f, 3);
  player.invulnerableMs = 4000;
  game.horizontalKey = 1;
  at(1000, 500);
  EXPECT_FALSE(player.update(game));  // 3500 left: frozen, hidden, not touched
  EXPECT_EQ(player.position.x, 200.0f);
  EXPECT_EQ(game.enemies[20].hitPoints, 3);
  game.player.throwItem(game);
  EXPECT_EQ(game.throwCount, 0);
  at(1500, 500);
  // Released because 500 ms of walking would carry him 250 pixels away from the enemy.
  game.horizontalKey = 0;
  EXPECT_TRUE(player.update(game));  // 3000 left: shown, touched, yet unhurt
  EXPECT_EQ(game.enemies[20].hitPoints, 2);
  EXPECT_EQ(player.hitPoints, 10);
  // The log has not been read since the test began, so the single entry also shows that the
  // refused throw was silent.
  EXPECT_EQ(sounds(), std::vector<int>{kPlayerTouchedSoundSlot});
}

TEST_F(PlayerRules, StartUpAndANewLifeClampIntoTheTopLeftCorner) {
  // A game of its own, since the fixture has already overwritten the player's starting values.
  Game fresh;
  setUpActors(fresh);
  EXPECT_EQ(fresh.player.invulnerableMs, 3000);
  EXPECT_EQ(fresh.player.hitPoints, 10);
  EXPECT_EQ(fresh.player.lastThrowTime, 0);
  fresh.frameDelta = 16;
  EXPECT_TRUE(fresh.player.update(fresh));
  // With 2984 ms left he is not frozen, so the very first update clamps him into the box.
  EXPECT_EQ(fresh.player.position.x, 40.0f);
  EXPECT_EQ(fresh.player.position.y, 232.0f);
  EXPECT_EQ(fresh.player.invulnerableMs, 2984);
}

TEST_F(PlayerRules, FrameFollowsBlinkingWalkingAndThrowing) {
  const struct {
    const char* name;
    std::int32_t now, invulnerableMs, right, repeats, lastThrow;
    float x, y;
    int frame;
  } cases[] = {
      // v = 4 (x + y) + T = 1200 + T; frame 1 - bit 9 of v, one more while a key is held.
      {"standing, bit 9 clear", 1000, 0, 0, 0, -5000, 100.0f, 200.0f, 1},
      {"standing, bit 9 set", 1400, 0, 0, 0, -5000, 100.0f, 200.0f, 0},
      {"walking, bit 9 clear", 1000, 0, 1, 0, -5000, 100.0f, 200.0f, 2},
      {"walking, bit 9 set", 1400, 0, -1, 0, -5000, 100.0f, 200.0f, 1},
      {"blinking hidden", 1152, 500, 0, 0, -5000, 100.0f, 200.0f, -1},
      {"blinking shown", 1024, 500, 0, 0, -5000, 100.0f, 200.0f, 1},
      {"just thrown", 1000, 0, 1, 0, 1000, 100.0f, 200.0f, 3},
      {"64 ms after", 1064, 0, 0, 0, 1000, 100.0f, 200.0f, 4},
      {"128 ms after", 1128, 0, 0, 0, 1000, 100.0f, 200.0f, 5},
      {"255 ms after", 1255, 0, 0, 0, 1000, 100.0f, 200.0f, 5},
      {"256 ms after", 1256, 0, 0, 0, 1000, 100.0f, 200.0f, 1},
      {"space held long after", 9000, 0, 0, 3, 1000, 100.0f, 200.0f, 5},
      {"thrown in the future", 1000, 0, 0, 0, 1100, 100.0f, 200.0f, 3},
      // Near the wrap 4 (x + y) + T leaves the 32-bit range; bit 9 of the 64-bit value.
      {"clock at its signed top", std::numeric_limits<std::int32_t>::max(), 0, 0, 0, 0, 100.0f,
       300.0f, 0},
      // A throw just before the signed wrap is 65536 ms old just after it.
      {"clock read negative", std::numeric_limits<std::int32_t>::min(), 0, 0, 0, 0x7FFF0000, 100.0f,
       300.0f, 0},
      {"thrown just before the wrap", std::numeric_limits<std::int32_t>::min(), 0, 0, 0,
       std::numeric_limits<std::int32_t>::max() - 63, 100.0f, 300.0f, 4},
  };
  // At 1000 v is 2200, and 2200 / 512 is 4, even, so bit 9 is clear; at 1400 it is 2600 / 512 = 5,
  // odd, so it is set. A recent throw outranks walking: an age under 64 ms gives 3, under 128
  // gives 4, under 256 gives 5. The blinking rows differ only in bit 7 of the clock, 1152 being
  // 1024 + 128.
  for (const auto& c : cases) {
    at(c.now, 0);
    player.invulnerableMs = c.invulnerableMs;
    game.horizontalKey = c.right;
    game.spaceRepeatCount = c.repeats;
    player.lastThrowTime = c.lastThrow;
    player.position = Vector3{c.x, c.y, 0.0f};
    // frameToShow is asked directly, so no update counts invulnerability down before the frame is
    // chosen.
    EXPECT_EQ(player.frameToShow(game), c.frame) << c.name;
  }
}

TEST_F(PlayerRules, ShownWithTheChosenFrameAndTheFlash) {
  at(1000, 0);
  player.flashUntil = 1000 + 255;
  player.lastThrowTime = 990;
  Appearances shown;
  // The throw is 10 ms old and the flash has its full 255 ms left, hence frame 3 and pure red.
  updateActors(game, shown);
  ASSERT_EQ(shown.count, 3);  // after enemies 20 and 57
  EXPECT_EQ(shown.list[2].kind, ActorKind::Player);
  EXPECT_EQ(shown.list[2].picture, 3);
  EXPECT_EQ(shown.list[2].colour, 0xFFFF0000u);
  EXPECT_EQ(game.playerFrameDrawn, 3);
}

}  // namespace
}  // namespace brackleton
