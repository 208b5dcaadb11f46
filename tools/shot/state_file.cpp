#include "tools/shot/state_file.h"

#include <cstdio>

#include "game/game_state.h"
#include "sound/sound_bank.h"

namespace brackleton {

bool writeStateFile(const char* path) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return false;
  std::fprintf(file, "gameState %d\n", static_cast<int>(gameState));
  std::fprintf(file, "stateTimer %d\n", static_cast<int>(stateTimer));
  std::fprintf(file, "frameTime %u\n", static_cast<unsigned>(frameTime));
  std::fprintf(file, "frameDelta %d\n", static_cast<int>(frameDelta));
  std::fprintf(file, "horizontalKey %d\n", static_cast<int>(horizontalKey));
  std::fprintf(file, "verticalKey %d\n", static_cast<int>(verticalKey));
  std::fprintf(file, "spaceRepeatCount %d\n", static_cast<int>(spaceRepeatCount));
  // Joining with gameplay, in this order: throwCount, killedCount, missedCount, score, lives,
  // difficulty, nextLifeScore, then the player, enemy and item lines.
  std::fputs("sounds", file);
  const int logged = soundBank.playedCount < kPlayedSlotCapacity ? soundBank.playedCount
                                                                 : kPlayedSlotCapacity;
  for (int i = 0; i < logged; ++i) std::fprintf(file, " %d", soundBank.playedSlots[i]);
  std::fputs("\n", file);
  soundBank.clearPlayed();
  return std::fclose(file) == 0;
}

}  // namespace brackleton
