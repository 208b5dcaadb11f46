#pragma once
#include <cstdint>

namespace brackleton {

// The processor time the calling thread has used so far, in nanoseconds, at the system's
// resolution; 0 where the system cannot say. For measurements. Any thread.
std::uint64_t threadProcessorNanoseconds();

}  // namespace brackleton
