#include "game/frame_loop.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "game/sound_levels.h"
#include "game/window_proc.h"
#include "gameplay/actors.h"
#include "graphics/sprite.h"
#include "platform/messages.h"
#include "platform/tool_hooks.h"
#include "tests/support/stand_in_pictures.h"

namespace brackleton {
namespace {

// No window: frames run on the draw list alone, with stand-in textures.
class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    clearMessages();
    test::standInPictures();
    setUpActors(game);
    startFrameClock(shell, 0);
  }
  void TearDown() override { clearMessages(); }

  Game game;
  Shell shell;
};

struct ClockStep {
  GameState state;
  bool active;
  std::uint32_t now;
  std::int32_t timer, delta;
};

TEST_F(FrameLoop, ClockAdvancesTheStateTimerOrTheGameByThePauseRule) {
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
    shell.windowActive = s.active;
    advanceFrameClock(game, shell, s.now);
    EXPECT_EQ(game.frameTime, s.now);
    EXPECT_EQ(shell.stateTimer, s.timer) << s.now;
    EXPECT_EQ(game.frameDelta, s.delta) << s.now;
  }
}

TEST_F(FrameLoop, ClockWrapGivesTheTrueSmallDelta) {
  startFrameClock(shell, 0xFFFFFFF0u);
  game.gameState = GameState::Playing;
  advanceFrameClock(game, shell, 0x10u);
  EXPECT_EQ(game.frameDelta, 0x20);
  EXPECT_EQ(game.frameTime, 0x10u);
  game.gameState = GameState::Title;
  shell.stateTimer = 0;
  advanceFrameClock(game, shell, 0xFFFFFFFFu);  // backwards by 17: read as 2^32 - 17
  advanceFrameClock(game, shell, 0x5u);
  EXPECT_EQ(shell.stateTimer, static_cast<std::int32_t>(0xFFFFFFEFu + 6u));
}

TEST_F(FrameLoop, StateTimerPastItsRangeWrapsWithoutFault) {
  shell.stateTimer = 0x7FFFFFF0;
  advanceFrameClock(game, shell, 0x20);
  EXPECT_EQ(shell.stateTimer, static_cast<std::int32_t>(0x80000010u));
}

TEST_F(FrameLoop, TakesOneMessagePerFrameInOrder) {
  postMessage({MessageKind::KeyDown, Key::Left, false});
  postMessage({MessageKind::KeyDown, Key::Space, false});
  postMessage({MessageKind::KeyDown, Key::Up, false});
  ASSERT_TRUE(runFrame(game, shell, 10));
  EXPECT_EQ(game.horizontalKey, -1);
  EXPECT_EQ(game.gameState, GameState::Title);
  EXPECT_EQ(queuedMessageCount(), 2);
  ASSERT_TRUE(runFrame(game, shell, 20));
  EXPECT_EQ(game.gameState, GameState::Playing);
  EXPECT_EQ(game.verticalKey, 0);
  ASSERT_TRUE(runFrame(game, shell, 30));
  EXPECT_EQ(game.verticalKey, 1);
  EXPECT_EQ(queuedMessageCount(), 0);
}

TEST_F(FrameLoop, MessageActsAfterTheClockOfItsFrame) {
  // Space starts play in this frame, but the clock was read in Title: no game time yet.
  postMessage({MessageKind::KeyDown, Key::Space, false});
  ASSERT_TRUE(runFrame(game, shell, 40));
  EXPECT_EQ(game.gameState, GameState::Playing);
  EXPECT_EQ(game.frameDelta, 0);
  EXPECT_EQ(shell.stateTimer, 1064);
  ASSERT_TRUE(runFrame(game, shell, 56));
  EXPECT_EQ(game.frameDelta, 16);
  EXPECT_EQ(shell.stateTimer, 0);
}

