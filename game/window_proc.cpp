#include "game/window_proc.h"

#include "game/game_state.h"
#include "platform/window.h"

namespace brackleton {

std::int32_t throwDecisions = 0;

void startThrow() {
  ++throwDecisions;
}

namespace {

bool keyDown(Key key) {
  switch (key) {
    case Key::Escape:
      if (gameState != GameState::Playing) {
        return windowProc(Message{MessageKind::Close, Key::Other, false});
      }
      gameState = GameState::Title;
      break;
    case Key::Space:
      if (gameState != GameState::Playing) {
        gameState = GameState::Playing;
        break;
      }
      // Held Space repeats about 25 times a second; every 16th key-down throws.
      spaceRepeatCount =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(spaceRepeatCount) + 1u);
      if (spaceRepeatCount % 16 == 1) startThrow();
      break;
    case Key::Left:
      horizontalKey = -1;
      break;
    case Key::Right:
      horizontalKey = 1;
      break;
    case Key::Up:
      verticalKey = 1;
      break;
    case Key::Down:
      verticalKey = -1;
      break;
    case Key::Other:
      break;
  }
  return true;
}

void keyUp(Key key) {
  switch (key) {
    case Key::Space:
      spaceRepeatCount = 0;
      break;
    case Key::Left:
    case Key::Right:
      horizontalKey = 0;
      break;
    case Key::Up:
    case Key::Down:
      verticalKey = 0;
      break;
    case Key::Escape:
    case Key::Other:
      break;
  }
}

}  // namespace

bool windowProc(const Message& message) {
  switch (message.kind) {
    case MessageKind::Activate:
      windowActive = message.active;
      return true;
    case MessageKind::Close:
      if (!windowed) showCursor(true);
      return false;
    case MessageKind::KeyDown:
      return keyDown(message.key);
    case MessageKind::KeyUp:
      keyUp(message.key);
      return true;
  }
  return true;
}

}  // namespace brackleton
