#include "game/game_state.h"

namespace brackleton {

GameState gameState = GameState::Title;
// Starting past the overlay's fade-in keeps the title at the full brightness of the title frame
// drawn during loading.
std::int32_t stateTimer = 1024;
bool windowActive = true;
std::uint32_t frameTime = 0;
std::int32_t frameDelta = 0;
bool windowed = true;
std::int32_t horizontalKey = 0;
std::int32_t verticalKey = 0;
std::int32_t spaceRepeatCount = 0;

void resetGameState() {
  gameState = GameState::Title;
  stateTimer = 1024;
  windowActive = true;
  frameTime = 0;
  frameDelta = 0;
  windowed = true;
  horizontalKey = 0;
  verticalKey = 0;
  spaceRepeatCount = 0;
}

}  // namespace brackleton
