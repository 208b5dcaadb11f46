/*
 * Splits a value into decimal digits and draws one picture for each, from the last digit back to
 * the first.
 */
#include "graphics/number.h"

#include "graphics/sprite.h"

namespace brackleton {

std::int32_t countDigits(std::int32_t value) {
  // 64 bits, so that ten-digit values count without the power of ten overflowing.
  std::int32_t count = 0;
  // For 100 the powers 1, 10 and 100 pass, giving 3.
  for (std::int64_t power = 1; power <= value; power *= 10) ++count;
  return count;
}

void drawNumber(SpriteBatch& batch, std::int32_t value, float x, float y, float scale,
                std::uint32_t colour) {
  const std::int32_t digits = countDigits(value);
  // Starts at the last digit's centre: 42 at x = 123, scale 1, puts the 2 at 171, then the 4 at
  // 147.
  float cursor = x + static_cast<float>(digits * 24) * scale;
  if (value <= 0) return;
  const float step = 24.0f * scale;
  while (value > 0) {
    digitPictures[value % 10].draw(batch, Vector3{cursor, y, 0.0f}, scale, 0.0f, colour);
    value /= 10;
    cursor -= step;
  }
}

void drawCount(SpriteBatch& batch, std::int32_t value, float x, float y, float scale,
               std::uint32_t colour) {
  if (value > 0) {
    drawNumber(batch, value, x, y, scale, colour);
  } else {
    // Same place as the first digit of a positive value.
    digitPictures[0].draw(batch, Vector3{x + 24.0f * scale, y, 0.0f}, scale, 0.0f, colour);
  }
}

}  // namespace brackleton
