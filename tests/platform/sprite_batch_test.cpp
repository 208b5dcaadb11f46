/*
 * Checks the draw list that SpriteBatch records, with no renderer involved. A draw counts only
 * between begin() and end(); it takes the blend flag from begin() and the transform in force at
 * that moment. Both tests use one batch, so each starts with clear().
 */
#include "platform/sprite_batch.h"

#include <gtest/gtest.h>

namespace brackleton {
namespace {

SpriteBatch batch;

TEST(SpriteBatch, RecordsDrawsWithTransformAndBlendOfTheirBatch) {
  batch.clear();
  batch.setTransform(kIdentity);
  batch.begin(true);
  const Affine moved{2.0f, 0.0f, 0.0f, 2.0f, 10.0f, 20.0f};
  // Set after begin(), this replaces the identity for the draws that follow.
  batch.setTransform(moved);
  batch.draw(3, 5.0f, 6.0f, 0xFF102030u);
  batch.end();
  batch.draw(4, 0.0f, 0.0f, 0u);  // outside a batch: ignored
  batch.begin(false);
  batch.setTransform(kIdentity);
  batch.draw(7, 1.0f, 2.0f, 0x80FFFFFFu);
  batch.end();

  ASSERT_EQ(batch.drawCount, 2);
  const DrawCommand& first = batch.draws[0];
  EXPECT_EQ(first.texture, 3);
  EXPECT_EQ(first.transform.m11, 2.0f);
  EXPECT_EQ(first.transform.m41, 10.0f);
  EXPECT_EQ(first.transform.m42, 20.0f);
  EXPECT_EQ(first.centreX, 5.0f);
  EXPECT_EQ(first.centreY, 6.0f);
  EXPECT_EQ(first.colour, 0xFF102030u);
  EXPECT_TRUE(first.blend);
  const DrawCommand& second = batch.draws[1];
  EXPECT_EQ(second.texture, 7);
  EXPECT_EQ(second.transform.m41, 0.0f);
  EXPECT_FALSE(second.blend);
}

TEST(SpriteBatch, DropsDrawsBeyondItsCapacityAndCountsThem) {
  batch.clear();
  batch.begin(true);
  // Five more than fit: the list stops at its capacity and droppedCount takes the rest.
  for (int i = 0; i < kDrawListCapacity + 5; ++i) batch.draw(1, 0.0f, 0.0f, 0u);
  batch.end();
  EXPECT_EQ(batch.drawCount, kDrawListCapacity);
  EXPECT_EQ(batch.droppedCount, 5);
  batch.clear();
  EXPECT_EQ(batch.drawCount, 0);
  EXPECT_EQ(batch.droppedCount, 0);
}

}  // namespace
}  // namespace brackleton
