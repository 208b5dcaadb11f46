/*
 * Runs the player's part of a frame on the clock, keys, counters and actors held in the shared
 * Game. update first settles a death left by the frame before, then invulnerability, extra lives,
 * motion and contacts. Contacts go through hurt, so their damage is acted on one update later.
 * throwItem stamps the throw time from which frameToShow picks the throwing frames.
 */
#include "gameplay/player.h"

#include <algorithm>
#include <cmath>

#include "gameplay/game.h"
#include "gameplay/time_arithmetic.h"
#include "sound/sound_slots.h"

namespace brackleton {

namespace {

// The counters a lost game clears, after its score is kept aside; throwCount and every actor
// stay as they are.
void endGame(Game& game) {
  // The score is copied out before it is zeroed below; the other order would record 0.
  game.finalScore = game.score;
  game.bestScore = std::max(game.bestScore, game.score);
  game.gameState = GameState::GameOver;
  game.difficulty = kStartDifficulty;
  game.killedCount = 0;
  game.missedCount = 0;
  game.score = 0;
  game.lives = kStartLives;
  game.nextLifeScore = kFirstLifeScore;
}

}  // namespace

bool Player::update(Game& game) {
  const std::int32_t now = game.now();
  if (hitPoints <= 0) {
    reset(0, now);
    hitPoints = kPlayerHitPoints;
    invulnerableMs = kNewLifeInvulnerableMs;
    --game.lives;
    if (game.lives <= 0) endGame(game);
  }
  if (invulnerableMs > 0) {
    // Steps of 30 ms carry 4000 past 0 to -20, so the tests ask for > 0, not for a nonzero value.
    invulnerableMs = wrappingSubtract(invulnerableMs, game.frameDelta);
    if (invulnerableMs > kNewLifeAwayMs) return false;
  }
  // A score of 51 passes 50, buys one life and moves the mark to 100; a larger jump is paid out
  // one life per update.
  if (game.score > game.nextLifeScore) {
    ++game.lives;
    game.nextLifeScore += kLifeScoreStep;
  }
  const float delta = static_cast<float>(game.frameDelta);
  position.x =
      std::clamp(position.x + static_cast<float>(game.horizontalKey) * delta * kPlayerSpeed,
                 kPlayerLeft, kPlayerRight);
  position.y = std::clamp(position.y - static_cast<float>(game.verticalKey) * delta * kPlayerSpeed,
                          kPlayerTop, kPlayerBottom);
  for (int i = 0; i < kEnemyCount; ++i) {
    if (!takesPart(game, i)) continue;
    Enemy& enemy = game.enemies[i];
    if (!enemy.hitTest(position.x, position.y, kPlayerReach, now)) continue;
    enemy.struck(game);
    hurt(game, 1);
  }
  return true;
}

int Player::frameToShow(const Game& game) const {
  const std::int32_t now = game.now();
  if (invulnerableMs > 0 && (static_cast<std::uint32_t>(now) & 128u) != 0) return kNoPicture;
  // Near the clock's wrap the sum leaves the 32-bit range: round it into 64 bits.
  const std::int64_t v = std::llrint(4.0f * (position.x + position.y) + static_cast<float>(now));
  // The pose swaps each time v gains 512: v = 600 gives frame 0, or 1 while an arrow key is held.
  int frame = 1 - static_cast<int>((v >> 9) & 1);
  if (game.verticalKey != 0 || game.horizontalKey != 0) ++frame;
  const std::int32_t sinceThrow = wrappingSubtract(now, lastThrowTime);
  if (sinceThrow < 256 || game.spaceRepeatCount != 0) {
    // 130 ms after a throw gives 3 + 2 = 5; the clamp then holds frame 5 while Space stays down.
    frame = std::clamp(3 + (sinceThrow >> 6), 3, 5);
  }
  return frame;
}

void Player::hurt(Game& game, std::int32_t amount) {
  playSound(game, kPlayerTouchedSoundSlot);
  if (invulnerableMs > 0) return;
  hitPoints -= amount;
  flashUntil = wrappingAdd(game.now(), kHurtFlashMs);
}

void Player::throwItem(Game& game) {
  if (invulnerableMs > kNewLifeAwayMs || hitPoints <= 0) return;
  const std::int32_t now = game.now();
  game.throwCount = wrappingAdd(game.throwCount, 1);
  lastThrowTime = now;
  // The mask needs a power of two and yields 0..63 even for a negative count; throw 65 takes slot
  // 1, whether or not its item is still flying.
  ThrownItem& item = game.thrownItems[game.throwCount & (kThrownItemCount - 1)];
  const int kind = itemKindAt(now);
  item.reset(kind, now);
  // Left, none and right give -1, 1 and 3, so a throw without keys still travels right.
  item.velocity = Vector3{static_cast<float>(2 * game.horizontalKey + 1),
                          static_cast<float>(-2 * game.verticalKey) - 0.25f, 0.0f};
  item.speed = 0.25f + 0.03125f * static_cast<float>(kind);
  item.position = Vector3{position.x - 10.0f, position.y - 10.0f, position.z};
  playSound(game, kThrowSoundSlot);
}

}  // namespace brackleton
