#pragma once
#include <cstdint>

#include "gameplay/appearance.h"
#include "gameplay/vector3.h"

namespace brackleton {

// No picture: an actor without one is never shown.
inline constexpr int kNoPicture = -1;

// One moving object: an enemy, a thrown item or the player. All arithmetic on positions,
// velocities and angles is single precision; now is the frame's clock read as signed ms, delta
// the ms the game advances in this frame. Main thread only.
struct Actor {
  Vector3 position{0.0f, 0.0f, 0.0f};  // picture centre, screen pixels; z stays 0
  Vector3 velocity{0.0f, 0.0f, 0.0f};  // direction of motion; pixels per ms is velocity * speed
  Vector3 scale{1.0f, 1.0f, 1.0f};     // x is the drawing scale
  float speed = 0.0f;                  // pixels per ms per unit of velocity
  float rotation = 0.0f;               // radians, clockwise on screen
  // In its kind's picture set: an enemy's or an item's kind. The player's stays the standing
  // frame; frameToShow picks the one he is shown with.
  int picture = kNoPicture;
  std::int32_t hitPoints = 0;   // enemy: hits left; item: 1 in flight; player: health
  std::int32_t flashUntil = 0;  // the red hit flash lasts while now < flashUntil

  // The neutral state with picture: 1 hit point, at rest at (0, 0, 0), no flash.
  void reset(int picture, std::int32_t now);

  // Moves by delta ms of velocity * speed; true while the actor is to be shown (hit points
  // left, or its flash still lasting). Moves whatever it returns.
  bool move(std::int32_t now, std::int32_t delta);

  // How the actor looks now with picture of kind's set: at its place, turned and scaled, tinted
  // red by the flash: pure red when it starts, white again 255 ms later.
  Appearance appearance(ActorKind kind, int shownPicture, std::int32_t now) const;
};

}  // namespace brackleton
