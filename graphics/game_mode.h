#pragma once
#include <cstdint>

namespace brackleton {

// The game's mode. Declared here, below gameplay and the shell that write it, because the
// screens are drawn by it.
enum class GameState : std::int32_t { GameOver = -1, Playing = 0, Title = 1 };

}  // namespace brackleton
