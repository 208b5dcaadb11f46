/*
 * Shows either the muted caption alone or both captions with their counts, all sharing one scale,
 * line and fading colour.
 */
#include "graphics/sound_levels.h"

#include "graphics/number.h"
#include "graphics/sprite.h"

namespace brackleton {
namespace {

constexpr float kScale = 0.8f;

}  // namespace

void drawSoundLevels(SpriteBatch& batch, std::int32_t music, std::int32_t effects, bool muted,
                     std::uint32_t alpha, float y) {
  // Capped before the shift, which keeps only the low eight bits: 300 would come out as 44.
  const std::uint32_t colour = (alpha > 255 ? 255u : alpha) << 24 | 0xFFFFFFu;
  if (muted) {
    mutedLabel.draw(batch, Vector3{320.0f, y, 0.0f}, kScale, 0.0f, colour);
    return;
  }
  musicLabel.draw(batch, Vector3{200.0f, y, 0.0f}, kScale, 0.0f, colour);
  drawCount(batch, music, 235.0f, y, kScale, colour);
  effectsLabel.draw(batch, Vector3{390.0f, y, 0.0f}, kScale, 0.0f, colour);
  drawCount(batch, effects, 430.0f, y, kScale, colour);
}

}  // namespace brackleton
