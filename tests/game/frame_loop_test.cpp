/*
 * Checks what one frame does with a clock reading and a waiting message. Some tests feed readings
 * straight to advanceFrameClock to pin down its arithmetic; the others post messages, call
 * runFrame and then look at the game, the queue and the shared draw batch. The queue and the batch
 * live outside the game object, so the fixture empties the queue before and after each test.
 */
#include "game/frame_loop.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "game/window_proc.h"
#include "gameplay/actors.h"
#include "graphics/sprite.h"
#include "platform/messages.h"
#include "platform/tool_hooks.h"
#include "tests/graphics/stand_in_pictures.h"

namespace brackleton {
namespace {

// No window: frames run on the draw list alone, with stand-in textures.
class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    clearMessages();
    test::standInPictures();
    setUpActors(game);
    // From here the last reading is 0 and the state timer 1024, so a first Title frame at 40
    // leaves the timer at 1064.
    startFrameClock(game, 0);
  }
  void TearDown() override { clearMessages(); }

  Game game;
};

struct ClockStep {
  GameState state;
  bool active;
  std::uint32_t now;
  std::int32_t timer, delta;
};

TEST_F(FrameLoop, ClockAdvancesTheStateTimerOrTheGameByThePauseRule) {
  // The steps build on each other. The paused step at 100 still moves frameTime, so the step at
  // 5100 gives 5100 - 100 = 5000, not the 5034 since the last active frame.
  const ClockStep steps[] = {
      {GameState::Title, true, 0, 1024, 0},       // the first frame at the start-up reading
      {GameState::Title, true, 16, 1040, 0},      // title: only the timer runs
      {GameState::Title, false, 50, 1074, 0},     // inactive: the timer runs on
      {GameState::Playing, true, 66, 0, 16},      // playing: the game advances, timer 0
      {GameState::Playing, false, 100, 0, 0},     // inactive while playing: paused
      {GameState::Playing, true, 5100, 0, 5000},  // a long stall is not clamped
      {GameState::GameOver, true, 5117, 17, 0},   // game over continues from 0
      {GameState::GameOver, false, 5217, 117, 0},
  };
  for (const ClockStep& s : steps) {
    game.gameState = s.state;
    game.windowActive = s.active;
    advanceFrameClock(game, s.now);
    EXPECT_EQ(game.frameTime, s.now);
    EXPECT_EQ(game.stateTimer, s.timer) << s.now;
    EXPECT_EQ(game.frameDelta, s.delta) << s.now;
  }
}

TEST_F(FrameLoop, ClockWrapGivesTheTrueSmallDelta) {
  startFrameClock(game, 0xFFFFFFF0u);
  game.gameState = GameState::Playing;
  // The unsigned subtraction wraps: 0x10 - 0xFFFFFFF0 is 0x20, the 32 ms that really passed.
  advanceFrameClock(game, 0x10u);
  EXPECT_EQ(game.frameDelta, 0x20);
  EXPECT_EQ(game.frameTime, 0x10u);
  game.gameState = GameState::Title;
  game.stateTimer = 0;
  advanceFrameClock(game, 0xFFFFFFFFu);  // backwards by 17: read as 2^32 - 17
  advanceFrameClock(game, 0x5u);
  // The second delta is 5 - 0xFFFFFFFF = 6, and the timer holds the sum modulo 2^32: 0xFFFFFFF5,
  // or -11 when signed.
  EXPECT_EQ(game.stateTimer, static_cast<std::int32_t>(0xFFFFFFEFu + 6u));
}

TEST_F(FrameLoop, StateTimerPastItsRangeWrapsWithoutFault) {
  // The last reading is 0, so 0x20 is added and passes the signed maximum; a plain signed addition
  // would be undefined here.
  game.stateTimer = 0x7FFFFFF0;
  advanceFrameClock(game, 0x20);
  EXPECT_EQ(game.stateTimer, static_cast<std::int32_t>(0x80000010u));
}

