// The real frame loop, headless, under a scripted clock and key messages: a game from the title
// through kills and game over to the next game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/frame_loop.h"
#include "gameplay/actors.h"
#include "platform/messages.h"
#include "platform/tool_hooks.h"
#include "sound/sound_bank.h"
#include "tests/support/stand_in_pictures.h"

namespace brackleton {
namespace {

using test::kDigitTexture;
using test::kEnemyTexture;

class PlayThrough : public ::testing::Test {
 protected:
  void SetUp() override {
    clearMessages();
    test::standInPictures();
    setUpActors(game);
    startFrameClock(shell, 0);
  }
  void TearDown() override { clearMessages(); }

  // Runs the next frame, 16 ms after the last, with message (if any) waiting; the sounds of the
  // frame are left in played.
  bool frame() {
    soundBank.clearPlayed();
    now += 16;
    const bool running = runFrame(game, shell, now);
    played.assign(soundBank.playedSlots, soundBank.playedSlots + soundBank.playedCount);
    return running;
  }
  bool frameWith(MessageKind kind, Key key) {
    postMessage(Message{kind, key, false});
    return frame();
  }

  // The draws of the last frame with textures first..last.
  std::vector<const DrawCommand*> draws(int first, int last) const {
    std::vector<const DrawCommand*> found;
    const SpriteBatch& batch = frameBatch();
    for (int i = 0; i < batch.drawCount; ++i) {
      if (batch.draws[i].texture >= first && batch.draws[i].texture <= last) {
        found.push_back(&batch.draws[i]);
      }
    }
    return found;
  }

  // The digit drawn centred at (x, y) in the last frame; -1 when none.
  int digitAt(float x, float y) const {
    for (const DrawCommand* d : draws(kDigitTexture, kDigitTexture + 9)) {
      const float cx = d->transform.m41;
      const float cy = d->transform.m42;
      if (cx > x - 0.01f && cx < x + 0.01f && cy == y) return d->texture - kDigitTexture;
    }
    return -1;
  }

  // Starts play from the title or game over.
  void startPlay() {
    ASSERT_TRUE(frameWith(MessageKind::KeyDown, Key::Space));
    ASSERT_EQ(game.gameState, GameState::Playing);
  }

  // Holds a key for about ms of play, one key-down and its key-up.
  void hold(Key key, int ms) {
    ASSERT_TRUE(frameWith(MessageKind::KeyDown, key));
    for (int t = 16; t < ms; t += 16) ASSERT_TRUE(frame());
    ASSERT_TRUE(frameWith(MessageKind::KeyUp, key));
  }

