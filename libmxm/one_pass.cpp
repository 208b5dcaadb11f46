#include "libmxm/internal/one_pass.h"

#include <bitset>

#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"

namespace brackleton::libmxm {

std::uint64_t OnePassFrames(const ModulePlayer& loaded, ModulePlayer& scratch, bool& capped,
                            std::uint32_t start, std::uint32_t passes) {
  ModulePlayer& p = scratch;
  if (&p != &loaded) p = loaded;  // shares the decoded image, which ticking only reads
  StartPlayback(p, start);
  std::bitset<kMaxOrders> played;
  std::uint64_t units = 0;  // 1/256 sample
  std::uint64_t passStart = 0;
  for (;;) {
    ProcessTick(p);
    if (p.enteredOrder) {
      if (played[p.orderPosition]) {
        if (--passes == 0) break;
        played.reset();
        passStart = units;
      }
      played.set(p.orderPosition);
    }
    units += TickLength(p.tempo);
    if ((units - passStart) / kTickCounterOne >= kLongestPass) {
      capped = true;
      return passStart / kTickCounterOne + kLongestPass;
    }
  }
  return units / kTickCounterOne;
}

std::uint32_t PassOrders(const ModulePlayer& loaded, ModulePlayer& scratch, PassOrder* out) {
  ModulePlayer& p = scratch;
  if (&p != &loaded) p = loaded;
  StartPlayback(p, 0);
  std::bitset<kMaxOrders> played;
  std::uint64_t units = 0;
  std::uint32_t count = 0;
  for (;;) {
    ProcessTick(p);
    if (p.enteredOrder) {
      if (played[p.orderPosition]) break;
      played.set(p.orderPosition);
      out[count++] = {p.orderPosition, units / kTickCounterOne};
    }
    units += TickLength(p.tempo);
    if (units / kTickCounterOne >= kLongestPass) break;
  }
  return count;
}

}  // namespace brackleton::libmxm
