#include "game/window_proc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/game_state.h"

namespace brackleton {
namespace {

Message down(Key key) {
  return {MessageKind::KeyDown, key, false};
}
Message up(Key key) {
  return {MessageKind::KeyUp, key, false};
}

class WindowProc : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    throwDecisions = 0;
  }
  void TearDown() override { resetGameState(); }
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
    resetGameState();
    throwDecisions = 0;
    gameState = row.before;
    EXPECT_EQ(windowProc(row.message), row.keepsRunning) << row.name;
    EXPECT_EQ(gameState, row.after) << row.name;
    EXPECT_EQ(horizontalKey, row.horizontal) << row.name;
    EXPECT_EQ(verticalKey, row.vertical) << row.name;
    EXPECT_EQ(spaceRepeatCount, row.repeats) << row.name;
    EXPECT_EQ(throwDecisions, row.throws) << row.name;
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
    gameState = GameState::Playing;
    horizontalKey = 1;
    verticalKey = -1;
    spaceRepeatCount = 5;
    EXPECT_TRUE(windowProc(up(row.key)));
    EXPECT_EQ(horizontalKey, row.clearsHorizontal ? 0 : 1);
    EXPECT_EQ(verticalKey, row.clearsVertical ? 0 : -1);
    EXPECT_EQ(spaceRepeatCount, row.clearsRepeats ? 0 : 5);
    EXPECT_EQ(gameState, GameState::Playing);
  }
}

TEST_F(WindowProc, HeldSpaceThrowsOnTheFirstAndEverySixteenthKeyDown) {
  gameState = GameState::Playing;
  std::vector<int> throwingCounts;
  for (int i = 1; i <= 50; ++i) {
    const std::int32_t before = throwDecisions;
    windowProc(down(Key::Space));
    EXPECT_EQ(spaceRepeatCount, i);
    if (throwDecisions != before) throwingCounts.push_back(i);
  }
  EXPECT_EQ(throwingCounts, (std::vector<int>{1, 17, 33, 49}));
  // Letting go starts the count again: the next press throws at once.
  windowProc(up(Key::Space));
  EXPECT_EQ(spaceRepeatCount, 0);
  windowProc(down(Key::Space));
  EXPECT_EQ(throwDecisions, 5);
  EXPECT_EQ(spaceRepeatCount, 1);
}

TEST_F(WindowProc, SpaceThatStartsPlayDoesNotThrowButItsFirstRepeatDoes) {
  gameState = GameState::GameOver;
  windowProc(down(Key::Space));
  EXPECT_EQ(gameState, GameState::Playing);
  EXPECT_EQ(spaceRepeatCount, 0);
  EXPECT_EQ(throwDecisions, 0);
  windowProc(down(Key::Space));  // the auto-repeat of the same press
  EXPECT_EQ(spaceRepeatCount, 1);
  EXPECT_EQ(throwDecisions, 1);
}

TEST_F(WindowProc, LastArrowWinsAndEitherReleaseClears) {
  windowProc(down(Key::Left));
  windowProc(down(Key::Right));
  EXPECT_EQ(horizontalKey, 1);
  windowProc(up(Key::Left));  // Right is still held, yet the value goes to 0
  EXPECT_EQ(horizontalKey, 0);
  windowProc(down(Key::Right));  // until Right repeats
  EXPECT_EQ(horizontalKey, 1);
  windowProc(down(Key::Down));
  windowProc(down(Key::Up));
  EXPECT_EQ(verticalKey, 1);
  windowProc(up(Key::Down));
  EXPECT_EQ(verticalKey, 0);
}

TEST_F(WindowProc, EscapeLeavesPlayAndSpaceResumesTheSameGame) {
  gameState = GameState::Playing;
  windowProc(down(Key::Left));
  windowProc(down(Key::Space));
  EXPECT_TRUE(windowProc(down(Key::Escape)));
  EXPECT_EQ(gameState, GameState::Title);
  // Nothing is reset by the change of state.
  EXPECT_EQ(horizontalKey, -1);
  EXPECT_EQ(spaceRepeatCount, 1);
  EXPECT_TRUE(windowProc(down(Key::Space)));
  EXPECT_EQ(gameState, GameState::Playing);
  EXPECT_EQ(spaceRepeatCount, 1);
  EXPECT_TRUE(windowProc(down(Key::Escape)));
  EXPECT_FALSE(windowProc(down(Key::Escape)));
}

TEST_F(WindowProc, ActivationFollowsTheFocusInEveryState) {
  for (GameState state : {GameState::Title, GameState::Playing, GameState::GameOver}) {
    gameState = state;
    EXPECT_TRUE(windowProc({MessageKind::Activate, Key::Other, false}));
    EXPECT_FALSE(windowActive);
    EXPECT_TRUE(windowProc({MessageKind::Activate, Key::Other, true}));
    EXPECT_TRUE(windowActive);
    EXPECT_EQ(gameState, state);
  }
}

}  // namespace
}  // namespace brackleton
