#pragma once
#include <cstdint>

#include "gameplay/actor.h"

namespace brackleton {

struct Game;

inline constexpr int kThrownItemCount = 64;

// The kind of an item thrown at time now, changing every 64 ms: 0 pie, 1 joystick, 2 ring,
// 3 banana, 4 bottle.
int itemKindAt(std::int32_t now);

// A thrown item: in flight (hitPoints 1) on a spinning, falling arc until it hits an enemy or
// its record is taken by a later throw; free (hitPoints 0) otherwise. Records are used as a
// ring by Player::throwItem.
struct ThrownItem : Actor {
  // The per-frame rule: gravity, spin, the first enemy hit, motion. True: draw it now.
  bool update(Game& game);

  // 0 pie, 1 joystick, 2 ring, 3 banana, 4 bottle; its picture.
  int kind() const { return picture; }
};

}  // namespace brackleton
