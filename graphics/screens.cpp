#include "graphics/screens.h"

#include <algorithm>

#include "game/game_state.h"
#include "graphics/sprite.h"

namespace brackleton {

void drawBackground(SpriteBatch& batch) {
  backgroundPicture.position = Vector3{320.0f, 240.0f, 0.0f};
  backgroundPicture.scale = Vector3{1.0f, 1.0f, 1.0f};
  backgroundPicture.colour = 0xFFFFFFFFu;
  backgroundPicture.rotation = 0.0f;
  backgroundPicture.draw(batch);
}

void drawScreenOverlay(SpriteBatch& batch) {
  if (gameState == GameState::Playing) return;
  const std::int32_t t = stateTimer;
  // Floor division, so that a timer past its signed range still picks one of the pictures.
  std::int32_t index = (t >> 13) & 1;
  if (gameState == GameState::GameOver) index = 2 - index;
  const float s = index == 1 ? 1.0f : 2.0f;
  const std::int32_t phase = t & 8191;
  const std::uint32_t level =
      static_cast<std::uint32_t>(std::min(std::min(phase, 8192 - phase) / 4, 255));
  Sprite& picture = screenPictures[index];
  picture.position = Vector3{320.0f, 240.0f, 0.0f};
  picture.scale = Vector3{s, s, 0.0f};
  picture.rotation = 0.0f;
  picture.colour = level << 24 | level << 16 | level << 8 | level;
  picture.draw(batch);
}

}  // namespace brackleton
