#include "graphics/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/graphics/graphics_fixture.h"

namespace brackleton {
namespace {

using SpriteDraw = test::GraphicsTest;

Sprite pictureOf(float w, float h) {
  Sprite s;
  s.texture = 5;
  s.size = Vector3{w, h, 0.0f};
  return s;
}

struct PlaceCase {
  float scale, rotation;
  float u, v;  // a texture pixel
  float x, y;  // where it must land, with the sprite at (300, 200)
};

TEST_F(SpriteDraw, CentresScalesByXAndTurnsClockwiseAboutTheCentre) {
  const float quarter = std::numbers::pi_v<float> / 2.0f;
  const PlaceCase cases[] = {
      {1.0f, 0.0f, 20.0f, 10.0f, 300.0f, 200.0f},  // the centre
      {1.0f, 0.0f, 0.0f, 0.0f, 280.0f, 190.0f},    // top left corner
      {2.0f, 0.0f, 40.0f, 20.0f, 340.0f, 220.0f},  // bottom right at twice the size
      {2.0f, 0.0f, 0.0f, 20.0f, 260.0f, 220.0f},   // one factor for both directions
      {0.5f, 0.0f, 40.0f, 0.0f, 310.0f, 195.0f},
      {1.0f, quarter, 20.0f, 10.0f, 300.0f, 200.0f},  // the centre stays
      {1.0f, quarter, 40.0f, 10.0f, 300.0f, 220.0f},  // right edge turns downwards
      {1.0f, quarter, 20.0f, 0.0f, 310.0f, 200.0f},   // top edge turns to the right
      {2.0f, -quarter, 40.0f, 10.0f, 300.0f, 160.0f},
      {1.0f, std::numbers::pi_v<float>, 0.0f, 0.0f, 320.0f, 210.0f},
  };
  for (const PlaceCase& c : cases) {
    const Sprite s = pictureOf(40.0f, 20.0f);
    batch.clear();
    batch.begin(true);
    s.draw(batch, Vector3{300.0f, 200.0f, 0.0f}, c.scale, c.rotation, 0xC0FF8040u);
    batch.end();
    ASSERT_EQ(batch.drawCount, 1);
    const DrawCommand& d = batch.draws[0];
    EXPECT_EQ(d.texture, 5);
    EXPECT_EQ(d.colour, 0xC0FF8040u);
    EXPECT_FLOAT_EQ(d.centreX, 20.0f);
    EXPECT_FLOAT_EQ(d.centreY, 10.0f);
    float x = 0.0f;
    float y = 0.0f;
    test::place(d, c.u, c.v, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-4f) << "scale " << c.scale << " rotation " << c.rotation;
    EXPECT_NEAR(y, c.y, 1e-4f) << "scale " << c.scale << " rotation " << c.rotation;
  }
}

TEST_F(SpriteDraw, RestoresTheBatchTransform) {
  const Affine before{0.5f, 0.25f, -0.25f, 0.5f, 7.0f, 9.0f};
  batch.setTransform(before);
  batch.begin(true);
  const Sprite s = pictureOf(10.0f, 10.0f);
  s.draw(batch, Vector3{50.0f, 60.0f, 0.0f}, 1.0f, 1.0f, 0xFFFFFFFFu);
  const Sprite none;  // no texture: draws nothing, still restores
  none.draw(batch, Vector3{1.0f, 2.0f, 0.0f}, 1.0f, 0.0f, 0xFFFFFFFFu);
  batch.end();
  EXPECT_EQ(batch.drawCount, 1);
  const Affine after = batch.getTransform();
  EXPECT_EQ(after.m11, before.m11);
  EXPECT_EQ(after.m12, before.m12);
  EXPECT_EQ(after.m21, before.m21);
  EXPECT_EQ(after.m22, before.m22);
  EXPECT_EQ(after.m41, before.m41);
  EXPECT_EQ(after.m42, before.m42);
  // The sprite's transform replaces the batch's rather than adding to it.
  EXPECT_FLOAT_EQ(batch.draws[0].transform.m41, 50.0f);
  EXPECT_FLOAT_EQ(batch.draws[0].transform.m42, 60.0f);
}

TEST(SpriteRecord, StartsEmpty) {
  const Sprite s;
  EXPECT_EQ(s.texture, kNoTexture);
  EXPECT_EQ(s.size.x, 0.0f);
  EXPECT_EQ(s.size.y, 0.0f);
}

TEST(SpriteRecord, LoadThatFailsLeavesNoTextureAndZeroSize) {
  Sprite s;
  s.texture = 9;
  s.size = Vector3{5.0f, 5.0f, 5.0f};
  const unsigned char junk[] = {0, 1, 2};
  s.load(junk, sizeof junk, kColourKey);  // no renderer, no picture
  EXPECT_EQ(s.texture, kNoTexture);
  EXPECT_EQ(s.size.x, 0.0f);
  EXPECT_EQ(s.size.y, 0.0f);
}

}  // namespace
}  // namespace brackleton
