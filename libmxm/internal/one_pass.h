#pragma once
// How long one pass through a module's order list lasts. Internal to the library and the
// programs of this tree; not installed.
#include <bitset>
#include <cstdint>

#include "modplayer/module_player.h"
#include "modplayer/output_rate.h"

namespace brackleton::libmxm {

// The orders a pass has entered. A pass ends at the tick that enters one of them again (the
// restart, a jump back, or the order playing entered again); a pattern loop's repeats enter no
// order, so they do not count.
struct PassOrdersSeen {
  std::bitset<kMaxOrders> played;

  // After each tick: whether it ends the pass; else the order it entered, if any, is noted.
  bool EndsPass(const ModulePlayer& p) {
    if (!p.enteredOrder) return false;
    if (played[p.orderPosition]) return true;
    played.set(p.orderPosition);
    return false;
  }
  // A new pass from the order the last one came back to.
  void StartAgain(const ModulePlayer& p) {
    played.reset();
    played.set(p.orderPosition);
  }
};

// A pass longer than this (an hour of frames) is cut here.
inline constexpr std::uint64_t kLongestPass = std::uint64_t{3600} * kOutputRate;

// Frames of one pass through the order list of the module loaded into `loaded`, from order
// `start`: up to the tick that enters an order already played (the restart, a jump back, or
// the order playing entered again; a pattern loop's repeats do not count), ticking `scratch`,
// a copy of the player, without mixing (`scratch` may be `loaded` itself, which is then used
// up). `passes` passes are counted so one after the other, each from the order the last came
// back to. A pass that never comes back is cut at kLongestPass, with `capped` set. Any thread
// that owns `scratch`; `loaded` is only read.
std::uint64_t OnePassFrames(const ModulePlayer& loaded, ModulePlayer& scratch, bool& capped,
                            std::uint32_t start = 0, std::uint32_t passes = 1);

// Where each order of one pass from order 0 begins: the orders in the order they are entered,
// each with its first frame, into `out` (room for kMaxOrders); returns how many. Ticks
// `scratch` as OnePassFrames does.
struct PassOrder {
  std::uint32_t order;
  std::uint64_t frame;
};
std::uint32_t PassOrders(const ModulePlayer& loaded, ModulePlayer& scratch, PassOrder* out);

}  // namespace brackleton::libmxm
