#pragma once
#include <cstdint>

#include "gameplay/game_mode.h"
#include "platform/sprite_batch.h"

namespace brackleton {

// Which of the three screen pictures a non-playing state shows (0 title, 1 credits, 2 game
// over), and how bright (0..255).
struct ScreenShown {
  std::int32_t index;
  std::uint32_t level;
};
ScreenShown screenShown(GameState mode, std::int32_t stateTimer);

// The line across the present screen that none of its own text touches, for the start prompt
// and the sound levels: the black band at the foot of the playfield and of the title and
// game-over pictures, the gap above the credits' last two lines.
float freeLineY(GameState mode, std::int32_t stateTimer);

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
