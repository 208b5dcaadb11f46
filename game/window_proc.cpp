#include "game/window_proc.h"

#include "game/sound_levels.h"
#include "platform/window.h"

namespace brackleton {

namespace {

// Between full screen and a window, with the cursor hidden in full screen only; windowed
// follows what the window became, for the close path.
void toggleFullScreen(Shell& shell) {
  const bool fullScreen = setFullScreen(shell.windowed);
  shell.windowed = !fullScreen;
  showCursor(!fullScreen);
}

// A Space or Start key-down outside play: the title starts at once, the game-over screen only
// for a fresh press once it has been shown for a while, or a player still throwing when the last
// life went would never see it.
void startFromScreen(Game& game, Shell& shell, bool fresh) {
  if (game.gameState == GameState::GameOver) {
    if (!fresh || shell.stateTimer < kGameOverHoldMs) return;
    // The new game's figure keeps the rest of its hidden second: say something meanwhile.
    shell.getReady = true;
  }
  game.gameState = GameState::Playing;
}

bool keyDown(Game& game, Shell& shell, Key key, bool repeat) {
  switch (key) {
    case Key::Escape:
      if (game.gameState != GameState::Playing) {
        return windowProc(game, shell, Message{MessageKind::Close, Key::Other, false});
      }
      game.gameState = GameState::Title;
      break;
    case Key::Space: {
      const bool fresh = !shell.spaceHeld;
      shell.spaceHeld = true;
      if (game.gameState != GameState::Playing) {
        startFromScreen(game, shell, fresh);
        break;
      }
      // Held Space repeats about 25 times a second; every 16th key-down throws.
      game.spaceRepeatCount =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(game.spaceRepeatCount) + 1u);
      if (game.spaceRepeatCount % 16 == 1) game.player.throwItem(game);
      break;
    }
    case Key::Left:
      game.horizontalKey = -1;
      break;
    case Key::Right:
      game.horizontalKey = 1;
      break;
    case Key::Up:
      game.verticalKey = 1;
      break;
    case Key::Down:
      game.verticalKey = -1;
      break;
    case Key::Start: {  // a pad's Start: starts a game as Space does, and does nothing in play
      const bool fresh = !shell.startHeld;
      shell.startHeld = true;
      if (game.gameState != GameState::Playing) startFromScreen(game, shell, fresh);
      break;
    }
    case Key::FullScreen:
      if (!repeat) toggleFullScreen(shell);
      break;
    case Key::MusicDown:
    case Key::MusicUp:
    case Key::EffectsDown:
    case Key::EffectsUp:
    case Key::VolumeDown:
    case Key::VolumeUp:
    case Key::Mute:
      soundKey(game, shell, key, repeat);
      break;
    case Key::Other:
      break;
  }
  return true;
}

void keyUp(Game& game, Shell& shell, Key key) {
  switch (key) {
    case Key::Space:
      game.spaceRepeatCount = 0;
      shell.spaceHeld = false;
      break;
    case Key::Start:
      shell.startHeld = false;
      break;
    case Key::Left:
    case Key::Right:
      game.horizontalKey = 0;
      break;
    case Key::Up:
    case Key::Down:
      game.verticalKey = 0;
      break;
    default:  // the other keys act on their way down only
      break;
  }
}

}  // namespace

bool windowProc(Game& game, Shell& shell, const Message& message) {
  switch (message.kind) {
    case MessageKind::Activate:
      shell.windowActive = message.active;
      return true;
    case MessageKind::Close:
      if (!shell.windowed) showCursor(true);
      return false;
    case MessageKind::KeyDown:
      return keyDown(game, shell, message.key, message.repeat);
    case MessageKind::KeyUp:
      keyUp(game, shell, message.key);
      return true;
  }
  return true;
}

}  // namespace brackleton
