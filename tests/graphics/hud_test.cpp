/*
 * Checks what the heads-up display records in a batch: captions, counts, score and the row of life
 * icons. Each test draws once per set of values and compares textures, places, scales and colours
 * with a table in drawing order. The texture ids stand for the pictures, so texture 10 + d in a
 * table means the digit d.
 */
#include "graphics/hud.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/graphics/graphics_fixture.h"

namespace brackleton {
namespace {

// Adds the player's first frame and the two captions to the fixture's pictures, under texture ids
// that none of the fixture's own pictures have, so that an id names one picture.
class Hud : public test::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    playerFrames[0].texture = 30;
    playerFrames[0].size = Vector3{70.0f, 100.0f, 0.0f};
    killedLabel.texture = 300;
    killedLabel.size = Vector3{111.0f, 42.0f, 0.0f};
    missedLabel.texture = 301;
    missedLabel.size = Vector3{114.0f, 44.0f, 0.0f};
  }
};

// The last icon's alpha is 255 * hitPoints / 10 cut to a whole number: 9 gives 229.5, so 229, and
// 1 gives 25. Hit points of 0 or less give alpha 0 but the icon is still recorded, while lives of
// 0 or less record nothing.
TEST_F(Hud, LivesRowFadesTheLastIconWithTheHitPoints) {
  const struct {
    std::int32_t lives, hitPoints;
    std::vector<std::uint32_t> alphas;
  } cases[] = {
      {3, 10, {255, 255, 255}},
      {1, 10, {255}},
      {1, 9, {229}},
      {1, 5, {127}},
      {2, 1, {255, 25}},
      {1, 0, {0}},
      {1, -1, {0}},
      {2, -3, {255, 0}},
      {0, 10, {}},
      {-1, 10, {}},
      {1, std::numeric_limits<std::int32_t>::min(), {0}},
  };
  for (const auto& c : cases) {
    batch.clear();
    batch.begin(true);
    drawLivesRow(batch, c.lives, c.hitPoints);
    batch.end();
    ASSERT_EQ(batch.drawCount, static_cast<int>(c.alphas.size())) << c.lives;
    for (int i = 0; i < batch.drawCount; ++i) {
      const DrawCommand& d = batch.draws[i];
      EXPECT_EQ(d.texture, 30);
      // The shift binds tighter than the or: the alpha goes to the top byte over a white that
      // stays full.
      EXPECT_EQ(d.colour, c.alphas[static_cast<std::size_t>(i)] << 24 | 0xFFFFFFu)
          << c.lives << " lives, " << c.hitPoints << " hit points, icon " << i;
      EXPECT_FLOAT_EQ(d.transform.m41, 50.0f + 18.0f * static_cast<float>(i));
      EXPECT_FLOAT_EQ(d.transform.m42, 50.0f);
      EXPECT_FLOAT_EQ(d.transform.m11, 0.5f);
      EXPECT_FLOAT_EQ(d.transform.m22, 0.5f);
    }
  }
}

TEST_F(Hud, CaptionsCountsScoreAndLivesAtTheirPlacesInOrder) {
  batch.begin(true);
  drawHud(batch, 12, 0, 5, 2, 10);
  batch.end();
  struct Expected {
    TextureId texture;
    float x, y, scale;
  };
  // A count keeps its leftmost digit in place and grows to the right: 12 has its 1 at 147 and its
  // 2 at 171, and the single 0 of the next test stands at 147.
  const Expected expected[] = {
      {300, 70.0f, 420.0f, 1.0f},  // Killed:
      {12, 171.0f, 420.0f, 1.0f},  // its count, least significant digit first
      {11, 147.0f, 420.0f, 1.0f}, {301, 390.0f, 420.0f, 1.0f},  // Missed:
      {10, 467.0f, 420.0f, 1.0f},                               // and its 0, drawn as one digit
      {15, 457.2f, 50.0f, 1.8f},                                // the score
      {30, 50.0f, 50.0f, 0.5f},                                 // the lives row
      {30, 68.0f, 50.0f, 0.5f},
  };
  ASSERT_EQ(batch.drawCount, 8);
  for (int i = 0; i < 8; ++i) {
    const DrawCommand& d = batch.draws[i];
    EXPECT_EQ(d.texture, expected[i].texture) << i;
    float x = 0.0f;
    float y = 0.0f;
    // With the draw's own centre as the pixel, both offsets in place are 0, so x and y come out as
    // m41 and m42 whatever the scale.
    test::place(d, d.centreX, d.centreY, &x, &y);  // where the picture's centre lands
    EXPECT_NEAR(x, expected[i].x, 1e-3f) << i;
    EXPECT_FLOAT_EQ(y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(d.transform.m11, expected[i].scale) << i;
    EXPECT_FLOAT_EQ(d.transform.m12, 0.0f) << i;
    EXPECT_EQ(d.colour, 0xFFFFFFFFu) << i;
  }
}

// The start of every game: each count and the score read 0, none is left blank.
TEST_F(Hud, ZerosAreDrawnAsZero) {
  batch.begin(true);
  drawHud(batch, 0, 0, 0, 1, 10);
  batch.end();
  const struct {
    TextureId texture;
    float x, y;
  } expected[] = {{300, 70.0f, 420.0f}, {10, 147.0f, 420.0f}, {301, 390.0f, 420.0f},
                  {10, 467.0f, 420.0f}, {10, 457.2f, 50.0f},  {30, 50.0f, 50.0f}};
  ASSERT_EQ(batch.drawCount, 6);
  for (int i = 0; i < 6; ++i) {
    const DrawCommand& d = batch.draws[i];
    EXPECT_EQ(d.texture, expected[i].texture) << i;
    float x = 0.0f;
    float y = 0.0f;
    test::place(d, d.centreX, d.centreY, &x, &y);
    EXPECT_NEAR(x, expected[i].x, 1e-3f) << i;
    EXPECT_FLOAT_EQ(y, expected[i].y) << i;
  }
}

}  // namespace
}  // namespace brackleton
