#include "graphics/screens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/graphics/graphics_fixture.h"

namespace brackleton {
namespace {

using Screens = test::GraphicsTest;

struct OverlayCase {
  GameState state;
  std::int32_t timer;
  int picture;  // -1: nothing drawn
  float scale;
  std::uint32_t level;
};

TEST_F(Screens, OverlayAlternatesAndFadesOnItsCycle) {
  const OverlayCase cases[] = {
      {GameState::Title, 0, 0, 2.0f, 0},
      {GameState::Title, 4, 0, 2.0f, 1},
      {GameState::Title, 1020, 0, 2.0f, 255},
      {GameState::Title, 1024, 0, 2.0f, 255},
      {GameState::Title, 4096, 0, 2.0f, 255},
      {GameState::Title, 7172, 0, 2.0f, 255},
      {GameState::Title, 7176, 0, 2.0f, 254},
      {GameState::Title, 8191, 0, 2.0f, 0},
      {GameState::Title, 8192, 1, 1.0f, 0},
      {GameState::Title, 9000, 1, 1.0f, 202},
      {GameState::Title, 16384, 0, 2.0f, 0},
      {GameState::GameOver, 100, 2, 2.0f, 25},
      {GameState::GameOver, 12000, 1, 1.0f, 255},
      {GameState::GameOver, 17000, 2, 2.0f, 154},
      {GameState::Playing, 4096, -1, 0.0f, 0},
      // Past the signed range the picture still comes from the three.
      {GameState::Title, std::numeric_limits<std::int32_t>::min(), 0, 2.0f, 0},
      {GameState::GameOver, -8192 + 1000, 1, 1.0f, 250},
  };
  for (const OverlayCase& c : cases) {
    batch.clear();
    batch.begin(false);
    drawScreenOverlay(batch, c.state, c.timer);
    batch.end();
    if (c.picture < 0) {
      EXPECT_EQ(batch.drawCount, 0);
      continue;
    }
    ASSERT_EQ(batch.drawCount, 1) << c.timer;
    const DrawCommand& d = batch.draws[0];
    EXPECT_EQ(d.texture, 100 + c.picture) << c.timer;
    EXPECT_FLOAT_EQ(d.transform.m11, c.scale) << c.timer;
    EXPECT_FLOAT_EQ(d.transform.m41, 320.0f);
    EXPECT_FLOAT_EQ(d.transform.m42, 240.0f);
    EXPECT_EQ(d.colour, c.level * 0x01010101u) << c.timer;
    EXPECT_FALSE(d.blend);
  }
}

TEST_F(Screens, BackgroundFillsTheScreenUntinted) {
  batch.begin(true);
  drawBackground(batch);
  batch.end();
  ASSERT_EQ(batch.drawCount, 1);
  const DrawCommand& d = batch.draws[0];
  EXPECT_EQ(d.texture, 200);
  EXPECT_EQ(d.colour, 0xFFFFFFFFu);
  float x = 0.0f;
  float y = 0.0f;
  test::place(d, 0.0f, 0.0f, &x, &y);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  test::place(d, 640.0f, 480.0f, &x, &y);
  EXPECT_FLOAT_EQ(x, 640.0f);
  EXPECT_FLOAT_EQ(y, 480.0f);
}

}  // namespace
}  // namespace brackleton
