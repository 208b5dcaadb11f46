#include "platform/frame_pacing.h"

#include <SDL.h>

namespace brackleton {

namespace {

std::uint64_t interval = 0;     // performance-counter ticks per refresh
std::uint64_t lastPresent = 0;  // 0: no present yet

}  // namespace

std::uint32_t paceWaitMilliseconds(std::uint64_t elapsed, std::uint64_t interval,
                                   std::uint64_t frequency) {
  if (frequency == 0 || elapsed >= interval) return 0;
  return static_cast<std::uint32_t>((interval - elapsed) * 1000 / frequency);
}

void startPacing(int refreshRate) {
  interval = SDL_GetPerformanceFrequency() /
             static_cast<std::uint64_t>(refreshRate > 0 ? refreshRate : 60);
  lastPresent = 0;
}

void paceAfterPresent() {
#ifndef __EMSCRIPTEN__  // a page's animation frames pace it, and a page must not wait
  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (lastPresent != 0) {
    const std::uint32_t wait = paceWaitMilliseconds(now - lastPresent, interval, frequency);
    if (wait > 0) SDL_Delay(wait);
  }
  lastPresent = SDL_GetPerformanceCounter();
#endif
}

}  // namespace brackleton
