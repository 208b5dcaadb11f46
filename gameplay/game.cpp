/*
 * Appends a started sound's slot to the game's record, dropping it once full.
 */
#include "gameplay/game.h"

namespace brackleton {

void playSound(Game& game, int slot) {
  if (game.soundsStartedCount < kMostSoundsStarted)
    game.soundsStarted[game.soundsStartedCount] = static_cast<std::uint8_t>(slot);
  ++game.soundsStartedCount;
}

}  // namespace brackleton