  Game game;
  Shell shell;
  std::uint32_t now = 0;
  std::vector<int> played;
};

TEST_F(PlayThrough, ThrowsHitAndKillAndTheHudFollowsInTheSameFrame) {
  ASSERT_TRUE(frame());
  startPlay();
  // The first game: exactly the two enemies of level 0 are drawn.
  ASSERT_TRUE(frame());
  EXPECT_EQ(draws(kEnemyTexture, kEnemyTexture + 3).size(), 2u);
  // Down to the boot's height (305), then throw every 160 ms until something dies.
  hold(Key::Down, 150);
  ASSERT_NEAR(game.player.position.y, 305.0f, 10.0f);
  std::int32_t throws = 0;
  for (int n = 0; n < 1000 && game.killedCount == 0; ++n) {
    const std::int32_t killedBefore = game.killedCount;
    const std::int32_t scoreBefore = game.score;
    if (n % 10 == 0) {
      ASSERT_TRUE(frameWith(MessageKind::KeyDown, Key::Space));
      ++throws;
      ASSERT_EQ(game.throwCount, throws);
      ASSERT_FALSE(played.empty());
      EXPECT_EQ(played[0], kThrowSoundSlot) << "the throw sounds before the frame's pass";
    } else if (n % 10 == 1) {
      ASSERT_TRUE(frameWith(MessageKind::KeyUp, Key::Space));
    } else {
      ASSERT_TRUE(frame());
    }
    if (game.score == scoreBefore) continue;
    // A hit: the impact slot ends the frame's sounds; a kill's slot comes just before it.
    ASSERT_GE(played.size(), 1u);
    const int impact = played.back();
    EXPECT_GE(impact, 0);
    EXPECT_LE(impact, 9);
    if (game.killedCount > killedBefore) {
      ASSERT_GE(played.size(), 2u);
      EXPECT_EQ(played[played.size() - 2], kEnemyDestroyedSoundSlot);
      // The HUD of the same frame shows the new count and score.
      EXPECT_EQ(digitAt(147.0f, 420.0f), game.killedCount % 10);
      EXPECT_EQ(digitAt(414.0f + 43.2f * static_cast<float>(game.score >= 10 ? 2 : 1), 50.0f),
                game.score % 10);
    }
  }
  ASSERT_EQ(game.killedCount, 1) << "no kill after " << throws << " throws";
  EXPECT_GE(game.score, 3);
  EXPECT_GE(game.difficulty, 102);
}

TEST_F(PlayThrough, EscapeAndSpaceResumeTheSameGame) {
  ASSERT_TRUE(frame());
  startPlay();
  hold(Key::Right, 300);
  ASSERT_TRUE(frameWith(MessageKind::KeyDown, Key::Space));
  ASSERT_TRUE(frameWith(MessageKind::KeyUp, Key::Space));
  for (int n = 0; n < 20; ++n) ASSERT_TRUE(frame());
  ASSERT_TRUE(frameWith(MessageKind::KeyDown, Key::Escape));
  ASSERT_EQ(game.gameState, GameState::Title);
  const Game before = game;
  for (int n = 0; n < 200; ++n) ASSERT_TRUE(frame());  // three seconds on the title
  startPlay();  // its clock was read in Title: the pass runs with Δ 0
  EXPECT_EQ(game.frameDelta, 0);
  EXPECT_EQ(game.throwCount, before.throwCount);
  EXPECT_EQ(game.lives, before.lives);
  EXPECT_EQ(game.difficulty, before.difficulty);
  EXPECT_EQ(game.player.position.x, before.player.position.x);
  EXPECT_EQ(game.player.invulnerableMs, before.player.invulnerableMs);
  for (int i : {20, 57}) {
    EXPECT_EQ(game.enemies[i].position.x, before.enemies[i].position.x) << i;
    EXPECT_EQ(game.enemies[i].hitPoints, before.enemies[i].hitPoints) << i;
  }
  EXPECT_EQ(game.thrownItems[1].position.x, before.thrownItems[1].position.x);
  ASSERT_TRUE(frame());
  EXPECT_EQ(game.frameDelta, 16);
  EXPECT_LT(game.enemies[20].position.x, before.enemies[20].position.x);
}

TEST_F(PlayThrough, LosingTheLastLifeEndsTheGameWhereSpaceStartsANewOne) {
  ASSERT_TRUE(frame());
  startPlay();
  // Into the bottom left corner, where passing boots, lassos and faces touch him.
  ASSERT_TRUE(frameWith(MessageKind::KeyDown, Key::Down));
  ASSERT_TRUE(frameWith(MessageKind::KeyDown, Key::Left));
  int frames = 0;
  while (game.gameState == GameState::Playing && frames < 20000) {
    ASSERT_TRUE(frame());
    ++frames;
  }
  ASSERT_EQ(game.gameState, GameState::GameOver) << "still playing after " << frames << " frames";
  EXPECT_EQ(game.killedCount, 0);
  EXPECT_EQ(game.missedCount, 0);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.lives, 1);
  EXPECT_EQ(game.difficulty, 100);
  EXPECT_EQ(game.nextLifeScore, 50);
  EXPECT_EQ(game.player.hitPoints, 10);
  // The frame that lost the game is the game-over screen's first, all black: no playfield for the
  // unblended picture at level 0 to cover with a black square.
  EXPECT_TRUE(draws(test::kBackgroundTexture, test::kBackgroundTexture).empty());
  EXPECT_TRUE(draws(test::kPlayerTexture, test::kPlayerTexture).empty());
  for (const DrawCommand* digit : draws(test::kDigitTexture, test::kDigitTexture + 9)) {
    EXPECT_EQ(digit->colour, 0xFF000000u) << "the scores, still dark";
  }
  const auto first = draws(test::kScreenTexture + 2, test::kScreenTexture + 2);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->colour, 0u);
  // The game-over picture rises from black.
  ASSERT_TRUE(frame());
  const auto overlay = draws(test::kScreenTexture + 2, test::kScreenTexture + 2);
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(overlay[0]->colour, 0x04040404u);  // stateTimer 16: level 4
  // Above it the score of the game just lost and the best, the same after a first game, fading
  // in with it: each caption and its digits, before the picture.
  ASSERT_GT(game.finalScore, 9) << "two digits each, as below";
  ASSERT_LT(game.finalScore, 100);
  EXPECT_EQ(game.bestScore, game.finalScore);
  EXPECT_EQ(frameBatch().drawCount, 7);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(frameBatch().draws[i].colour, 0xFF040404u) << i;
  EXPECT_EQ(frameBatch().draws[0].texture, test::kScoreTexture);
  EXPECT_EQ(frameBatch().draws[3].texture, test::kBestTexture);

  const Game over = game;
  const Shell overShell = shell;
  EXPECT_FALSE(frameWith(MessageKind::KeyDown, Key::Escape)) << "Escape at game over ends";

  // Space, held since play, starts nothing; a fresh press does, once the scores have shown for a
  // second.
  game = over;
  shell = overShell;
  clearMessages();
  ASSERT_TRUE(shell.spaceHeld);
  ASSERT_TRUE(frameWith(MessageKind::KeyDown, Key::Space));
  EXPECT_EQ(game.gameState, GameState::GameOver);
  ASSERT_TRUE(frameWith(MessageKind::KeyUp, Key::Space));
  ASSERT_TRUE(frameWith(MessageKind::KeyDown, Key::Space));
  EXPECT_EQ(game.gameState, GameState::GameOver) << "too soon";
  ASSERT_TRUE(frameWith(MessageKind::KeyUp, Key::Space));
  while (shell.stateTimer < 1000) ASSERT_TRUE(frame());
  startPlay();
  EXPECT_EQ(game.lives, 1);
  EXPECT_EQ(game.score, 0);
  // The rest of the new life's hidden first second, then three blinking seconds.
  EXPECT_EQ(game.playerFrameDrawn, -1);
  int hiddenFrames = 0;
  while (game.player.invulnerableMs > 3000) {
    ASSERT_TRUE(frame());
    ASSERT_LT(++hiddenFrames, 100);
  }
  EXPECT_EQ(game.player.position.x, 40.0f);
  EXPECT_EQ(game.player.position.y, 232.0f);
  EXPECT_EQ(game.gameState, GameState::Playing);
}

}  // namespace
}  // namespace brackleton
