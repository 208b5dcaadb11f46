#include "game/frame_loop.h"

#include <algorithm>

#include "embedded_assets.h"
#include "game/settings.h"
#include "game/sound_levels.h"
#include "game/window_proc.h"
#include "gameplay/actors.h"
#include "graphics/actors.h"
#include "graphics/hud.h"
#include "graphics/screens.h"
#include "graphics/sound_levels.h"
#include "graphics/sprite.h"
#include "graphics/start_prompt.h"
#include "music/player_interface.h"
#include "platform/audio.h"
#include "platform/frame_driver.h"
#include "platform/input_kinds.h"
#include "platform/messages.h"
#include "platform/renderer.h"
#include "platform/window.h"
#include "sound/sound_bank.h"

namespace brackleton {

namespace {

SpriteBatch batch;
Appearances actorsShown;

// Plays the sounds the gameplay started, in order, on the game's bank, and forgets them.
void playStartedSounds(Game& game) {
  const int stored = std::min(game.soundsStartedCount, kMostSoundsStarted);
  for (int i = 0; i < stored; ++i) soundBank.play(game.soundsStarted[i]);
  game.soundsStartedCount = 0;
}

StartKey startKey() {
  if (touchControlsShown()) return StartKey::Tap;
  return gamepadConnected() ? StartKey::SpaceOrA : StartKey::Space;
}

// Shown once while the other pictures load, exactly where the title overlay will continue it.
void drawTitleFrame() {
  beginFrame();
  batch.clear();
  batch.begin(false);
  screenPictures[0].draw(batch, Vector3{320.0f, 240.0f, 0.0f}, 2.0f, 0.0f, 0xFFFFFFFFu);
  batch.end();
  endFrame();
}

}  // namespace

SpriteBatch& frameBatch() {
  return batch;
}

bool startGame(Game& game, FullScreenAnswer answer, bool headless) {
  if (!openWindow("Brackleton", asset_pictures_icon_png, headless)) return false;
  // The renderer first, so that the window behind the question is black, not whatever lay
  // beneath it; it lives through the change to full screen, as with F11.
  if (!createRenderer()) {
    closeWindow();
    return false;
  }
  beginFrame();
  endFrame();
  const bool fullScreen =
      answer == FullScreenAnswer::Yes ||
      (answer == FullScreenAnswer::Ask && askYesNo("Brackleton", "Fullscreen fun?"));
  if (fullScreen) {
    game.windowed = false;
    showCursor(false);
    setFullScreen(true);
  }
  loadScreenPictures();
  drawTitleFrame();
  loadOtherPictures();
  // Nobody hears a headless run: no need to look for a sound card.
  if (headless) preferSilentAudio();
  soundBank.create();
  // frameTime is still 0 here.
  setUpActors(game);
  // Without an audio output the game plays on in silence.
  StartMusic(asset_music_night_ride_mxm.data, asset_music_night_ride_mxm.size);
  return true;
}

void startFrameClock(Game& game, std::uint32_t now) {
  game.previousTime = now;
}

void advanceFrameClock(Game& game, std::uint32_t now) {
  // Unsigned, so that the difference is right across the clock's wrap.
  const std::uint32_t delta = now - game.previousTime;
  const bool playing = game.gameState == GameState::Playing;
  game.frameTime = now;
  game.stateTimer =
      playing ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(game.stateTimer) + delta);
  game.frameDelta = playing && game.windowActive ? static_cast<std::int32_t>(delta) : 0;
  game.previousTime = now;
}

bool runFrame(Game& game, std::uint32_t now) {
  advanceFrameClock(game, now);
  Message message;
  const bool taken = takeMessage(&message, now);
  const bool goesOn = !taken || windowProc(game, message);
  playStartedSounds(game);
  if (!goesOn) {
    // Quit mid-game, or after leaving play with Escape: that game counts toward the best too.
    game.bestScore = std::max(game.bestScore, game.score);
    return false;
  }

  beginFrame();
  batch.clear();
  batch.begin(true);
  game.playerFrameDrawn = -1;
  if (game.gameState == GameState::Playing) updateActors(game, actorsShown);
  playStartedSounds(game);
  // Decided after the update: the frame that loses the last life is the game-over screen's
  // first, not a playfield under a black game-over picture.
  if (game.gameState == GameState::Playing) {
    drawBackground(batch);
    drawActors(batch, actorsShown);
    drawHud(batch, game.killedCount, game.missedCount, game.score, game.lives,
            game.player.hitPoints);
    game.getReady = game.getReady && game.player.invulnerableMs > kNewLifeAwayMs;
    if (game.getReady) drawGetReady(batch);
  } else {
    drawScores(batch, game.gameState, game.stateTimer, game.finalScore, game.bestScore);
  }
  batch.end();
  batch.begin(false);
  drawScreenOverlay(batch, game.gameState, game.stateTimer);
  batch.end();
  if (game.soundShown) {
    const std::uint32_t shownFor = game.frameTime - game.soundShownAt;
    game.soundShown = shownFor < kSoundShownMs;
  }
  // For a moment after a sound key, its levels over everything, where the prompt stands
  // otherwise.
  const float freeLine = freeLineY(game.gameState, game.stateTimer);
  batch.begin(true);
  if (game.soundShown) {
    drawSoundLevels(batch, game.sound.music, game.sound.effects, game.sound.muted,
                    kSoundShownMs - (game.frameTime - game.soundShownAt), freeLine);
  } else {
    drawStartPrompt(batch, game.gameState, game.stateTimer, startKey());
  }
  batch.end();
  endFrame();
  return true;
}

void leaveGame() {
  closeWindow();
}

namespace {

// The game and what it has saved, as the platform's driver hands them back each frame.
struct Running {
  Game& game;
  SavedSettings saved;
};

// The frame as the platform's driver runs it: the same on the desktop and in a browser.
bool nextFrame(void* context) {
  Running& running = *static_cast<Running*>(context);
  // Back from minimised or a hidden page: the first frame advances one frame, not the time away.
  if (waitWhileHidden()) startFrameClock(running.game, clockMilliseconds());
  const bool goesOn = runFrame(running.game, clockMilliseconds());
  // The last frame too: it may have counted the game in progress toward the best.
  saveSettingsIfChanged(running.game, running.saved);
  return goesOn;
}

void afterLastFrame(void*) {
  leaveGame();
}

}  // namespace

int gameMain(FullScreenAnswer answer) {
  static Game game;
  // Static: in a browser the frames outlive this call.
  static Running running{game, SavedSettings{loadSettings()}};
  useSettings(game, running.saved.settings);
  if (!startGame(game, answer, false)) return 1;
  applySoundLevels(game.sound);
  startFrameClock(game, clockMilliseconds());
  runFrames(nextFrame, afterLastFrame, &running);
  return 0;
}

}  // namespace brackleton
