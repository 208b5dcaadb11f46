/*
 * Checks that drawing a list of appearances records one draw for each entry, in the order of the
 * list. Rows written by hand are copied into an Appearances list, drawn into the fixture's
 * recording batch, and compared with the recorded commands. The texture expected is the first one
 * of the row's kind plus its picture number, and the transform must carry the row's position,
 * scale and turn.
 */
#include "graphics/actors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>

#include "tests/graphics/graphics_fixture.h"
#include "tests/support/stand_in_pictures.h"

namespace brackleton {
namespace {

using DrawActors = test::GraphicsTest;

TEST_F(DrawActors, EachKindComesFromItsOwnPicturesInTheOrderShown) {
  test::standInPictures();
  const float quarter = std::numbers::pi_v<float> / 2.0f;
  const struct {
    Appearance appearance;
    TextureId texture;
  } cases[] = {
      {{ActorKind::Enemy, 3, {700.0f, 300.0f, 0.0f}, 1.0f, 0.0f, 0xFFFF0000u},
       test::kEnemyTexture + 3},
      {{ActorKind::Player, 5, {40.0f, 232.0f, 0.0f}, 1.0f, 0.0f, 0xFFFFFFFFu},
       test::kPlayerTexture + 5},
      {{ActorKind::ThrownItem, 0, {100.0f, 200.0f, 0.0f}, 2.0f, quarter, 0xFFFF8080u},
       test::kThrowableTexture},
      {{ActorKind::ThrownItem, 4, {-30.0f, 900.0f, 0.0f}, 1.0f, 0.0f, 0xFFFFFFFFu},
       test::kThrowableTexture + 4},
      {{ActorKind::Enemy, 1, {640.0f, 110.0f, 0.0f}, 1.0f, 0.0f, 0xFFFFFEFEu},
       test::kEnemyTexture + 1},
  };
  Appearances shown;
  for (const auto& c : cases) shown.list[shown.count++] = c.appearance;
  batch.begin(true);
  drawActors(batch, shown);
  batch.end();
  ASSERT_EQ(batch.drawCount, shown.count);
  for (int i = 0; i < shown.count; ++i) {
    const DrawCommand& d = batch.draws[i];
    const Appearance& a = cases[i].appearance;
    EXPECT_EQ(d.texture, cases[i].texture) << i;
    EXPECT_EQ(d.colour, a.colour) << i;
    EXPECT_EQ(d.transform.m41, a.position.x) << i;
    EXPECT_EQ(d.transform.m42, a.position.y) << i;
    // Turned a quarter clockwise, the x axis points down the screen at the appearance's scale.
    EXPECT_NEAR(d.transform.m11, a.rotation == 0.0f ? a.scale : 0.0f, 1e-6f) << i;
    // For the item at scale 2 turned a quarter, m11 is 2 * cos = 0 and m12 is 2 * sin = 2. The
    // tolerance is there because the cosine of a float quarter turn is not exactly 0.
    EXPECT_NEAR(d.transform.m12, a.rotation == 0.0f ? 0.0f : a.scale, 1e-6f) << i;
  }
}

}  // namespace
}  // namespace brackleton
