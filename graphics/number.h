#pragma once
#include <cstdint>

#include "platform/sprite_batch.h"

namespace brackleton {

// The number of decimal digits of value; 0 for value <= 0.
std::int32_t countDigits(std::int32_t value);

// Draws value with the digit pictures inside a begun batch, every texel multiplied by colour
// (0xAARRGGBB). The k-th digit from the left is centred at (x + 24 * scale * k, y); 0 and below
// draw nothing.
void drawNumber(SpriteBatch& batch, std::int32_t value, float x, float y, float scale,
                std::uint32_t colour = 0xFFFFFFFFu);

// As drawNumber, but 0 and below show a single 0: for counts that are read even when nothing
// was scored.
void drawCount(SpriteBatch& batch, std::int32_t value, float x, float y, float scale,
               std::uint32_t colour);

}  // namespace brackleton
