#pragma once
#include <cstdint>

#include "gameplay/enemy.h"
#include "gameplay/game_mode.h"
#include "gameplay/player.h"
#include "gameplay/thrown_item.h"
#include "gameplay/tuning.h"

namespace brackleton {

// Room for the sounds one step of a frame starts: every thrown item's hit and the destruction it
// causes, every enemy's touch of the player and its destruction, and a throw.
inline constexpr int kMostSoundsStarted = 2 * kThrownItemCount + 2 * kEnemyCount + 1;

// The whole state of one game as gameplay reads and writes it: the mode, the frame's clock, the
// keys, the counters, and every actor.
// Owned by whoever runs the game (the program's entry, brackleton-shot, a test) and passed by
// reference to what reads or writes it. Main thread only. A fresh record is the state before
// start-up; setUpActors places the actors.
struct Game {
  // Mode and clock.
  GameState gameState = GameState::Title;
  std::uint32_t frameTime = 0;  // the clock at the top of this frame; 0 during start-up
  std::int32_t frameDelta = 0;  // ms the game advances in this frame

  // Keys, written by the window procedure.
  std::int32_t horizontalKey = 0;     // -1 Left, +1 Right, 0 none
  std::int32_t verticalKey = 0;       // +1 Up, -1 Down, 0 none
  std::int32_t spaceRepeatCount = 0;  // Space key-downs while playing since Space went up

  // Counters. throwCount is never reset; a lost game resets the six below it.
  std::int32_t throwCount = 0;
  std::int32_t killedCount = 0;
  std::int32_t missedCount = 0;
  std::int32_t score = 0;
  std::int32_t lives = kStartLives;
  std::int32_t difficulty = kStartDifficulty;  // difficulty / 200 is the level that admits enemies
  std::int32_t nextLifeScore = kFirstLifeScore;  // a score above this buys a life
  // Kept aside when a game is lost, for the game-over and title pictures; never reset.
  std::int32_t finalScore = 0;  // the score of the game lost last
  std::int32_t bestScore = 0;   // the highest final score, carried between runs by the game

  Enemy enemies[kEnemyCount];
  ThrownItem thrownItems[kThrownItemCount];
  Player player;
  int playerFrameDrawn = -1;  // the player's frame shown in the last frame run, -1 none

  // The sound slots started since the game last played them, in the order they started; past
  // the room only soundsStartedCount grows. The game plays them after each step of the frame.
  std::uint8_t soundsStarted[kMostSoundsStarted];
  std::int32_t soundsStartedCount = 0;

  // The frame's clock as gameplay reads it: signed ms.
  std::int32_t now() const { return static_cast<std::int32_t>(frameTime); }
};

// Records that the slot's sound starts now, for the game to play.
void playSound(Game& game, int slot);

inline bool takesPart(const Game& game, int index) {
  return difficultyLevel(game.difficulty) >= enemyGate(index);
}

}  // namespace brackleton
