#pragma once
#include <cstdint>

#include "gameplay/game.h"
#include "platform/sprite_batch.h"

namespace brackleton {

// The sound levels centred on the line y (freeLineY, clear of the screen's own text),
// "Music: 7  Effects: 10" or "Muted", in a blended batch of their own over everything else.
// alpha fades them out.
void drawSoundLevels(SpriteBatch& batch, const SoundLevels& sound, std::uint32_t alpha, float y);

}  // namespace brackleton
