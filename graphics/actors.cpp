/*
 * Draws the frame's appearances in list order, choosing the picture array by kind and the slot by
 * picture, which is not range-checked here.
 */
#include "graphics/actors.h"

#include "graphics/sprite.h"

namespace brackleton {

namespace {

const Sprite& spriteOf(const Appearance& appearance) {
  switch (appearance.kind) {
    case ActorKind::Enemy:
      return enemyPictures[appearance.picture];
    case ActorKind::ThrownItem:
      return throwablePictures[appearance.picture];
    case ActorKind::Player:
      // Leaves the switch for the return below, so every path returns a sprite.
      break;
  }
  return playerFrames[appearance.picture];
}

}  // namespace

void drawActors(SpriteBatch& batch, const Appearances& shown) {
  for (int i = 0; i < shown.count; ++i) {
    const Appearance& a = shown.list[i];
    spriteOf(a).draw(batch, a.position, a.scale, a.rotation, a.colour);
  }
}

}  // namespace brackleton
