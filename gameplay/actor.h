#pragma once
#include <cstdint>

#include "graphics/sprite.h"
#include "platform/sprite_batch.h"

namespace brackleton {

// One moving object: an enemy, a thrown item or the player. All arithmetic on positions,
// velocities and angles is single precision; now is the frame's clock read as signed ms, delta
// the ms the game advances in this frame. Main thread only.
struct Actor {
  Vector3 position{0.0f, 0.0f, 0.0f};  // picture centre, screen pixels; z stays 0
  Vector3 velocity{0.0f, 0.0f, 0.0f};  // direction of motion; pixels per ms is velocity * speed
  Vector3 scale{1.0f, 1.0f, 1.0f};     // x is the drawing scale
  float speed = 0.0f;                  // pixels per ms per unit of velocity
  float rotation = 0.0f;               // radians, clockwise on screen
  const Sprite* sprite = nullptr;      // the picture; none is never drawn
  std::int32_t hitPoints = 0;          // enemy: hits left; item: 1 in flight; player: health
  std::int32_t flashUntil = 0;         // the red hit flash lasts while now < flashUntil

  // The neutral state with picture: 1 hit point, at rest at (0, 0, 0), no flash.
  void reset(const Sprite* picture, std::int32_t now);

  // Moves by delta ms of velocity * speed; true while the actor is to be shown (hit points
  // left, or its flash still lasting). Moves whatever it returns.
  bool move(std::int32_t now, std::int32_t delta);

  // Draws the picture at the actor's place, tinted red by the flash: pure red when it starts,
  // white again 255 ms later.
  void draw(SpriteBatch& batch, std::int32_t now) const;
};

// Where sprite sits in a picture set; -1 when it is not one of them.
template <int N>
int pictureIndex(const Sprite* sprite, const Sprite (&set)[N]) {
  for (int i = 0; i < N; ++i) {
    if (sprite == &set[i]) return i;
  }
  return -1;
}

}  // namespace brackleton
