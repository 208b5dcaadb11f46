#pragma once
#include <cstdint>

#include "gameplay/game_mode.h"
#include "platform/sprite_batch.h"

namespace brackleton {

// The playfield, first thing in the blended batch while playing.
void drawBackground(SpriteBatch& batch);

// In Title and GameOver, the mode's picture and the credits alternating every 8192 ms of
// stateTimer, each fading in and out; drawn in the unblended batch, so the fade darkens rather
// than thins. Draws nothing while playing.
void drawScreenOverlay(SpriteBatch& batch, GameState mode, std::int32_t stateTimer);

}  // namespace brackleton
