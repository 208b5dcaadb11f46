/*
 * Checks how many decimal digits a value has and where drawing a number places them. The drawing
 * tests record into the shared batch and turn each recorded transform back into a screen position.
 * Digits come out least significant first, so the draw index runs from right to left while the
 * expected position is counted from the left.
 */
#include "graphics/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/graphics/graphics_fixture.h"

namespace brackleton {
namespace {

// The cases take both sides of a change in length, such as 99 and 100, and the limits of the type,
// whose longest value has ten digits. Zero and negative values count as having none.
TEST(CountDigits, CountsDecimalDigitsOfPositiveValues) {
  const struct {
    std::int32_t value;
    std::int32_t digits;
  } cases[] = {{std::numeric_limits<std::int32_t>::min(), 0},
               {-7, 0},
               {0, 0},
               {1, 1},
               {9, 1},
               {10, 2},
               {99, 2},
               {100, 3},
               {12345, 5},
               {999999999, 9},
               {1000000000, 10},
               {std::numeric_limits<std::int32_t>::max(), 10}};
  for (const auto& c : cases) EXPECT_EQ(countDigits(c.value), c.digits) << c.value;
}

struct NumberCase {
  std::int32_t value;
  float x, y, scale;
  std::vector<int> digits;  // in drawing order: least significant first
};

using DrawNumber = test::GraphicsTest;

TEST_F(DrawNumber, PlacesDigitsRightToLeftOnAFixedPitch) {
  const NumberCase cases[] = {
      {0, 123.0f, 420.0f, 1.0f, {}},
      {-5, 123.0f, 420.0f, 1.0f, {}},
      {7, 123.0f, 420.0f, 1.0f, {7}},
      {10, 123.0f, 420.0f, 1.0f, {0, 1}},
      {12, 123.0f, 420.0f, 1.0f, {2, 1}},
      {5, 414.0f, 50.0f, 1.8f, {5}},
      {907, 414.0f, 50.0f, 1.8f, {7, 0, 9}},
      {2147483647, 0.0f, 0.0f, 0.5f, {7, 4, 6, 3, 8, 4, 7, 4, 1, 2}},
  };
  for (const NumberCase& c : cases) {
    batch.clear();
    batch.begin(true);
    drawNumber(batch, c.value, c.x, c.y, c.scale);
    batch.end();
    ASSERT_EQ(batch.drawCount, static_cast<int>(c.digits.size())) << c.value;
    const int n = static_cast<int>(c.digits.size());
    for (int i = 0; i < n; ++i) {
      const DrawCommand& d = batch.draws[i];
      // For 12 at x = 123, draw 0 is the digit 2 with k = 2 and centre 123 + 48 = 171; draw 1 is
      // the digit 1 with k = 1 and centre 147.
      const int k = n - i;  // counted from the left
      EXPECT_EQ(d.texture, 10 + c.digits[static_cast<std::size_t>(i)]) << c.value << " digit " << i;
      // The digit's centre lands on x + 24 * scale * k (within float rounding of the walk).
      float cx = 0.0f;
      float cy = 0.0f;
      // (11.5, 17) is the middle of the fixture's 23 by 34 digit picture.
      test::place(d, 11.5f, 17.0f, &cx, &cy);
      EXPECT_NEAR(cx, c.x + 24.0f * c.scale * static_cast<float>(k), 1e-3f) << c.value << " " << i;
      EXPECT_FLOAT_EQ(cy, c.y);
      EXPECT_FLOAT_EQ(d.transform.m11, c.scale);
      EXPECT_FLOAT_EQ(d.transform.m22, c.scale);
      EXPECT_EQ(d.colour, 0xFFFFFFFFu);
    }
  }
}

TEST_F(DrawNumber, SpecificPlacesFromTheScreenLayout) {
  batch.begin(true);
  drawNumber(batch, 7, 123.0f, 420.0f, 1.0f);
  drawNumber(batch, 5, 414.0f, 50.0f, 1.8f);
  batch.end();
  ASSERT_EQ(batch.drawCount, 2);
  EXPECT_FLOAT_EQ(batch.draws[0].transform.m41, 147.0f);
  EXPECT_FLOAT_EQ(batch.draws[1].transform.m41, 457.2f);
  EXPECT_FLOAT_EQ(batch.draws[1].transform.m42, 50.0f);
  // Drawing must leave the batch's own transform as SetUp put it, or later draws would be shifted.
  EXPECT_EQ(batch.getTransform().m41, 0.0f);
}

}  // namespace
}  // namespace brackleton
