#include "game/window_proc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace brackleton {
namespace {

Message down(Key key) {
  return {MessageKind::KeyDown, key, false};
}
Message up(Key key) {
  return {MessageKind::KeyUp, key, false};
}

// A player who can throw: past the frozen first second, with health.
Game freshGame() {
  Game game;
  game.player.hitPoints = 10;
  return game;
}

class WindowProc : public ::testing::Test {
 protected:
  Game game = freshGame();
};

// One row of the window procedure's table: a starting state, a message, and what follows.
struct Row {
  const char* name;
  GameState before;
  Message message;
  bool keepsRunning;
  GameState after;
  std::int32_t horizontal, vertical, repeats, throws;
};

TEST_F(WindowProc, EveryRowOfTheTable) {
  const Row rows[] = {
      {"escape while playing", GameState::Playing, down(Key::Escape), true, GameState::Title, 0, 0,
       0, 0},
      {"escape on the title", GameState::Title, down(Key::Escape), false, GameState::Title, 0, 0, 0,
       0},
      {"escape at game over", GameState::GameOver, down(Key::Escape), false, GameState::GameOver, 0,
       0, 0, 0},
      {"space on the title", GameState::Title, down(Key::Space), true, GameState::Playing, 0, 0, 0,
       0},
      {"space at game over", GameState::GameOver, down(Key::Space), true, GameState::Playing, 0, 0,
       0, 0},
      {"space while playing", GameState::Playing, down(Key::Space), true, GameState::Playing, 0, 0,
       1, 1},
      {"left", GameState::Title, down(Key::Left), true, GameState::Title, -1, 0, 0, 0},
      {"right", GameState::GameOver, down(Key::Right), true, GameState::GameOver, 1, 0, 0, 0},
      {"up", GameState::Playing, down(Key::Up), true, GameState::Playing, 0, 1, 0, 0},
      {"down", GameState::Playing, down(Key::Down), true, GameState::Playing, 0, -1, 0, 0},
      {"other key", GameState::Playing, down(Key::Other), true, GameState::Playing, 0, 0, 0, 0},
      {"close",
       GameState::Playing,
       {MessageKind::Close, Key::Other, false},
       false,
       GameState::Playing,
       0,
       0,
       0,
       0},
      {"close on the title",
       GameState::Title,
       {MessageKind::Close, Key::Other, false},
       false,
       GameState::Title,
       0,
       0,
       0,
       0},
  };
  for (const Row& row : rows) {
    game = freshGame();
    game.gameState = row.before;
    EXPECT_EQ(windowProc(game, row.message), row.keepsRunning) << row.name;
    EXPECT_EQ(game.gameState, row.after) << row.name;
    EXPECT_EQ(game.horizontalKey, row.horizontal) << row.name;
    EXPECT_EQ(game.verticalKey, row.vertical) << row.name;
    EXPECT_EQ(game.spaceRepeatCount, row.repeats) << row.name;
    EXPECT_EQ(game.throwCount, row.throws) << row.name;
  }
}

TEST_F(WindowProc, KeyUpsClearTheirGlobals) {
  const struct {
    Key key;
    bool clearsHorizontal, clearsVertical, clearsRepeats;
  } rows[] = {
      {Key::Space, false, false, true},  {Key::Left, true, false, false},
      {Key::Right, true, false, false},  {Key::Up, false, true, false},
      {Key::Down, false, true, false},   {Key::Escape, false, false, false},
      {Key::Other, false, false, false},
  };
  for (const auto& row : rows) {
    game.gameState = GameState::Playing;
    game.horizontalKey = 1;
    game.verticalKey = -1;
    game.spaceRepeatCount = 5;
    EXPECT_TRUE(windowProc(game, up(row.key)));
    EXPECT_EQ(game.horizontalKey, row.clearsHorizontal ? 0 : 1);
    EXPECT_EQ(game.verticalKey, row.clearsVertical ? 0 : -1);
    EXPECT_EQ(game.spaceRepeatCount, row.clearsRepeats ? 0 : 5);
    EXPECT_EQ(game.gameState, GameState::Playing);
  }
}

TEST_F(WindowProc, HeldSpaceThrowsOnTheFirstAndEverySixteenthKeyDown) {
  game.gameState = GameState::Playing;
  std::vector<int> throwingCounts;
  for (int i = 1; i <= 50; ++i) {
    const std::int32_t before = game.throwCount;
    windowProc(game, down(Key::Space));
    EXPECT_EQ(game.spaceRepeatCount, i);
    if (game.throwCount != before) throwingCounts.push_back(i);
  }
  EXPECT_EQ(throwingCounts, (std::vector<int>{1, 17, 33, 49}));
  // Letting go starts the count again: the next press throws at once.
  windowProc(game, up(Key::Space));
  EXPECT_EQ(game.spaceRepeatCount, 0);
  windowProc(game, down(Key::Space));
  EXPECT_EQ(game.throwCount, 5);
  EXPECT_EQ(game.spaceRepeatCount, 1);
}

TEST_F(WindowProc, SpaceThatStartsPlayDoesNotThrowButItsFirstRepeatDoes) {
  game.gameState = GameState::GameOver;
  windowProc(game, down(Key::Space));
  EXPECT_EQ(game.gameState, GameState::Playing);
  EXPECT_EQ(game.spaceRepeatCount, 0);
  EXPECT_EQ(game.throwCount, 0);
  windowProc(game, down(Key::Space));  // the auto-repeat of the same press
  EXPECT_EQ(game.spaceRepeatCount, 1);
  EXPECT_EQ(game.throwCount, 1);
}

TEST_F(WindowProc, LastArrowWinsAndEitherReleaseClears) {
  windowProc(game, down(Key::Left));
  windowProc(game, down(Key::Right));
  EXPECT_EQ(game.horizontalKey, 1);
  windowProc(game, up(Key::Left));  // Right is still held, yet the value goes to 0
  EXPECT_EQ(game.horizontalKey, 0);
  windowProc(game, down(Key::Right));  // until Right repeats
  EXPECT_EQ(game.horizontalKey, 1);
  windowProc(game, down(Key::Down));
  windowProc(game, down(Key::Up));
  EXPECT_EQ(game.verticalKey, 1);
  windowProc(game, up(Key::Down));
  EXPECT_EQ(game.verticalKey, 0);
}

TEST_F(WindowProc, EscapeLeavesPlayAndSpaceResumesTheSameGame) {
  game.gameState = GameState::Playing;
  windowProc(game, down(Key::Left));
  windowProc(game, down(Key::Space));
  EXPECT_TRUE(windowProc(game, down(Key::Escape)));
  EXPECT_EQ(game.gameState, GameState::Title);
  // Nothing is reset by the change of state.
  EXPECT_EQ(game.horizontalKey, -1);
  EXPECT_EQ(game.spaceRepeatCount, 1);
  EXPECT_TRUE(windowProc(game, down(Key::Space)));
  EXPECT_EQ(game.gameState, GameState::Playing);
  EXPECT_EQ(game.spaceRepeatCount, 1);
  EXPECT_TRUE(windowProc(game, down(Key::Escape)));
  EXPECT_FALSE(windowProc(game, down(Key::Escape)));
}

TEST_F(WindowProc, ActivationFollowsTheFocusInEveryState) {
  for (GameState state : {GameState::Title, GameState::Playing, GameState::GameOver}) {
    game.gameState = state;
    EXPECT_TRUE(windowProc(game, {MessageKind::Activate, Key::Other, false}));
    EXPECT_FALSE(game.windowActive);
    EXPECT_TRUE(windowProc(game, {MessageKind::Activate, Key::Other, true}));
    EXPECT_TRUE(game.windowActive);
    EXPECT_EQ(game.gameState, state);
  }
}

}  // namespace
}  // namespace brackleton