TEST_F(FrameLoop, TakesOneMessagePerFrameInOrder) {
  postMessage({MessageKind::KeyDown, Key::Left, false});
  postMessage({MessageKind::KeyDown, Key::Space, false});
  postMessage({MessageKind::KeyDown, Key::Up, false});
  // Space waits behind Left, so play starts in the second frame, and Up has to wait for the third.
  ASSERT_TRUE(runFrame(game, 10));
  EXPECT_EQ(game.horizontalKey, -1);
  EXPECT_EQ(game.gameState, GameState::Title);
  EXPECT_EQ(queuedMessageCount(), 2);
  ASSERT_TRUE(runFrame(game, 20));
  EXPECT_EQ(game.gameState, GameState::Playing);
  EXPECT_EQ(game.verticalKey, 0);
  ASSERT_TRUE(runFrame(game, 30));
  EXPECT_EQ(game.verticalKey, 1);
  EXPECT_EQ(queuedMessageCount(), 0);
}

TEST_F(FrameLoop, MessageActsAfterTheClockOfItsFrame) {
  // Space starts play in this frame, but the clock was read in Title: no game time yet.
  postMessage({MessageKind::KeyDown, Key::Space, false});
  ASSERT_TRUE(runFrame(game, 40));
  EXPECT_EQ(game.gameState, GameState::Playing);
  EXPECT_EQ(game.frameDelta, 0);
  EXPECT_EQ(game.stateTimer, 1064);
  ASSERT_TRUE(runFrame(game, 56));
  EXPECT_EQ(game.frameDelta, 16);
  EXPECT_EQ(game.stateTimer, 0);
}

TEST_F(FrameLoop, PlayingDrawsBlendedBackgroundFirstAndNoOverlay) {
  game.gameState = GameState::Playing;
  ASSERT_TRUE(runFrame(game, 16));
  const SpriteBatch& batch = frameBatch();
  ASSERT_GT(batch.drawCount, 1);
  EXPECT_EQ(batch.draws[0].texture, test::kBackgroundTexture);
  for (int i = 0; i < batch.drawCount; ++i) {
    EXPECT_TRUE(batch.draws[i].blend) << i;
    const TextureId t = batch.draws[i].texture;
    EXPECT_FALSE(t >= test::kScreenTexture && t <= test::kScreenTexture + 2) << i;
  }
}

TEST_F(FrameLoop, TitleDrawsOnlyTheUnblendedOverlay) {
  ASSERT_TRUE(runFrame(game, 16));
  const SpriteBatch& batch = frameBatch();
  ASSERT_EQ(batch.drawCount, 1);
  EXPECT_EQ(batch.draws[0].texture, 100);
  EXPECT_FALSE(batch.draws[0].blend);
  // The timer reads 1024 + 16 = 1040 by now; one that had just started from 0 would give a dark
  // picture.
  EXPECT_EQ(batch.draws[0].colour, 0xFFFFFFFFu);  // full brightness from the start
}

TEST_F(FrameLoop, CloseEndsTheLoopBeforeDrawing) {
  game.gameState = GameState::Playing;
  // The batch may still hold draws from an earlier frame or test; emptied here, a count of 0 below
  // proves that this frame drew nothing.
  frameBatch().clear();
  postMessage({MessageKind::Close, Key::Other, false});
  postMessage({MessageKind::KeyDown, Key::Left, false});
  EXPECT_FALSE(runFrame(game, 16));
  EXPECT_EQ(frameBatch().drawCount, 0);
  EXPECT_EQ(queuedMessageCount(), 1);
  EXPECT_EQ(game.horizontalKey, 0);
}

TEST_F(FrameLoop, EscapeOnTheTitleEndsTheLoop) {
  postMessage({MessageKind::KeyDown, Key::Escape, false});
  EXPECT_FALSE(runFrame(game, 16));
}

}  // namespace
}  // namespace brackleton
