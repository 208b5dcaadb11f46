#include "graphics/screens.h"

#include <algorithm>

#include "graphics/sprite.h"

namespace brackleton {

void drawBackground(SpriteBatch& batch) {
  backgroundPicture.draw(batch, Vector3{320.0f, 240.0f, 0.0f}, 1.0f, 0.0f, 0xFFFFFFFFu);
}

void drawScreenOverlay(SpriteBatch& batch, GameState mode, std::int32_t stateTimer) {
  if (mode == GameState::Playing) return;
  const std::int32_t t = stateTimer;
  // Floor division, so that a timer past its signed range still picks one of the pictures.
  std::int32_t index = (t >> 13) & 1;
  if (mode == GameState::GameOver) index = 2 - index;
  const float s = index == 1 ? 1.0f : 2.0f;
  const std::int32_t phase = t & 8191;
  const std::uint32_t level =
      static_cast<std::uint32_t>(std::min(std::min(phase, 8192 - phase) / 4, 255));
  screenPictures[index].draw(batch, Vector3{320.0f, 240.0f, 0.0f}, s, 0.0f,
                             level << 24 | level << 16 | level << 8 | level);
}

}  // namespace brackleton
