#pragma once
#include <cstdint>

#include "gameplay/vector3.h"

namespace brackleton {

// Which picture set an actor is shown with.
enum class ActorKind : std::uint8_t { Enemy, ThrownItem, Player };

// How one actor looks in a frame. Taken right after the actor's own update: a later update in the
// same pass may hit it (hit points, the red flash), and the picture must show it as it was.
struct Appearance {
  ActorKind kind;
  int picture;           // in the kind's set: enemy kind 0-3, item kind 0-4, player frame 0-5
  Vector3 position;      // picture centre, screen pixels
  float scale;           // in both directions
  float rotation;        // radians, clockwise on screen
  std::uint32_t colour;  // 0xAARRGGBB, multiplies every texel
};

// Room for every actor of a frame: 64 enemies, the player and 64 items.
inline constexpr int kAppearanceCapacity = 129;

// The actors to draw in one frame, in update order: enemies, the player, items. Filled by
// updateActors, turned into sprite draws by drawActors. Main thread only.
struct Appearances {
  Appearance list[kAppearanceCapacity];
  int count = 0;
};

}  // namespace brackleton
