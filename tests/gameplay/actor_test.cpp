/*
 * Checks reset, move and appearance on a bare Actor. No game or clock object is involved: time
 * arrives as signed 32-bit milliseconds in the arguments, so readings on both sides of the signed
 * wrap can be tried. flashUntil links the three: reset puts it 1000 ms in the past, move consults
 * it for a destroyed actor, and appearance turns what is left of it into a tint.
 */
#include "gameplay/actor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace brackleton {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(Actor, ResetIsNeutralWithTheFlashLongOver) {
  Actor a;
  a.position = Vector3{5.0f, 6.0f, 0.0f};
  a.velocity = Vector3{1.0f, 1.0f, 0.0f};
  a.scale = Vector3{2.0f, 2.0f, 2.0f};
  a.speed = 3.0f;
  a.rotation = 1.0f;
  a.hitPoints = 7;
  // The values set above differ from the neutral ones, so a field that reset left alone would show
  // up below.
  a.reset(2, 5000);
  EXPECT_EQ(a.picture, 2);
  EXPECT_EQ(a.hitPoints, 1);
  EXPECT_EQ(a.position.x, 0.0f);
  EXPECT_EQ(a.velocity.y, 0.0f);
  EXPECT_EQ(a.scale.x, 1.0f);
  EXPECT_EQ(a.speed, 0.0f);
  EXPECT_EQ(a.rotation, 0.0f);
  EXPECT_EQ(a.flashUntil, 4000);
  a.reset(kNoPicture, kMin + 5);  // wraps to the top of the range
  EXPECT_EQ(a.flashUntil, kMax - 994);
}

TEST(Actor, MovesByDeltaTimesVelocityTimesSpeedAndReportsVisibility) {
  const struct {
    std::int32_t hitPoints, flashUntil, now, delta;
    bool visible;
    float x;
  } cases[] = {
      {1, -1000, 0, 0, true, 100.0f},   // Δ 0: stays, still reports
      {1, -1000, 0, 16, true, 92.0f},   // 16 ms at -1 x 0.5
      {0, 300, 100, 16, true, 92.0f},   // destroyed, flash still lasting
      {0, 300, 300, 16, false, 92.0f},  // flash over: moved but not shown
      {0, -1000, 0, 0, false, 100.0f},  // a free record
      {-2, 500, 499, 1, true, 99.5f},
  };
  for (const auto& c : cases) {
    Actor a;
    a.position = Vector3{100.0f, 50.0f, 0.0f};
    a.velocity = Vector3{-1.0f, 2.0f, 0.0f};
    a.speed = 0.5f;
    a.hitPoints = c.hitPoints;
    a.flashUntil = c.flashUntil;
    EXPECT_EQ(a.move(c.now, c.delta), c.visible) << c.hitPoints << " " << c.now;
    EXPECT_EQ(a.position.x, c.x);
    // y moves by 2 x 0.5 x delta, which is delta itself: 16 ms take it from 50 to 66.
    EXPECT_EQ(a.position.y, 50.0f + static_cast<float>(c.delta));
    EXPECT_EQ(a.position.z, 0.0f);
  }
}

TEST(Actor, HitFlashFadesFromRedToWhiteOver255Ms) {
  const struct {
    std::int32_t flashUntil, now;
    std::uint32_t colour;
  } cases[] = {
      {1255, 1000, 0xFFFF0000u},  // hit in this frame: pure red
      {1127, 1000, 0xFFFF8080u},  // 127 left: green and blue 128
      {1001, 1000, 0xFFFFFEFEu},
      {1000, 1000, 0xFFFFFFFFu},              // over
      {0, 1000, 0xFFFFFFFFu},                 // long over
      {kMin + 100, kMax - 154, 0xFFFF0000u},  // hit across the signed wrap
  };
  for (const auto& c : cases) {
    Actor a;
    a.reset(1, 0);
    a.position = Vector3{10.0f, 20.0f, 0.0f};
    a.rotation = 0.5f;
    a.flashUntil = c.flashUntil;
    const Appearance shown = a.appearance(ActorKind::Enemy, 1, c.now);
    // Green and blue are 255 minus the ms left: 1127 - 1000 = 127 gives 128, or 0x80. In the
    // wrapping row flashUntil - now is 255 modulo 2^32, so a fresh hit is still pure red.
    EXPECT_EQ(shown.colour, c.colour) << c.flashUntil << " at " << c.now;
    EXPECT_EQ(shown.kind, ActorKind::Enemy);
    EXPECT_EQ(shown.picture, 1);
    EXPECT_EQ(shown.position.x, 10.0f);
    EXPECT_EQ(shown.position.y, 20.0f);
    EXPECT_EQ(shown.rotation, 0.5f);
    EXPECT_EQ(shown.scale, 1.0f);
  }
}

}  // namespace
}  // namespace brackleton
