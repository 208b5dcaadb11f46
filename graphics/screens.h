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

// In the black band above the game-over picture its final score and the best, above the title
// picture the best once there is one (bestScore above 0), fading with the picture; nothing over
// the credits or while playing. In the blended batch, before the overlay.
void drawScores(SpriteBatch& batch, GameState mode, std::int32_t stateTimer,
                std::int32_t finalScore, std::int32_t bestScore);

}  // namespace brackleton
