#pragma once
#include "gameplay/game.h"

namespace brackleton {

// Writes the game's state, one "name value" a line, for comparing runs, and empties the game's
// bank's log of the sounds it lists. False when the file cannot be written.
bool writeStateFile(Game& game, const char* path);

}  // namespace brackleton
