#pragma once
#include <cstdint>

#include "gameplay/game_mode.h"
#include "platform/sprite_batch.h"

namespace brackleton {

// What starts a game where the player is: the keyboard, the keyboard or a pad's A, a tap on the
// page's Throw button.
enum class StartKey { Space, SpaceOrA, Tap };

// How to start, on the screen's free line (freeLineY), pulsing gently and fading with the
// picture: on the title and the credits always, on the game-over screen once a press would start
// a game. Nothing while playing. In a blended batch after the overlay.
void drawStartPrompt(SpriteBatch& batch, GameState mode, std::int32_t stateTimer, StartKey key);

// "Get ready" in the middle of the field, for as long as a new game's figure is still hidden.
// In the blended batch, after the HUD.
void drawGetReady(SpriteBatch& batch);

}  // namespace brackleton
