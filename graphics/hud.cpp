#include "graphics/hud.h"

#include <algorithm>

#include "graphics/number.h"
#include "graphics/sprite.h"

namespace brackleton {

std::uint32_t lastLifeAlpha(std::int32_t hitPoints) {
  // Several contacts in one frame can take the health below 0 until the next update.
  const std::int64_t alpha = static_cast<std::int64_t>(hitPoints) * 255 / 10;
  // 7 hit points give 1785 / 10 = 178; -1 gives -25, held to 0 so that it cannot turn into a huge
  // unsigned alpha.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(alpha, 0, 255));
}

void drawLivesRow(SpriteBatch& batch, std::int32_t lives, std::int32_t hitPoints) {
  float x = 50.0f;
  for (std::int32_t i = 0; i < lives; ++i) {
    // Only the rightmost figure stands for the life in progress; the others stay opaque.
    const std::uint32_t alpha = i == lives - 1 ? lastLifeAlpha(hitPoints) : 255u;
    playerFrames[0].draw(batch, Vector3{x, 50.0f, 0.0f}, 0.5f, 0.0f, alpha << 24 | 0xFFFFFFu);
    x += 18.0f;
  }
}

void drawHud(SpriteBatch& batch, std::int32_t killedCount, std::int32_t missedCount,
             std::int32_t score, std::int32_t lives, std::int32_t hitPoints) {
  killedLabel.draw(batch, Vector3{70.0f, 420.0f, 0.0f}, 1.0f, 0.0f, 0xFFFFFFFFu);
  // Counts read even when nothing was scored: 0, never a blank.
  drawCount(batch, killedCount, 123.0f, 420.0f, 1.0f, 0xFFFFFFFFu);
  missedLabel.draw(batch, Vector3{390.0f, 420.0f, 0.0f}, 1.0f, 0.0f, 0xFFFFFFFFu);
  drawCount(batch, missedCount, 443.0f, 420.0f, 1.0f, 0xFFFFFFFFu);
  drawCount(batch, score, 414.0f, 50.0f, 1.8f, 0xFFFFFFFFu);
  drawLivesRow(batch, lives, hitPoints);
}

}  // namespace brackleton