TEST_F(FrameLoop, PlayingDrawsBlendedBackgroundFirstAndNoOverlay) {
  game.gameState = GameState::Playing;
  ASSERT_TRUE(runFrame(game, shell, 16));
  const SpriteBatch& batch = frameBatch();
  ASSERT_GT(batch.drawCount, 1);
  EXPECT_EQ(batch.draws[0].texture, test::kBackgroundTexture);
  for (int i = 0; i < batch.drawCount; ++i) {
    EXPECT_TRUE(batch.draws[i].blend) << i;
    const TextureId t = batch.draws[i].texture;
    EXPECT_FALSE(t >= test::kScreenTexture && t <= test::kScreenTexture + 2) << i;
  }
}

TEST_F(FrameLoop, TitleDrawsTheUnblendedOverlayThenHowToStart) {
  ASSERT_TRUE(runFrame(game, shell, 16));
  const SpriteBatch& batch = frameBatch();
  ASSERT_EQ(batch.drawCount, 2);
  EXPECT_EQ(batch.draws[0].texture, 100);
  EXPECT_FALSE(batch.draws[0].blend);
  EXPECT_EQ(batch.draws[0].colour, 0xFFFFFFFFu);  // full brightness from the start
  EXPECT_EQ(batch.draws[1].texture, test::kPressSpaceTexture);
  EXPECT_TRUE(batch.draws[1].blend);
  EXPECT_FLOAT_EQ(batch.draws[1].transform.m42, 460.0f);
}

// The game-over band: the final score by its label, the best by its own.
TEST_F(FrameLoop, GameOverShowsTheFinalScoreAndTheBestEachByItsLabel) {
  game.gameState = GameState::GameOver;
  shell.stateTimer = 4000;
  game.finalScore = 3;
  game.bestScore = 7;
  ASSERT_TRUE(runFrame(game, shell, 16));
  const SpriteBatch& batch = frameBatch();
  int shown = 0;
  for (int i = 0; i + 1 < batch.drawCount; ++i) {
    const TextureId label = batch.draws[i].texture;
    if (label != test::kScoreTexture && label != test::kBestTexture) continue;
    EXPECT_EQ(batch.draws[i + 1].texture,
              test::kDigitTexture + (label == test::kScoreTexture ? 3 : 7))
        << (label == test::kScoreTexture ? "final" : "best");
    ++shown;
  }
  EXPECT_EQ(shown, 2);
}

// The prompt stands on each screen where none of its text is, and the sound levels take its
// place for their moment: under the title and game-over pictures, above the credits' last lines.
TEST_F(FrameLoop, PromptAndSoundLevelsShareEachScreensFreeLine) {
  const struct {
    GameState state;
    std::int32_t timer;
    TextureId picture;
    float line;
  } screens[] = {
      {GameState::Title, 4000, test::kScreenTexture, 460.0f},
      {GameState::Title, 12000, test::kScreenTexture + 1, 378.0f},
      {GameState::GameOver, 4000, test::kScreenTexture + 2, 460.0f},
      {GameState::GameOver, 12000, test::kScreenTexture + 1, 378.0f},
  };
  for (const auto& screen : screens) {
    game.gameState = screen.state;
    shell.stateTimer = screen.timer;
    shell.soundShown = false;
    ASSERT_TRUE(runFrame(game, shell, shell.previousTime));
    const SpriteBatch& batch = frameBatch();
    ASSERT_GE(batch.drawCount, 1);
    const DrawCommand& prompt = batch.draws[batch.drawCount - 1];
    EXPECT_EQ(batch.draws[batch.drawCount - 2].texture, screen.picture) << screen.timer;
    EXPECT_EQ(prompt.texture, test::kPressSpaceTexture) << screen.timer;
    EXPECT_FLOAT_EQ(prompt.transform.m42, screen.line) << screen.timer;

    postMessage({MessageKind::KeyDown, Key::Mute, false});
    ASSERT_TRUE(runFrame(game, shell, shell.previousTime));
    const DrawCommand& levels = frameBatch().draws[frameBatch().drawCount - 1];
    EXPECT_EQ(levels.texture, test::kMutedTexture) << screen.timer;
    EXPECT_FLOAT_EQ(levels.transform.m42, screen.line) << screen.timer;
    for (int i = 0; i < frameBatch().drawCount; ++i) {
      EXPECT_NE(frameBatch().draws[i].texture, test::kPressSpaceTexture) << screen.timer;
    }
    postMessage({MessageKind::KeyDown, Key::Mute, false});
    ASSERT_TRUE(runFrame(game, shell, shell.previousTime));
  }
  applySoundLevels(SoundLevels{});
}

