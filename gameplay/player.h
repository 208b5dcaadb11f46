#pragma once
#include <cstdint>

#include "gameplay/actor.h"

namespace brackleton {

struct Game;

// The figure the keys steer inside x 40..450, y 232..332. Its health is hitPoints, 10 at the
// start of every life.
struct Player : Actor {
  std::int32_t invulnerableMs = 0;  // ms of invulnerability left; above 3000 frozen and hidden
  std::int32_t lastThrowTime = 0;   // the clock at the latest throw

  // The per-frame rule, after the enemies: a lost life, invulnerability, extra lives, the keys'
  // motion, contacts with enemies. True: draw him now. Ends the game when the last life goes.
  bool update(Game& game);

  // The frame to show now (0..5: standing, walking, throwing), -1 while blinking hidden.
  int frameToShow(const Game& game) const;

  // An enemy touched him: the touched sound, and unless invulnerable, amount less health and
  // the red flash.
  void hurt(Game& game, std::int32_t amount);

  // Space: the next record of the ring leaves his hand, bent by the arrow keys, unless he is
  // frozen or out of health. Called by the window procedure before the frame's pass.
  void throwItem(Game& game);
};

}  // namespace brackleton
