/*
 * Sets up the fixed arrays of enemies and thrown items and the player, then advances them once per
 * frame. Each update is followed at once by a snapshot into the draw list, so later updates in the
 * same pass cannot alter it.
 */
#include "gameplay/actors.h"

namespace brackleton {

// show appends without a bounds check; this holds because each actor is shown at most once a pass,
// 64 + 1 + 64 = 129.
static_assert(kAppearanceCapacity == kEnemyCount + 1 + kThrownItemCount);

namespace {

// An actor without a picture is not shown.
void show(Appearances& shown, const Actor& actor, ActorKind kind, int picture, std::int32_t now) {
  if (picture == kNoPicture) return;
  shown.list[shown.count++] = actor.appearance(kind, picture, now);
}

}  // namespace

void setUpActors(Game& game) {
  const std::int32_t now = game.now();
  for (int i = 0; i < kEnemyCount; ++i) game.enemies[i].respawn(i % 4, i, now);
  for (int i = 0; i < kThrownItemCount; ++i) {
    game.thrownItems[i].reset(i % 5, now);
    // reset leaves 1 hit point, which would mean in flight.
    game.thrownItems[i].hitPoints = 0;
  }
  game.player.reset(0, now);
  // The first life starts where a new one comes back: shown, and safe a while longer.
  game.player.invulnerableMs = kNewLifeAwayMs;
  game.player.hitPoints = kPlayerHitPoints;
}

void updateActors(Game& game, Appearances& shown) {
  const std::int32_t now = game.now();
  shown.count = 0;
  for (int i = 0; i < kEnemyCount; ++i) {
    Enemy& enemy = game.enemies[i];
    if (enemy.update(game, i)) show(shown, enemy, ActorKind::Enemy, enemy.picture, now);
  }
  Player& player = game.player;
  // kNoPicture makes show skip a hidden player.
  game.playerFrameDrawn = player.update(game) ? player.frameToShow(game) : kNoPicture;
  show(shown, player, ActorKind::Player, game.playerFrameDrawn, now);
  for (ThrownItem& item : game.thrownItems) {
    if (item.update(game)) show(shown, item, ActorKind::ThrownItem, item.picture, now);
  }
}

}  // namespace brackleton
