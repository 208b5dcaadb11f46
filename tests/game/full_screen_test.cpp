// Full screen on an offscreen window: the question's Yes, then F11 back and forth, with the
// cursor hidden exactly while the window fills the screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include "game/frame_loop.h"
#include "game/window_proc.h"
#include "platform/messages.h"

namespace brackleton {
namespace {

bool cursorShown() {
  return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

Message f11(bool repeat) {
  return {MessageKind::KeyDown, Key::FullScreen, false, repeat};
}

TEST(FullScreen, YesThenF11TogglesOncePerPressWithTheCursorHiddenInFullScreen) {
  static Game game;  // large
  Shell shell;
  ASSERT_TRUE(startGame(game, shell, FullScreenAnswer::Yes, true));
  EXPECT_FALSE(shell.windowed) << "Yes: full screen, so the first F11 goes back to a window";
  EXPECT_FALSE(cursorShown());
  const struct {
    const char* what;
    Message message;
    bool windowed;
  } steps[] = {
      {"F11: a window", f11(false), true},
      {"F11 held: nothing", f11(true), true},
      {"F11 again: full screen", f11(false), false},
      {"held in full screen: nothing", f11(true), false},
      {"released", {MessageKind::KeyUp, Key::FullScreen, false}, false},
      {"F11: a window again", f11(false), true},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(windowProc(game, shell, step.message)) << step.what;
    EXPECT_EQ(shell.windowed, step.windowed) << step.what;
    EXPECT_EQ(cursorShown(), step.windowed) << step.what;
  }
  leaveGame();
}

}  // namespace
}  // namespace brackleton
