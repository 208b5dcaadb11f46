#pragma once
#include "game/shell.h"
#include "gameplay/game.h"

namespace brackleton {

// Writes the game's state and its shell's screen clock, one "name value" a line, for comparing
// runs, and empties the game's bank's log of the sounds it lists. False when the file cannot be
// written.
bool writeStateFile(Game& game, const Shell& shell, const char* path);

}  // namespace brackleton
