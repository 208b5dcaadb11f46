/*
 * Passes a sound slot to the game's bank, if it has one.
 */
#include "gameplay/game.h"

#include "sound/sound_bank.h"

namespace brackleton {

void playSound(Game& game, int slot) {
  if (game.sounds != nullptr) game.sounds->play(slot);
}

}  // namespace brackleton
