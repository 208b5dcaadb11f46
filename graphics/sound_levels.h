#pragma once
#include <cstdint>

#include "gameplay/game.h"
#include "platform/sprite_batch.h"

namespace brackleton {

// The sound levels in the black band at the foot of the screen, "Music: 7  Effects: 10" or
// "Muted", in a blended batch of their own over everything else. alpha fades them out.
void drawSoundLevels(SpriteBatch& batch, const SoundLevels& sound, std::uint32_t alpha);

}  // namespace brackleton
