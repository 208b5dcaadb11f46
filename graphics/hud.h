#pragma once
#include <cstdint>

#include "platform/sprite_batch.h"

namespace brackleton {

// The head-up display over the playfield, after the actors in the blended batch: the Killed and
// Missed captions with their counts in the band below the sand, the score and the lives row in
// the band at the top.
void drawHud(SpriteBatch& batch, std::int32_t killedCount, std::int32_t missedCount,
             std::int32_t score, std::int32_t lives, std::int32_t hitPoints);

// One half-size standing figure per life on an 18-pixel pitch from (50, 50); the last one fades
// with the current life's hit points (10 opaque, 0 or below invisible).
void drawLivesRow(SpriteBatch& batch, std::int32_t lives, std::int32_t hitPoints);

// The last life icon's alpha for hitPoints, held to 0..255.
std::uint32_t lastLifeAlpha(std::int32_t hitPoints);

}  // namespace brackleton
