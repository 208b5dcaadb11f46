#pragma once
#include <cstdint>

#include "platform/sprite_batch.h"

namespace brackleton {

// The sound levels centred on the line y (freeLineY, clear of the screen's own text),
// "Music: 7  Effects: 10" or "Muted", in a blended batch of their own over everything else.
// music and effects are the levels, muted the mute over both; alpha fades them out.
void drawSoundLevels(SpriteBatch& batch, std::int32_t music, std::int32_t effects, bool muted,
                     std::uint32_t alpha, float y);

}  // namespace brackleton