TEST_F(FrameLoop, GameOverPromptWaitsUntilAPressWouldStart) {
  game.gameState = GameState::GameOver;
  shell.stateTimer = 0;
  for (std::uint32_t now = 16; now < 1100; now += 16) {
    ASSERT_TRUE(runFrame(game, shell, now));
    bool prompt = false;
    for (int i = 0; i < frameBatch().drawCount; ++i) {
      prompt = prompt || frameBatch().draws[i].texture == test::kPressSpaceTexture;
    }
    EXPECT_EQ(prompt, shell.stateTimer >= kGameOverHoldMs) << shell.stateTimer;
  }
}

// A game started from game over: "Get ready" over the empty field until the figure shows.
TEST_F(FrameLoop, GetReadyStandsWhileTheNewGamesFigureIsHidden) {
  game.gameState = GameState::GameOver;
  shell.stateTimer = 2000;
  game.player.invulnerableMs = 4000;
  game.player.hitPoints = 10;
  postMessage({MessageKind::KeyDown, Key::Space, false});
  std::uint32_t now = 16;
  ASSERT_TRUE(runFrame(game, shell, now));
  ASSERT_EQ(game.gameState, GameState::Playing);
  int framesWithGetReady = 0;
  bool figureSeenWithGetReady = false;
  for (int frame = 0; frame < 150; ++frame) {
    now += 16;
    ASSERT_TRUE(runFrame(game, shell, now));
    bool getReady = false;
    for (int i = 0; i < frameBatch().drawCount; ++i) {
      getReady = getReady || frameBatch().draws[i].texture == test::kGetReadyTexture;
    }
    framesWithGetReady += getReady ? 1 : 0;
    figureSeenWithGetReady = figureSeenWithGetReady || (getReady && game.playerFrameDrawn >= 0);
    EXPECT_EQ(getReady, game.player.invulnerableMs > 3000) << frame;
  }
  EXPECT_EQ(framesWithGetReady, 1000 / 16);
  EXPECT_FALSE(figureSeenWithGetReady);
  // The figure of the first game, or of a later life, needs no such word.
  game.player.invulnerableMs = 4000;
  ASSERT_TRUE(runFrame(game, shell, now + 16));
  for (int i = 0; i < frameBatch().drawCount; ++i) {
    EXPECT_NE(frameBatch().draws[i].texture, test::kGetReadyTexture);
  }
}

TEST_F(FrameLoop, SoundLevelsShowOverEverythingForAMomentAndFadeOut) {
  shell.sound = SoundLevels{7, 10, false};
  postMessage({MessageKind::KeyDown, Key::EffectsDown, false});
  struct Step {
    std::uint32_t now;
    std::uint32_t alpha;  // 0: not shown
  };
  // The key is taken in the frame at 100; its levels show for 1,500 ms from then.
  const Step steps[] = {{100, 255}, {1344, 255}, {1345, 255}, {1400, 200},
                        {1599, 1},  {1600, 0},   {1700, 0}};
  for (const Step& step : steps) {
    ASSERT_TRUE(runFrame(game, shell, step.now));
    const SpriteBatch& batch = frameBatch();
    // The title overlay, then the levels in a blended batch of their own, where the prompt
    // stands once they are gone.
    const int levels = batch.drawCount - 1;
    if (step.alpha == 0) {
      ASSERT_EQ(levels, 1) << step.now;
      EXPECT_EQ(batch.draws[1].texture, test::kPressSpaceTexture) << step.now;
      continue;
    }
    // "Music:" 7, "Effects:" 9.
    ASSERT_EQ(levels, 4) << step.now;
    const TextureId expected[] = {test::kMusicTexture, test::kDigitTexture + 7,
                                  test::kEffectsTexture, test::kDigitTexture + 9};
    for (int i = 0; i < 4; ++i) {
      const DrawCommand& d = batch.draws[1 + i];
      EXPECT_EQ(d.texture, expected[i]) << step.now;
      EXPECT_TRUE(d.blend);
      EXPECT_EQ(d.colour, step.alpha << 24 | 0xFFFFFFu) << step.now;
      EXPECT_FLOAT_EQ(d.transform.m42, 460.0f);
    }
  }
  // Muted, the one word.
  postMessage({MessageKind::KeyDown, Key::Mute, false});
  ASSERT_TRUE(runFrame(game, shell, 2000));
  ASSERT_EQ(frameBatch().drawCount, 2);
  EXPECT_EQ(frameBatch().draws[1].texture, test::kMutedTexture);
  applySoundLevels(SoundLevels{});
}

