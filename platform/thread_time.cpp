/*
 * Adds up the calling thread's kernel and user time on Windows, and reads the thread's CPU clock
 * elsewhere.
 */
#include "platform/thread_time.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace brackleton {

std::uint64_t threadProcessorNanoseconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  const auto ticks = [](FILETIME t) {  // 100 ns each
    // The count comes in two 32-bit halves; widening first keeps the shift from losing the high
    // one.
    return std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime;
  };
  return (ticks(kernel) + ticks(user)) * 100;
#else
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
#endif
}

}  // namespace brackleton
