#include "game/frame_loop.h"

#include "embedded_assets.h"
#include "game/game_state.h"
#include "game/window_proc.h"
#include "graphics/screens.h"
#include "graphics/sprite.h"
#include "modplayer/player_interface.h"
#include "platform/audio.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "sound/sound_bank.h"

namespace brackleton {

namespace {

SpriteBatch batch;
std::uint32_t previousTime = 0;

// Shown once while the other pictures load, exactly where the title overlay will continue it.
void drawTitleFrame() {
  beginFrame();
  batch.clear();
  batch.begin(false);
  Sprite& title = screenPictures[0];
  title.position = Vector3{320.0f, 240.0f, 0.0f};
  title.scale = Vector3{2.0f, 2.0f, 0.0f};
  title.colour = 0xFFFFFFFFu;
  title.rotation = 0.0f;
  title.draw(batch);
  batch.end();
  endFrame();
}

}  // namespace

SpriteBatch& frameBatch() {
  return batch;
}

bool startGame(FullScreenAnswer answer, bool headless) {
  if (!openWindow("Brackleton", asset_pictures_icon_png, headless)) return false;
  const bool fullScreen =
      answer == FullScreenAnswer::Yes ||
      (answer == FullScreenAnswer::Ask && askYesNo("Brackleton", "Fullscreen fun?"));
  if (fullScreen) {
    windowed = false;
    showCursor(false);
    setFullScreen(true);
  }
  if (!createRenderer()) {
    closeWindow();
    return false;
  }
  loadScreenPictures();
  drawTitleFrame();
  loadOtherPictures();
  // Nobody hears a headless run: no need to look for a sound card.
  if (headless) preferSilentAudio();
  soundBank.create();
  // The actors are placed here; frameTime is still 0.
  // Without an audio output the game plays on in silence.
  StartMusic(asset_music_night_ride_mxm.data, asset_music_night_ride_mxm.size);
  return true;
}

void startFrameClock(std::uint32_t now) {
  previousTime = now;
}

void advanceFrameClock(std::uint32_t now) {
  // Unsigned, so that the difference is right across the clock's wrap.
  const std::uint32_t delta = now - previousTime;
  frameTime = now;
  stateTimer = gameState != GameState::Playing
                   ? static_cast<std::int32_t>(static_cast<std::uint32_t>(stateTimer) + delta)
                   : 0;
  frameDelta =
      gameState == GameState::Playing && windowActive ? static_cast<std::int32_t>(delta) : 0;
  previousTime = now;
}

bool runFrame(std::uint32_t now) {
  advanceFrameClock(now);
  Message message;
  if (takeMessage(&message) && !windowProc(message)) return false;

  beginFrame();
  batch.clear();
  batch.begin(true);
  if (gameState == GameState::Playing) {
    drawBackground(batch);
    // The actors are updated and drawn here: enemies, the player, thrown items.
    // The HUD is drawn here, after the actors.
  }
  batch.end();
  batch.begin(false);
  drawScreenOverlay(batch);
  batch.end();
  endFrame();
  return true;
}

void leaveGame() {
  closeWindow();
}

int gameMain() {
  if (!startGame(FullScreenAnswer::Ask, false)) return 1;
  startFrameClock(clockMilliseconds());
  while (runFrame(clockMilliseconds())) {
  }
  leaveGame();
  return 0;
}

}  // namespace brackleton
