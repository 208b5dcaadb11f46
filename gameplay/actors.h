#pragma once
#include "gameplay/appearance.h"
#include "gameplay/game.h"

namespace brackleton {

// Start-up: every enemy placed by its index, no item in flight, the player with 10 health and
// 3000 ms of invulnerability. Uses the record's frameTime (0 then).
void setUpActors(Game& game);

// One frame's gameplay, only while playing: enemies 0..63, the player, items 0..63, each
// updated; shown receives, in that order, how each one to be drawn looked right after its own
// update.
void updateActors(Game& game, Appearances& shown);

}  // namespace brackleton
