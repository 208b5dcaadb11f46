#pragma once
#include <cstdint>

namespace brackleton {

// The game's mode. Written by the window procedure (Space, Escape) and by the end of the last
// life (GameOver).
enum class GameState : std::int32_t { GameOver = -1, Playing = 0, Title = 1 };

// The shell's globals, read by graphics and gameplay. Main thread only.
extern GameState gameState;
extern std::int32_t stateTimer;  // ms in the current non-playing state; 0 while playing
extern bool windowActive;        // the game window has the focus
extern std::uint32_t frameTime;  // the clock at the top of this frame; 0 during start-up
extern std::int32_t frameDelta;  // ms the game advances in this frame
extern bool windowed;            // false after the full-screen question was answered Yes

// Key state, written by the window procedure.
extern std::int32_t horizontalKey;     // -1 Left, +1 Right, 0 none
extern std::int32_t verticalKey;       // +1 Up, -1 Down, 0 none
extern std::int32_t spaceRepeatCount;  // Space key-downs while playing since Space went up

// Puts every global above back to its start-up value.
void resetGameState();

}  // namespace brackleton
