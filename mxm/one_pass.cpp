#include "mxm/one_pass.h"

#include <bitset>

#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"

namespace brackleton::mxm {
namespace {

ModulePlayer gPassFinder;  // large: static, not on the stack

}  // namespace

std::uint64_t OnePassFrames(const ModulePlayer& loaded, bool& capped) {
  ModulePlayer& p = gPassFinder;
  p = loaded;  // shares the decoded image, which ticking only reads
  StartPlayback(p, 0);
  std::bitset<kMaxOrders> played;
  std::uint64_t units = 0;  // 1/256 sample
  for (;;) {
    ProcessTick(p);
    if (p.enteredOrder) {
      if (played[p.orderPosition]) break;
      played.set(p.orderPosition);
    }
    units += TickLength(p.tempo);
    if (units / kTickCounterOne >= kLongestPass) {
      capped = true;
      return kLongestPass;
    }
  }
  return units / kTickCounterOne;
}

}  // namespace brackleton::mxm
