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

bool startGame(Game& game, Shell& shell, FullScreenAnswer answer, bool headless) {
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
    shell.windowed = false;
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

void startFrameClock(Shell& shell, std::uint32_t now) {
  shell.previousTime = now;
}

void advanceFrameClock(Game& game, Shell& shell, std::uint32_t now) {
  // Unsigned, so that the difference is right across the clock's wrap.
  const std::uint32_t delta = now - shell.previousTime;
  const bool playing = game.gameState == GameState::Playing;
  game.frameTime = now;
  shell.stateTimer =
      playing ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(shell.stateTimer) + delta);
  game.frameDelta = playing && shell.windowActive ? static_cast<std::int32_t>(delta) : 0;
  shell.previousTime = now;
}

bool runFrame(Game& game, Shell& shell, std::uint32_t now) {
  advanceFrameClock(game, shell, now);
  Message message;
  const bool taken = takeMessage(&message, now);
  const bool goesOn = !taken || windowProc(game, shell, message);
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
    shell.getReady = shell.getReady && game.player.invulnerableMs > kNewLifeAwayMs;
    if (shell.getReady) drawGetReady(batch);
  } else {
    drawScores(batch, game.gameState, shell.stateTimer, game.finalScore, game.bestScore);
  }
  batch.end();
  batch.begin(false);
  drawScreenOverlay(batch, game.gameState, shell.stateTimer);
  batch.end();
  if (shell.soundShown) {
    const std::uint32_t shownFor = game.frameTime - shell.soundShownAt;
    shell.soundShown = shownFor < kSoundShownMs;
  }
  // For a moment after a sound key, its levels over everything, where the prompt stands
  // otherwise.
  const float freeLine = freeLineY(game.gameState, shell.stateTimer);
  batch.begin(true);
  if (shell.soundShown) {
    drawSoundLevels(batch, shell.sound.music, shell.sound.effects, shell.sound.muted,
                    kSoundShownMs - (game.frameTime - shell.soundShownAt), freeLine);
  } else {
    drawStartPrompt(batch, game.gameState, shell.stateTimer, startKey());
  }
  batch.end();
  endFrame();
  return true;
}

void leaveGame() {
  closeWindow();
}

namespace {

// The game, its shell and what it has saved, as the platform's driver hands them back each frame.
struct Running {
  Game& game;
  Shell& shell;
  SavedSettings saved;
};

// The frame as the platform's driver runs it: the same on the desktop and in a browser.
bool nextFrame(void* context) {
  Running& running = *static_cast<Running*>(context);
  // Back from minimised or a hidden page: the first frame advances one frame, not the time away.
  if (waitWhileHidden()) startFrameClock(running.shell, clockMilliseconds());
  const bool goesOn = runFrame(running.game, running.shell, clockMilliseconds());
  // The last frame too: it may have counted the game in progress toward the best.
  saveSettingsIfChanged(running.game, running.shell, running.saved);
  return goesOn;
}

void afterLastFrame(void*) {
  leaveGame();
}

}  // namespace

int gameMain(FullScreenAnswer answer) {
  static Game game;
  static Shell shell;
  // Static: in a browser the frames outlive this call.
  static Running running{game, shell, SavedSettings{loadSettings()}};
  useSettings(game, shell, running.saved.settings);
  if (!startGame(game, shell, answer, false)) return 1;
  applySoundLevels(shell.sound);
  startFrameClock(shell, clockMilliseconds());
  runFrames(nextFrame, afterLastFrame, &running);
  return 0;
}

}  // namespace brackleton
