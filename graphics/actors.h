#pragma once
#include "gameplay/appearance.h"
#include "platform/sprite_batch.h"

namespace brackleton {

// The actors of the frame's pass as sprites, in the order they were updated, each as it looked
// right after its update: in the blended batch, after the background and before the HUD.
void drawActors(SpriteBatch& batch, const Appearances& shown);

}  // namespace brackleton
