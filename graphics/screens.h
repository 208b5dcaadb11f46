#pragma once
#include "platform/sprite_batch.h"

namespace brackleton {

// The playfield, first thing in the blended batch while playing.
void drawBackground(SpriteBatch& batch);

// In Title and GameOver, the state's picture and the credits alternating every 8192 ms, each
// fading in and out; drawn in the unblended batch, so the fade darkens rather than thins.
// Draws nothing while playing.
void drawScreenOverlay(SpriteBatch& batch);

}  // namespace brackleton
