/*
 * Draws the two centred captions around the start of a game: the pulsing prompt and the steady
 * get-ready line. The prompt's alpha is its own pulse multiplied by the brightness of the picture
 * behind it, both computed from the same state timer, so nothing is stored between frames.
 */
#include "graphics/start_prompt.h"

#include "graphics/screens.h"
#include "graphics/sprite.h"

namespace brackleton {
namespace {

constexpr float kPromptScale = 0.72f;
// One slow breath: from full to a third and back, 1,600 ms of the state timer.
constexpr std::int32_t kPulseMs = 1600;
constexpr std::int32_t kLowestAlpha = 85;

std::uint32_t pulseAlpha(std::int32_t stateTimer) {
  const std::int32_t half = kPulseMs / 2;
  // The unsigned remainder keeps phase in 0..1599 even when the timer reads negative.
  const std::int32_t phase = static_cast<std::int32_t>(static_cast<std::uint32_t>(stateTimer) %
                                                       static_cast<std::uint32_t>(kPulseMs));
  const std::int32_t away = phase < half ? phase : kPulseMs - phase;  // 0 at full, half at lowest
  // At phase 400 this is 255 - 170 * 400 / 800 = 170; at 800 it reaches 85 and climbs again.
  return static_cast<std::uint32_t>(255 - (255 - kLowestAlpha) * away / half);
}

const Sprite& promptPicture(StartKey key) {
  switch (key) {
    case StartKey::SpaceOrA:
      return pressSpaceOrALabel;
    case StartKey::Tap:
      return tapThrowLabel;
    case StartKey::Space:
      break;
  }
  return pressSpaceLabel;
}

}  // namespace

void drawStartPrompt(SpriteBatch& batch, GameState mode, std::int32_t stateTimer, StartKey key) {
  if (mode == GameState::Playing) return;
  // A negative timer has run past its signed range, so it counts as long after the hold.
  if (mode == GameState::GameOver && stateTimer >= 0 && stateTimer < kGameOverHoldMs) return;
  // Multiplying before dividing keeps the precision: pulse 170 at level 128 gives 85.
  const std::uint32_t alpha = pulseAlpha(stateTimer) * screenShown(mode, stateTimer).level / 255;
  promptPicture(key).draw(batch, Vector3{320.0f, freeLineY(mode, stateTimer), 0.0f}, kPromptScale,
                          0.0f, alpha << 24 | 0xFFFFFFu);
}

void drawGetReady(SpriteBatch& batch) {
  getReadyLabel.draw(batch, Vector3{320.0f, 240.0f, 0.0f}, 1.0f, 0.0f, 0xFFFFFFFFu);
}

}  // namespace brackleton
