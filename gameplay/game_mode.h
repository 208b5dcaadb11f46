#pragma once
#include <cstdint>

namespace brackleton {

// The game's mode. Gameplay keeps it in the game's record and ends a lost game with it, the shell
// switches it on keys, and graphics picks the screen picture by it.
enum class GameState : std::int32_t { GameOver = -1, Playing = 0, Title = 1 };

// ms of its state timer the game-over screen holds its scores before a fresh press starts a game.
inline constexpr std::int32_t kGameOverHoldMs = 1000;

}  // namespace brackleton
