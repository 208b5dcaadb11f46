#include "gameplay/actors.h"

namespace brackleton {

void setUpActors(Game& game) {
  const std::int32_t now = game.now();
  for (int i = 0; i < kEnemyCount; ++i) game.enemies[i].respawn(&enemyPictures[i % 4], i, now);
  for (int i = 0; i < kThrownItemCount; ++i) {
    game.thrownItems[i].reset(&throwablePictures[i % 5], now);
    game.thrownItems[i].hitPoints = 0;
  }
  game.player.reset(&playerFrames[0], now);
  game.player.invulnerableMs = 3000;
  game.player.hitPoints = 10;
}

void updateActors(Game& game, SpriteBatch& batch) {
  const std::int32_t now = game.now();
  for (int i = 0; i < kEnemyCount; ++i) {
    if (game.enemies[i].update(game, i)) game.enemies[i].draw(batch, now);
  }
  game.playerFrameDrawn = game.player.update(game) ? game.player.draw(batch, game) : -1;
  for (ThrownItem& item : game.thrownItems) {
    if (item.update(game)) item.draw(batch, now);
  }
}

}  // namespace brackleton
