#pragma once
#include "gameplay/game.h"
#include "platform/sprite_batch.h"

namespace brackleton {

// Start-up, once the pictures exist: every enemy placed by its index, no item in flight, the
// player with 10 health and 3000 ms of invulnerability. Uses the record's frameTime (0 then).
void setUpActors(Game& game);

// One frame's gameplay, only while playing, between the background and the HUD: enemies 0..63,
// the player, items 0..63, each updated and drawn when its update says so.
void updateActors(Game& game, SpriteBatch& batch);

}  // namespace brackleton
