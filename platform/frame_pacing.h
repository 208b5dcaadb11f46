#pragma once
#include <cstdint>

namespace brackleton {

// The frame loop never sleeps: presenting a frame waits for the display's refresh. Where vsync
// does not hold (software GL, X servers without it) the loop would spin a core, so the platform
// waits out the rest of the refresh interval after each present. The game runs on the clock,
// so its outcome does not change. Main thread only.

// Whole milliseconds to wait after a present that came elapsed ticks after the previous one, for
// a refresh interval of interval ticks at frequency ticks per second: the rest of the interval,
// rounded down, so a present that already waited for the refresh waits no more.
std::uint32_t paceWaitMilliseconds(std::uint64_t elapsed, std::uint64_t interval,
                                   std::uint64_t frequency);

// The display's refresh rate in Hz (0 or less: 60), before the first paced present.
void startPacing(int refreshRate);

// Right after each present of a visible frame.
void paceAfterPresent();

}  // namespace brackleton