TEST_F(FrameLoop, CloseEndsTheLoopBeforeDrawing) {
  game.gameState = GameState::Playing;
  frameBatch().clear();
  postMessage({MessageKind::Close, Key::Other, false});
  postMessage({MessageKind::KeyDown, Key::Left, false});
  EXPECT_FALSE(runFrame(game, shell, 16));
  EXPECT_EQ(frameBatch().drawCount, 0);
  EXPECT_EQ(queuedMessageCount(), 1);
  EXPECT_EQ(game.horizontalKey, 0);
}

// A flood of keys fills the queue; a close from the window then ends the very next frame, not
// the frame after the 256 keys.
TEST_F(FrameLoop, ACloseBehindAFullQueueEndsTheNextFrame) {
  game.gameState = GameState::Playing;
  for (int i = 0; i < kMessageQueueCapacity; ++i)
    queueWindowMessage({MessageKind::KeyDown, i % 2 ? Key::Left : Key::Space, false, i > 1});
  ASSERT_GE(queuedMessageCount(), kMessageQueueCapacity);
  queueWindowMessage({MessageKind::Close, Key::Other, false});
  EXPECT_FALSE(runFrame(game, shell, 16));
}

TEST_F(FrameLoop, EscapeOnTheTitleEndsTheLoop) {
  postMessage({MessageKind::KeyDown, Key::Escape, false});
  EXPECT_FALSE(runFrame(game, shell, 16));
}

// The end of the program counts the game in progress; a lost game was counted when it was lost
// (its score is 0 by then), and a lower score never lowers the best.
TEST_F(FrameLoop, TheGameInProgressCountsTowardTheBestWhenTheProgramEnds) {
  const struct {
    const char* name;
    GameState state;
    Message last;  // the message that ends the program
    std::int32_t score, best, bestAfter;
  } cases[] = {
      {"closed mid-game", GameState::Playing, {MessageKind::Close, Key::Other, false}, 42, 30, 42},
      {"Escape, then closed",
       GameState::Title,
       {MessageKind::Close, Key::Other, false},
       42,
       30,
       42},
      {"Escape twice", GameState::Title, {MessageKind::KeyDown, Key::Escape, false}, 42, 30, 42},
      {"a lower score", GameState::Playing, {MessageKind::Close, Key::Other, false}, 12, 30, 30},
      {"after a game over",
       GameState::GameOver,
       {MessageKind::KeyDown, Key::Escape, false},
       0,
       30,
       30},
  };
  for (const auto& c : cases) {
    game.gameState = c.state;
    game.score = c.score;
    game.bestScore = c.best;
    postMessage(c.last);
    EXPECT_FALSE(runFrame(game, shell, shell.previousTime + 16)) << c.name;
    EXPECT_EQ(game.bestScore, c.bestAfter) << c.name;
    clearMessages();
  }
  // A frame that goes on counts nothing yet.
  game.gameState = GameState::Playing;
  game.score = 99;
  game.bestScore = 30;
  ASSERT_TRUE(runFrame(game, shell, shell.previousTime + 16));
  EXPECT_EQ(game.bestScore, 30);
}

}  // namespace
}  // namespace brackleton
