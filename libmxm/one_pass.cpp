/*
 * Measures a song by ticking it without mixing and adding up the tick lengths, until an order
 * comes round again or an hour has passed. Both functions restart the scratch player and use it
 * up. Time is summed in 1/256 samples, so the fractions of each tick are kept until the conversion
 * to frames.
 */
#include "libmxm/internal/one_pass.h"

#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"

namespace brackleton::libmxm {

std::uint64_t OnePassFrames(const ModulePlayer& loaded, ModulePlayer& scratch, bool& capped,
                            std::uint32_t start, std::uint32_t passes) {
  ModulePlayer& p = scratch;
  if (&p != &loaded) p = loaded;  // shares the decoded image, which ticking only reads
  StopPlayback(p);                // a copy of a playing record starts afresh
  StartPlayback(p, start);
  PassOrdersSeen seen;
  std::uint64_t units = 0;  // 1/256 sample
  std::uint64_t passStart = 0;
  for (;;) {
    ProcessTick(p);
    if (seen.EndsPass(p)) {
      if (--passes == 0) break;
      seen.StartAgain(p);
      passStart = units;
    }
    units += TickLength(p.tempo);
    // The limit applies to each pass separately. The flag is set here but not cleared anywhere in
    // this function, so the caller initialises it.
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
  StopPlayback(p);
  StartPlayback(p, 0);
  PassOrdersSeen seen;
  std::uint64_t units = 0;
  std::uint32_t count = 0;
  for (;;) {
    ProcessTick(p);
    if (seen.EndsPass(p)) break;
    // Recorded before this tick's length is added, so the first order starts at frame 0.
    if (p.enteredOrder) out[count++] = {p.orderPosition, units / kTickCounterOne};
    units += TickLength(p.tempo);
    if (units / kTickCounterOne >= kLongestPass) break;
  }
  return count;
}

}  // namespace brackleton::libmxm
