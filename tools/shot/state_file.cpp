/*
 * Writes a snapshot of the game as plain text: first the counters and timers, then the player,
 * enemies and thrown items, then the sounds logged since the last snapshot. The order of lines is
 * fixed, so two runs can be compared line by line. Taking a snapshot changes the game in one way:
 * it empties the sound log.
 */
#include "tools/shot/state_file.h"

#include <cstdio>

#include "sound/sound_bank.h"

namespace brackleton {

namespace {

void writeActors(std::FILE* file, const Game& game) {
  const Player& p = game.player;
  std::fprintf(file, "player %.3f %.3f %d %d %d %d\n", p.position.x, p.position.y, p.hitPoints,
               p.invulnerableMs, p.lastThrowTime, game.playerFrameDrawn);
  for (int i = 0; i < kEnemyCount; ++i) {
    // Skipped enemies leave gaps in the numbers, since i is the array index and not a running
    // count.
    if (!takesPart(game, i)) continue;
    const Enemy& e = game.enemies[i];
    std::fprintf(file, "enemy %d %.3f %.3f %d %d\n", i, e.position.x, e.position.y, e.hitPoints,
                 e.kind());
  }
  for (int i = 0; i < kThrownItemCount; ++i) {
    const ThrownItem& t = game.thrownItems[i];
    if (t.hitPoints == 0) continue;
    std::fprintf(file, "item %d %.3f %.3f %.3f %.3f %d\n", i, t.position.x, t.position.y,
                 t.velocity.x, t.velocity.y, t.kind());
  }
}

void writeSounds(std::FILE* file, SoundBank& bank) {
  std::fputs("sounds", file);
  // playedCount can exceed the slots kept, so the loop stops at the capacity; sounds beyond it are
  // not listed.
  const int logged =
      bank.playedCount < kPlayedSlotCapacity ? bank.playedCount : kPlayedSlotCapacity;
  for (int i = 0; i < logged; ++i) std::fprintf(file, " %d", bank.playedSlots[i]);
  // Without this the next snapshot would list these sounds again.
  bank.clearPlayed();
  std::fputs("\n", file);
}

}  // namespace

bool writeStateFile(Game& game, const Shell& shell, const char* path) {
  std::FILE* file = std::fopen(path, "w");
  // Returns before the log is cleared, so its sounds remain for a later snapshot.
  if (file == nullptr) return false;
  std::fprintf(file, "gameState %d\n", static_cast<int>(game.gameState));
  std::fprintf(file, "stateTimer %d\n", shell.stateTimer);
  std::fprintf(file, "frameTime %u\n", game.frameTime);
  std::fprintf(file, "frameDelta %d\n", game.frameDelta);
  std::fprintf(file, "horizontalKey %d\n", game.horizontalKey);
  std::fprintf(file, "verticalKey %d\n", game.verticalKey);
  std::fprintf(file, "spaceRepeatCount %d\n", game.spaceRepeatCount);
  std::fprintf(file, "throwCount %d\n", game.throwCount);
  std::fprintf(file, "killedCount %d\n", game.killedCount);
  std::fprintf(file, "missedCount %d\n", game.missedCount);
  std::fprintf(file, "score %d\n", game.score);
  std::fprintf(file, "lives %d\n", game.lives);
  std::fprintf(file, "difficulty %d\n", game.difficulty);
  std::fprintf(file, "nextLifeScore %d\n", game.nextLifeScore);
  writeActors(file, game);
  writeSounds(file, soundBank);
  // Buffered text may reach the file only on closing, so a failure there must also give false.
  return std::fclose(file) == 0;
}

}  // namespace brackleton
