#include "tools/mxm/one_pass.h"

#include <bitset>

#include "modplayer/sequencer.h"
#include "tools/mxm/module_file.h"

namespace brackleton::mxm {
namespace {

constexpr std::uint32_t kTickLengthNumerator = 28224000;  // as the render driver: 1/256 sample

ModulePlayer gPassFinder;

}  // namespace

// A pattern loop repeats part of its order a counted number of times, so its jump back does
// not end the pass; the order playing entered again by its pattern's end, a jump or a break
// does.
std::uint64_t OnePassFrames(const std::string& path, bool& capped) {
  const ModuleFile copy = LoadModuleFile(path, gPassFinder);  // a fresh player on a copy of its own
  ModulePlayer& p = gPassFinder;
  StartPlayback(p, 0);
  std::bitset<256> played;
  bool loopJumpPending = false;
  std::uint64_t units = 0;  // 1/256 sample
  for (;;) {
    const std::uint32_t order = p.orderPosition;
    // Whether this tick reads a row and enters an order first, decided as ProcessTick does.
    const bool rowTick =
        static_cast<std::uint8_t>(p.tickCounter + 1) == p.speed && p.patternDelay == 0;
    const bool enters = rowTick && (p.jumpTarget != kNoJump || p.row + 1 >= p.rowCount);
    // Entering another order clears the loop counts before the row is read.
    const std::int64_t target = p.jumpTarget == kNoJump ? std::int64_t{order} + 1 : p.jumpTarget;
    std::uint8_t loopCounts[kChannelCount];
    for (int c = 0; c < kChannelCount; ++c)
      loopCounts[c] = enters && target != order ? 0 : p.channels[c].patternLoopCount;
    ProcessTick(p);
    if (enters && !(loopJumpPending && p.orderPosition == order)) {
      if (played[p.orderPosition & 0xFF]) break;
      played.set(p.orderPosition & 0xFF);
    }
    // A pattern loop that jumps counts one more repeat on its channel.
    if (rowTick) {
      loopJumpPending = false;
      for (int c = 0; c < kChannelCount; ++c)
        loopJumpPending |= p.channels[c].patternLoopCount == loopCounts[c] + 1;
      loopJumpPending &= p.jumpTarget != kNoJump;
    }
    units += kTickLengthNumerator / (p.tempo == 0 ? 1 : p.tempo);
    if (units / 256 >= kLongestPass) {
      capped = true;
      return kLongestPass;
    }
  }
  return units / 256;
}

}  // namespace brackleton::mxm
