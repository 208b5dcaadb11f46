/*
 * Follows a thrown item from the throw to its end: the kind and speed it takes from the clock, the
 * record it occupies, its flight and its one strike. throwItem fills record throwCount mod 64
 * after raising the count, so the first throw lands in record 1. The item's update then moves it
 * and tests it against the enemies; a hit sets its hit points to 0, which frees the record.
 * Reading the sound log empties it, so some tests drop the throw's own sound before checking an
 * impact.
 */
#include "gameplay/thrown_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/gameplay/gameplay_fixture.h"

namespace brackleton {
namespace {

// A player past his frozen second, standing at (100, 300).
class ThrownItems : public test::GameplayTest {
 protected:
  // The start-up values go in first and are then replaced. Items appear 10 pixels left of and
  // above this position, at (90, 290).
  void SetUp() override {
    GameplayTest::SetUp();
    game.player.invulnerableMs = 0;
    game.player.position = Vector3{100.0f, 300.0f, 0.0f};
    clearTheField();
  }
};

TEST(ItemKind, ChangesEvery64MsAndStaysInRangeForEveryClockReading) {
  const struct {
    std::int32_t now;
    int kind;
  } cases[] = {
      {0, 0},
      {63, 0},
      {64, 1},
      {127, 1},
      {128, 2},
      {256, 4},
      {319, 4},
      {320, 0},
      {-1, 4},
      {-64, 4},
      {-65, 3},
      {-320, 0},
      {-321, 4},
      {std::numeric_limits<std::int32_t>::min(), 3},
      {std::numeric_limits<std::int32_t>::max(), 1},
  };
  // The kind is the clock / 64, rounded down, modulo 5 and never negative: -65 rounds to -2, which
  // gives 3. Rounding towards zero would give -1 kind 0 instead of 4.
  for (const auto& c : cases) EXPECT_EQ(itemKindAt(c.now), c.kind) << c.now;
}

TEST_F(ThrownItems, KeysBendTheThrowAndTheKindSetsTheSpeed) {
  const struct {
    std::int32_t right, up;
    float vx, vy;
  } cases[] = {
      {0, 0, 1.0f, -0.25f}, {1, 0, 3.0f, -0.25f}, {-1, 0, -1.0f, -0.25f}, {0, 1, 1.0f, -2.25f},
      {0, -1, 1.0f, 1.75f}, {1, 1, 3.0f, -2.25f}, {-1, -1, -1.0f, 1.75f},
  };
  std::int32_t now = 1000;
  // A held key adds 2 to the velocity in its direction, so right turns 1 into 3 and up turns -0.25
  // into -2.25.
  for (const auto& c : cases) {
    game.horizontalKey = c.right;
    game.verticalKey = c.up;
    at(now, 16);
    game.player.throwItem(game);
    const ThrownItem& item = game.thrownItems[game.throwCount % 64];
    EXPECT_EQ(item.velocity.x, c.vx) << c.right << " " << c.up;
    EXPECT_EQ(item.velocity.y, c.vy) << c.right << " " << c.up;
    EXPECT_EQ(item.hitPoints, 1);
    EXPECT_EQ(item.rotation, 0.0f);
    EXPECT_EQ(item.flashUntil, now - 1000);
    EXPECT_EQ(item.position.x, 90.0f);
    EXPECT_EQ(item.position.y, 290.0f);
    const int kind = itemKindAt(now);
    EXPECT_EQ(item.kind(), kind);
    // The step is 1/32, exact in binary, so plain equality holds; kind 4 gets 0.375.
    EXPECT_EQ(item.speed, 0.25f + 0.03125f * static_cast<float>(kind));
    EXPECT_EQ(game.player.lastThrowTime, now);
    EXPECT_EQ(sounds(), std::vector<int>{kThrowSoundSlot});
    // 64 ms later the next kind is due, so the seven throws cover all five.
    now += 64;
  }
}

TEST_F(ThrownItems, ThrowsTakeTheRingInTurnReplacingItemsInFlight) {
  std::vector<int> records;
  // One throw more than there are records: number 64 takes record 0 and number 65 comes back to
  // record 1, whose item is still in flight.
  for (int n = 1; n <= 65; ++n) {
    at(1000 + n, 16);
    game.player.throwItem(game);
    records.push_back(game.throwCount % 64);
  }
  EXPECT_EQ(records[0], 1);
  EXPECT_EQ(records[63], 0);
  EXPECT_EQ(records[64], 1);
  EXPECT_EQ(game.thrownItems[1].flashUntil, 1065 - 1000);  // the 65th throw's record
  for (const ThrownItem& item : game.thrownItems) EXPECT_EQ(item.hitPoints, 1);
}

TEST_F(ThrownItems, ARefusedThrowChangesNothing) {
  const struct {
    std::int32_t invulnerableMs, hitPoints;
    bool thrown;
  } cases[] = {{3001, 10, false}, {4000, 10, false}, {0, 0, false},
               {0, -1, false},    {3000, 10, true},  {0, 1, true}};
  for (const auto& c : cases) {
    // Marker values: a refused throw must leave 7 and 3 as they are.
    game.throwCount = 7;
    game.player.lastThrowTime = 3;
    game.player.invulnerableMs = c.invulnerableMs;
    game.player.hitPoints = c.hitPoints;
    at(500, 16);
    game.player.throwItem(game);
    EXPECT_EQ(game.throwCount, c.thrown ? 8 : 7) << c.invulnerableMs << " " << c.hitPoints;
    EXPECT_EQ(game.player.lastThrowTime, c.thrown ? 500 : 3);
    EXPECT_EQ(sounds().size(), c.thrown ? 1u : 0u);
  }
}

TEST_F(ThrownItems, AnItemStrikesOnlyTheFirstEnemyItTouches) {
  game.difficulty = 7400;  // everyone takes part
  at(1920, 0);
  game.player.throwItem(game);  // a pie at (90, 290)
  ThrownItem& item = game.thrownItems[1];
  // Both enemies are 10 pixels from the item, so the lower index decides, not the order of
  // placing.
  placeEnemy(40, 100.0f, 290.0f, 3);
  placeEnemy(12, 80.0f, 290.0f, 3);
  sounds();
  EXPECT_FALSE(item.update(game));  // gone at once
  EXPECT_EQ(game.enemies[12].hitPoints, 2);
  EXPECT_EQ(game.enemies[40].hitPoints, 3);
  EXPECT_EQ(item.hitPoints, 0);
  EXPECT_EQ(game.score, 1);
  EXPECT_EQ(game.killedCount, 0);
  EXPECT_EQ(game.difficulty, 7402);
  EXPECT_EQ(sounds(), std::vector<int>{0});  // pie, bit 6 of 1920 clear
  // A free record is neither moved nor tested again.
  const Vector3 left = item.position;
  // Time passes now, so an item still in flight would move and could strike enemy 40.
  at(1936, 16);
  EXPECT_FALSE(item.update(game));
  EXPECT_EQ(item.position.x, left.x);
  EXPECT_EQ(game.enemies[40].hitPoints, 3);
}

TEST_F(ThrownItems, AKillPlaysTheEnemySoundBeforeTheImpact) {
  at(64 * 13, 0);  // 832: kind 13 mod 5 = 3, the banana; bit 6 of 832 is 1
  game.player.throwItem(game);
  sounds();
  placeEnemy(20, 90.0f, 300.0f, 1);
  EXPECT_FALSE(game.thrownItems[1].update(game));
  EXPECT_EQ(sounds(), (std::vector<int>{kEnemyDestroyedSoundSlot, 2 * 3 + 1}));
  // 1 point for the strike and 2 for the kill.
  EXPECT_EQ(game.score, 3);
  EXPECT_EQ(game.killedCount, 1);
  EXPECT_EQ(game.enemies[20].hitPoints, 0);
  EXPECT_EQ(game.enemies[20].flashUntil, 832 + 255);
}

TEST_F(ThrownItems, ExactlyThirtyFivePixelsAwayIsNoHit) {
  at(100, 0);
  game.player.throwItem(game);
  // 21, 28 and 35 form a right triangle, so the distance equals the limit exactly; 0.01 less in x
  // makes it about 34.99, a hit.
  placeEnemy(20, 90.0f + 21.0f, 290.0f + 28.0f, 1);  // 35 pixels
  EXPECT_TRUE(game.thrownItems[1].update(game));
  EXPECT_EQ(game.enemies[20].hitPoints, 1);
  game.enemies[20].position.x -= 0.01f;
  EXPECT_FALSE(game.thrownItems[1].update(game));
  EXPECT_EQ(game.enemies[20].hitPoints, 0);
}

TEST_F(ThrownItems, APieRisesAndFallsBackThroughItsHeightAfterTwoSeconds) {
  at(0, 0);
  game.player.throwItem(game);
  ThrownItem& item = game.thrownItems[1];
  const Vector3 start = item.position;
  // Screen y grows downwards, so the smallest y is the top of the arc.
  float lowest = start.y;
  for (std::int32_t t = 16; t <= 2000; t += 16) {
    at(t, 16);
    ASSERT_TRUE(item.update(game));
    lowest = std::min(lowest, item.position.y);
  }
  EXPECT_LT(lowest, start.y - 1.0f);            // it rose first
  // Vertical velocity runs evenly from -0.25 to 0.25 in 2000 ms, so rise and fall cancel; the 5
  // pixels allow for the 16 ms steps.
  EXPECT_NEAR(item.position.y, start.y, 5.0f);  // and is back at its height
  EXPECT_NEAR(item.position.x - start.x, 500.0f, 5.0f);
  EXPECT_NEAR(item.velocity.y, -0.25f + 0.25f * 0.001f * 2000.0f, 1e-4f);
  // It spins at speed x 0.01 radians per ms from the throw's phase.
  const float phase = static_cast<float>(((0 - 1000) & 0xFFFFF) * 100);
  // -1000 masked to 20 bits is 1047576, so the phase stays positive; that times 100, plus 2000,
  // times 0.0025 is 261899 radians.
  EXPECT_FLOAT_EQ(item.rotation, (phase + 2000.0f) * 0.25f * 0.01f);
  // Off the bottom of the screen it stays in flight.
  for (std::int32_t t = 2016; t <= 10000; t += 16) {
    at(t, 16);
    // It gets to about x = 2590 by 10000 ms, short of the enemies parked at 5000, so no hit can
    // end the flight.
    ASSERT_TRUE(item.update(game));
  }
  EXPECT_GT(item.position.y, 2000.0f);
}

}  // namespace
}  // namespace brackleton
