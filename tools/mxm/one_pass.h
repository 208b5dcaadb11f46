#pragma once
// How long one pass through a module's order list lasts.
#include <cstdint>
#include <string>

namespace brackleton::mxm {

// A pass longer than this (an hour) is cut here.
inline constexpr std::uint64_t kLongestPass = 3600 * 44100;

// Frames of one pass through the order list of the module in `path`, from order 0: up to the
// tick that enters an order already played (the restart, a jump back, or the order playing
// entered again), ticking the song
// without mixing it. A song that never comes back gives kLongestPass with `capped` set.
// Throws CommandError when the file does not load.
std::uint64_t OnePassFrames(const std::string& path, bool& capped);

}  // namespace brackleton::mxm
