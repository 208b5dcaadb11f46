/*
 * Sends windowProc one message at a time, with no window or frame loop, and checks what it leaves
 * in Game and Shell and whether it returns true to keep running. The table tests give a starting
 * state, a key and the expected result per row, while the others send a sequence in which each
 * message builds on what the last one left. No clock runs here, so tests that depend on time write
 * game.frameTime or shell.stateTimer themselves before the message.
 */
#include "game/window_proc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/sound_levels.h"
#include "platform/audio.h"

namespace brackleton {
namespace {

// Leaves out the fourth field, the repeat mark, so a held key is imitated by calling this again
// with no key-up between. The third field matters to Activate messages, where it carries the
// focus.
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

// GoogleTest builds a new fixture for each test, so nothing in game or shell carries over between
// tests. Within one test it does, which is why loops over rows reset or rewrite what they check.
class WindowProc : public ::testing::Test {
 protected:
  Game game = freshGame();
  Shell shell;
};

// One row of the window procedure's table: a starting state, a message, and what follows.
struct Row {
  // Printed when a check fails, since the line number alone does not tell which row was running.
  const char* name;
  GameState before;
  Message message;
  bool keepsRunning;
  GameState after;
  // Expected values after the message: Left is -1 and Right 1, Up is 1 and Down -1, followed by
  // the count of Space key-downs and the number of throws.
  std::int32_t horizontal, vertical, repeats, throws;
};

TEST_F(WindowProc, EveryRowOfTheTable) {
  // Space has two roles: in play it counts and throws, so both last numbers are 1, while on the
  // other two screens it only changes the state and both stay 0.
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
      // A pad's Start starts a game as Space does, and neither throws nor counts in play.
      {"start on the title", GameState::Title, down(Key::Start), true, GameState::Playing, 0, 0, 0,
       0},
      {"start at game over", GameState::GameOver, down(Key::Start), true, GameState::Playing, 0, 0,
       0, 0},
      {"start while playing", GameState::Playing, down(Key::Start), true, GameState::Playing, 0, 0,
       0, 0},
      // The sound and full-screen keys leave the game's state and keys alone.
      {"mute while playing", GameState::Playing, down(Key::Mute), true, GameState::Playing, 0, 0, 0,
       0},
      {"music down on the title", GameState::Title, down(Key::MusicDown), true, GameState::Title, 0,
       0, 0, 0},
      {"full screen at game over", GameState::GameOver, down(Key::FullScreen), true,
       GameState::GameOver, 0, 0, 0, 0},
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
    // The two game-over rows that expect Playing rely on a default Shell having no key held and
    // not being inside the one-second wait. A changed default for stateTimer could break them.
    shell = Shell{};
    game.gameState = row.before;
    EXPECT_EQ(windowProc(game, shell, row.message), row.keepsRunning) << row.name;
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
    // Which values the release sets to 0; those marked false must keep what they held before.
    bool clearsHorizontal, clearsVertical, clearsRepeats;
  } rows[] = {
      {Key::Space, false, false, true},  {Key::Left, true, false, false},
      {Key::Right, true, false, false},  {Key::Up, false, true, false},
      {Key::Down, false, true, false},   {Key::Escape, false, false, false},
      {Key::Other, false, false, false}, {Key::Start, false, false, false},
      {Key::Mute, false, false, false},  {Key::VolumeUp, false, false, false},
  };
  for (const auto& row : rows) {
    game.gameState = GameState::Playing;
    // Nonzero values in all three, so that a wrongly cleared value shows as well as one wrongly
    // left. Left must clear the 1 that Right would have set: a release does not look at which key
    // wrote the value.
    game.horizontalKey = 1;
    game.verticalKey = -1;
    game.spaceRepeatCount = 5;
    EXPECT_TRUE(windowProc(game, shell, up(row.key)));
    EXPECT_EQ(game.horizontalKey, row.clearsHorizontal ? 0 : 1);
    EXPECT_EQ(game.verticalKey, row.clearsVertical ? 0 : -1);
    EXPECT_EQ(game.spaceRepeatCount, row.clearsRepeats ? 0 : 5);
    EXPECT_EQ(game.gameState, GameState::Playing);
  }
}

struct SoundRow {
  const char* name;
  SoundLevels before;
  Key key;
  bool repeat;
  SoundLevels after;
  // Whether the key brings up the level display. A level key does so even at the end of its range,
  // where the level itself cannot move.
  bool shown;
};

TEST_F(WindowProc, SoundKeysStepTheirLevelsAndShowThem) {
  const SoundLevels top{10, 10, false};
  // A combined key limits each level by itself: from {4, 10} keypad plus gives {5, 10}, the
  // effects staying at the top while the music still rises. Held level keys keep stepping, but a
  // held Mute is ignored after the press, or it would flip on and off with each repeat.
  const SoundRow rows[] = {
      {"music down", top, Key::MusicDown, false, {9, 10, false}, true},
      {"music up at the top", top, Key::MusicUp, false, top, true},
      {"effects down, held", {4, 7, false}, Key::EffectsDown, true, {4, 6, false}, true},
      {"effects up", {4, 7, false}, Key::EffectsUp, false, {4, 8, false}, true},
      {"keypad minus: both", {4, 7, false}, Key::VolumeDown, false, {3, 6, false}, true},
      {"keypad plus: both", {4, 10, false}, Key::VolumeUp, false, {5, 10, false}, true},
      {"music down at the bottom", {0, 3, false}, Key::MusicDown, false, {0, 3, false}, true},
      {"mute", {4, 7, false}, Key::Mute, false, {4, 7, true}, true},
      {"unmute", {4, 7, true}, Key::Mute, false, {4, 7, false}, true},
      {"mute held: only the press counts", {4, 7, true}, Key::Mute, true, {4, 7, true}, false},
      {"a level key while muted unmutes", {4, 7, true}, Key::EffectsUp, false, {4, 8, false}, true},
      {"another key", {4, 7, true}, Key::Left, false, {4, 7, true}, false},
  };
  for (const SoundRow& row : rows) {
    game = freshGame();
    shell = Shell{};
    // An arbitrary nonzero clock reading, so that soundShownAt can be seen to come from frameTime.
    game.frameTime = 5000;
    shell.sound = row.before;
    // Built in full instead of with down(), because these rows also set the repeat mark.
    EXPECT_TRUE(windowProc(game, shell, Message{MessageKind::KeyDown, row.key, false, row.repeat}))
        << row.name;
    EXPECT_EQ(shell.sound, row.after) << row.name;
    EXPECT_EQ(shell.soundShown, row.shown) << row.name;
    if (row.shown) {
      EXPECT_EQ(shell.soundShownAt, 5000u) << row.name;
    }
  }
  // The audio levels live outside the fixture, so the defaults are applied again for tests that
  // run later in the same process.
  applySoundLevels(SoundLevels{});
}

TEST_F(WindowProc, EachLevelIsAboutThreeDecibelsBelowTheNextAndTheTopsAreBalanced) {
  EXPECT_EQ(musicVolumeAt(kTopSoundLevel), 64);                      // the song exactly as rendered
  EXPECT_EQ(effectsVolumeAt(kTopSoundLevel), kAudioFullVolume / 2);  // 6 dB under the clips
  EXPECT_EQ(musicVolumeAt(0), 0);
  EXPECT_EQ(effectsVolumeAt(0), 0);
  // Starts at 2 because each level is divided by the one below, and level 0 has volume 0.
  for (std::int32_t level = 2; level <= kTopSoundLevel; ++level) {
    for (const double ratio :
         {static_cast<double>(musicVolumeAt(level)) / musicVolumeAt(level - 1),
          static_cast<double>(effectsVolumeAt(level)) / effectsVolumeAt(level - 1)}) {
      // Volumes scale amplitude, hence the factor 20: a ratio of about 1.41 is 3 dB. The limits of
      // 2.0 and 4.5 dB allow ratios from about 1.26 to 1.68, which leaves room for volumes rounded
      // to whole numbers.
      const double decibels = 20 * std::log10(ratio);
      EXPECT_GT(decibels, 2.0) << level;
      EXPECT_LT(decibels, 4.5) << level;
    }
  }
}

TEST_F(WindowProc, HeldSpaceThrowsOnTheFirstAndEverySixteenthKeyDown) {
  game.gameState = GameState::Playing;
  std::vector<int> throwingCounts;
  for (int i = 1; i <= 50; ++i) {
    const std::int32_t before = game.throwCount;
    windowProc(game, shell, down(Key::Space));
    EXPECT_EQ(game.spaceRepeatCount, i);
    // Records the count at which a throw happened. A throw comes when the count is one more than a
    // multiple of 16, so 50 key-downs give four: 1, 17, 33 and 49.
    if (game.throwCount != before) throwingCounts.push_back(i);
  }
  EXPECT_EQ(throwingCounts, (std::vector<int>{1, 17, 33, 49}));
  // Letting go starts the count again: the next press throws at once.
  windowProc(game, shell, up(Key::Space));
  EXPECT_EQ(game.spaceRepeatCount, 0);
  windowProc(game, shell, down(Key::Space));
  // Four throws from the held key and one from the new press.
  EXPECT_EQ(game.throwCount, 5);
  EXPECT_EQ(game.spaceRepeatCount, 1);
}

TEST_F(WindowProc, SpaceThatStartsPlayDoesNotThrowButItsFirstRepeatDoes) {
  game.gameState = GameState::GameOver;
  windowProc(game, shell, down(Key::Space));
  EXPECT_EQ(game.gameState, GameState::Playing);
  // The press that starts play is used up by the change of state, so the count stays 0. The next
  // key-down therefore makes it 1, which is a throwing count.
  EXPECT_EQ(game.spaceRepeatCount, 0);
  EXPECT_EQ(game.throwCount, 0);
  windowProc(game, shell, down(Key::Space));  // the auto-repeat of the same press
  EXPECT_EQ(game.spaceRepeatCount, 1);
  EXPECT_EQ(game.throwCount, 1);
}

// Held keys are known by their missing key-up, not by a repeat mark: a pad's repeats and every
// brackleton-shot key-down carry none.
TEST_F(WindowProc, GameOverScreenHoldsUntilAFreshPressAfterASecond) {
  const struct {
    const char* name;
    GameState state;
    Key key;
    // When true, the key goes down once in play and is never released before the press under test.
    bool heldSincePlay;
    std::int32_t stateTimer;
    GameState after;
  } cases[] = {
      {"space held through the last life", GameState::GameOver, Key::Space, true, 5000,
       GameState::GameOver},
      {"fresh space too soon", GameState::GameOver, Key::Space, false, 999, GameState::GameOver},
      {"fresh space after a second", GameState::GameOver, Key::Space, false, 1000,
       GameState::Playing},
      {"start held through the last life", GameState::GameOver, Key::Start, true, 20000,
       GameState::GameOver},
      {"fresh start too soon", GameState::GameOver, Key::Start, false, 0, GameState::GameOver},
      {"fresh start after a second", GameState::GameOver, Key::Start, false, 1000,
       GameState::Playing},
      // The title starts at once, held or not.
      {"space held on the title", GameState::Title, Key::Space, true, 0, GameState::Playing},
      {"start held on the title", GameState::Title, Key::Start, true, 0, GameState::Playing},
  };
  for (const auto& c : cases) {
    game = freshGame();
    shell = Shell{};
    if (c.heldSincePlay) {
      // The key must go down through windowProc, as that is how it comes to be known as held.
      game.gameState = GameState::Playing;
      windowProc(game, shell, down(c.key));
    }
    game.gameState = c.state;
    // The wait ends at exactly 1000: 999 still holds the screen, 1000 lets a fresh press through.
    shell.stateTimer = c.stateTimer;
    windowProc(game, shell, down(c.key));
    EXPECT_EQ(game.gameState, c.after) << c.name;
    // The one throw comes from the earlier Space press in play. The press under test adds none,
    // even when it starts a game, and Start does not throw.
    EXPECT_EQ(game.throwCount, c.heldSincePlay && c.key == Key::Space ? 1 : 0) << c.name;
  }
}

TEST_F(WindowProc, ReleasingTheHeldKeyLetsTheNextPressStart) {
  game.gameState = GameState::Playing;
  windowProc(game, shell, down(Key::Space));
  game.gameState = GameState::GameOver;  // the last life goes with Space still down
  // Sends 75 repeats with the timer going from 0 to 2960, well past the one-second wait, so only
  // the missing key-up can be holding the screen. The timer stays at 2960 for the fresh press
  // below, which then starts at once.
  for (std::int32_t t = 0; t < 3000; t += 40) {
    shell.stateTimer = t;
    windowProc(game, shell, down(Key::Space));  // its auto-repeats
  }
  EXPECT_EQ(game.gameState, GameState::GameOver);
  windowProc(game, shell, up(Key::Space));
  EXPECT_EQ(game.gameState, GameState::GameOver);
  windowProc(game, shell, down(Key::Space));
  EXPECT_EQ(game.gameState, GameState::Playing);
  // A pad's Start held since play does not block Space.
  game = freshGame();
  shell = Shell{};
  // Start gets no key-up, so it still counts as held when Space arrives; each key is tracked
  // separately.
  windowProc(game, shell, down(Key::Start));
  game.gameState = GameState::GameOver;
  shell.stateTimer = 1500;
  windowProc(game, shell, down(Key::Space));
  EXPECT_EQ(game.gameState, GameState::Playing);
}

// Each axis keeps a single value and not a set of held keys, so the latest key-down overwrites it
// and the release of either key writes 0.
TEST_F(WindowProc, LastArrowWinsAndEitherReleaseClears) {
  windowProc(game, shell, down(Key::Left));
  windowProc(game, shell, down(Key::Right));
  EXPECT_EQ(game.horizontalKey, 1);
  windowProc(game, shell, up(Key::Left));  // Right is still held, yet the value goes to 0
  EXPECT_EQ(game.horizontalKey, 0);
  windowProc(game, shell, down(Key::Right));  // until Right repeats
  EXPECT_EQ(game.horizontalKey, 1);
  windowProc(game, shell, down(Key::Down));
  windowProc(game, shell, down(Key::Up));
  EXPECT_EQ(game.verticalKey, 1);
  windowProc(game, shell, up(Key::Down));
  EXPECT_EQ(game.verticalKey, 0);
}

TEST_F(WindowProc, EscapeLeavesPlayAndSpaceResumesTheSameGame) {
  game.gameState = GameState::Playing;
  windowProc(game, shell, down(Key::Left));
  windowProc(game, shell, down(Key::Space));
  EXPECT_TRUE(windowProc(game, shell, down(Key::Escape)));
  EXPECT_EQ(game.gameState, GameState::Title);
  // Nothing is reset by the change of state.
  EXPECT_EQ(game.horizontalKey, -1);
  // Still the 1 counted in play. Space on the title resumes without counting, so it is 1 again
  // after the resume, although Space has gone down twice.
  EXPECT_EQ(game.spaceRepeatCount, 1);
  EXPECT_TRUE(windowProc(game, shell, down(Key::Space)));
  EXPECT_EQ(game.gameState, GameState::Playing);
  EXPECT_EQ(game.spaceRepeatCount, 1);
  EXPECT_TRUE(windowProc(game, shell, down(Key::Escape)));
  // The first Escape only went back to the title; a second one there ends the run.
  EXPECT_FALSE(windowProc(game, shell, down(Key::Escape)));
}

TEST_F(WindowProc, ActivationFollowsTheFocusInEveryState) {
  for (GameState state : {GameState::Title, GameState::Playing, GameState::GameOver}) {
    game.gameState = state;
    // Focus is taken away before it is given back, so both values of windowActive are seen to be
    // written. Losing it neither ends the run nor changes the game state, even in play.
    EXPECT_TRUE(windowProc(game, shell, {MessageKind::Activate, Key::Other, false}));
    EXPECT_FALSE(shell.windowActive);
    EXPECT_TRUE(windowProc(game, shell, {MessageKind::Activate, Key::Other, true}));
    EXPECT_TRUE(shell.windowActive);
    EXPECT_EQ(game.gameState, state);
  }
}

}  // namespace
}  // namespace brackleton
