#pragma once
// The numbers the rules are tuned by, named once. The float ones stand in the expressions
// exactly where their values stood, so every frame computes as before, bit for bit.
#include <cstdint>

namespace brackleton {

// A new game's counters (the record's start, and again after a lost game).
inline constexpr std::int32_t kStartLives = 1;
inline constexpr std::int32_t kStartDifficulty = 100;  // difficulty / 200 admits enemies
inline constexpr std::int32_t kFirstLifeScore = 50;    // the first extra life is bought above it
inline constexpr std::int32_t kLifeScoreStep = 50;     // each life bought puts the next this far
inline constexpr std::int32_t kMissedLifeScore = 2;    // an enemy let through puts it further

// The player.
inline constexpr std::int32_t kPlayerHitPoints = 10;          // each life's
inline constexpr std::int32_t kNewLifeInvulnerableMs = 4000;  // a new life's safe time...
// ...of which the first part the figure is away: it neither moves, nor throws, nor shows.
inline constexpr std::int32_t kNewLifeAwayMs = 3000;
inline constexpr std::int32_t kHurtFlashMs = 255;
inline constexpr float kPlayerSpeed = 0.5f;  // px per ms on each axis
inline constexpr float kPlayerLeft = 40.0f;
inline constexpr float kPlayerRight = 450.0f;
inline constexpr float kPlayerTop = 232.0f;
inline constexpr float kPlayerBottom = 332.0f;
inline constexpr float kPlayerReach = 40.0f;  // how near an enemy touches the player

// The score: an enemy hit, an enemy destroyed; each hit makes the game harder.
inline constexpr std::int32_t kHitScore = 1;
inline constexpr std::int32_t kDestroyedScore = 2;
inline constexpr std::int32_t kHitDifficulty = 2;

// Thrown items: the fall (gravity, in 1/1000 of a unit of velocity per ms, times this) and how
// near an enemy they strike.
inline constexpr float kItemGravity = 0.25f;
inline constexpr float kItemReach = 25.0f;

// Enemies: their speed, and the line on the left past which one has got through.
inline constexpr float kEnemySpeed = 0.25f;
inline constexpr float kEnemyExitX = -100.0f;

}  // namespace brackleton
