#pragma once
#include <cstdint>

#include "platform/sprite_batch.h"

namespace brackleton {

// The number of decimal digits of value; 0 for value <= 0.
std::int32_t countDigits(std::int32_t value);

// Draws value with the digit pictures inside a begun batch. The k-th digit from the left is
// centred at (x + 24 * scale * k, y); 0 and below draw nothing.
void drawNumber(SpriteBatch& batch, std::int32_t value, float x, float y, float scale);

}  // namespace brackleton
