/*
 * Resets, moves and tints one actor, with flashUntil deciding both the red tint and how long an
 * actor without hit points stays visible.
 */
#include "gameplay/actor.h"

#include <algorithm>

#include "gameplay/time_arithmetic.h"

namespace brackleton {

void Actor::reset(int newPicture, std::int32_t now) {
  picture = newPicture;
  hitPoints = 1;
  velocity = Vector3{0.0f, 0.0f, 0.0f};
  position = Vector3{0.0f, 0.0f, 0.0f};
  scale = Vector3{1.0f, 1.0f, 1.0f};
  rotation = 0.0f;
  speed = 0.0f;
  flashUntil = wrappingSubtract(now, 1000);
}

bool Actor::move(std::int32_t now, std::int32_t delta) {
  const float d = static_cast<float>(delta);
  position.x = position.x + d * velocity.x * speed;
  position.y = position.y + d * velocity.y * speed;
  return hitPoints > 0 || now < flashUntil;
}

Appearance Actor::appearance(ActorKind kind, int shownPicture, std::int32_t now) const {
  const std::int32_t d = std::max(wrappingSubtract(flashUntil, now), 0);
  // With 255 ms left c is 0 and the tint pure red, 0xFFFF0000; with none left c is 255, white. The
  // mask makes 256 ms left white too.
  const std::uint32_t c = 255u - (static_cast<std::uint32_t>(d) & 255u);
  return Appearance{kind, shownPicture, position, scale.x, rotation, 0xFFFF0000u | c << 8 | c};
}

}  // namespace brackleton
