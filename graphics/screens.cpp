#include "graphics/screens.h"

#include <algorithm>

#include "graphics/number.h"
#include "graphics/sprite.h"

namespace brackleton {

namespace {

// The scores' place in the black band above the picture, drawn at 0.8 of the HUD's size.
constexpr float kScoreScale = 0.8f;
constexpr float kScoreY = 20.0f;

}  // namespace

ScreenShown screenShown(GameState mode, std::int32_t stateTimer) {
  const std::int32_t t = stateTimer;
  // Floor division, so that a timer past its signed range still picks one of the pictures.
  std::int32_t index = (t >> 13) & 1;
  if (mode == GameState::GameOver) index = 2 - index;
  const std::int32_t phase = t & 8191;
  const auto level = static_cast<std::uint32_t>(std::min(std::min(phase, 8192 - phase) / 4, 255));
  return ScreenShown{index, level};
}

float freeLineY(GameState mode, std::int32_t stateTimer) {
  const bool credits = mode != GameState::Playing && screenShown(mode, stateTimer).index == 1;
  return credits ? 378.0f : 460.0f;
}

void drawBackground(SpriteBatch& batch) {
  backgroundPicture.draw(batch, Vector3{320.0f, 240.0f, 0.0f}, 1.0f, 0.0f, 0xFFFFFFFFu);
}

void drawScreenOverlay(SpriteBatch& batch, GameState mode, std::int32_t stateTimer) {
  if (mode == GameState::Playing) return;
  const ScreenShown shown = screenShown(mode, stateTimer);
  const float s = shown.index == 1 ? 1.0f : 2.0f;
  const std::uint32_t level = shown.level;
  screenPictures[shown.index].draw(batch, Vector3{320.0f, 240.0f, 0.0f}, s, 0.0f,
                                   level << 24 | level << 16 | level << 8 | level);
}

void drawScores(SpriteBatch& batch, GameState mode, std::int32_t stateTimer,
                std::int32_t finalScore, std::int32_t bestScore) {
  if (mode == GameState::Playing) return;
  const ScreenShown shown = screenShown(mode, stateTimer);
  if (shown.index == 1) return;  // the credits fill the screen
  const bool gameOver = mode == GameState::GameOver;
  if (!gameOver && bestScore <= 0) return;
  // Opaque, darkened with the picture as it fades.
  const std::uint32_t colour = 0xFF000000u | shown.level * 0x010101u;
  if (gameOver) {
    scoreLabel.draw(batch, Vector3{160.0f, kScoreY, 0.0f}, kScoreScale, 0.0f, colour);
    drawCount(batch, finalScore, 195.0f, kScoreY, kScoreScale, colour);
  }
  bestLabel.draw(batch, Vector3{400.0f, kScoreY, 0.0f}, kScoreScale, 0.0f, colour);
  drawCount(batch, bestScore, 428.0f, kScoreY, kScoreScale, colour);
}

}  // namespace brackleton
