// Fuzz target: arbitrary bytes through the library's public open (any format, converted in
// memory), then a short render through the public API in calls of varying size, with the
// loop off and jumps between them, and the names read. An error is fine; a crash, a read
// outside the bytes or a hang is not.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "libmxm/include/mxm.h"

namespace {

constexpr std::uint32_t kFrames = 11025;  // a quarter of a second
constexpr std::uint32_t kLargestCall = 2048;

std::int16_t gPcm[2 * kLargestCall];
volatile std::size_t gNameBytes;  // so the names are read, not optimised away

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mxm_player* player = nullptr;
  char message[256];
  if (mxm_open_memory(data, size, &player, message, sizeof message) != MXM_OK) {
    // Every failure says why, in a message that fits.
    if (std::strlen(message) == 0 || player != nullptr) __builtin_trap();
    return 0;
  }
  std::size_t names = std::strlen(mxm_title(player));
  for (int i = 0; i < mxm_instrument_count(player); ++i)
    names += std::strlen(mxm_instrument_name(player, i));
  for (int i = 0; i < mxm_sample_count(player); ++i)
    names += std::strlen(mxm_sample_name(player, i));
  for (std::size_t i = 0; i < mxm_warning_count(player); ++i)
    names += std::strlen(mxm_warning(player, i));
  mxm_set_loop(player, 0);
  // Call sizes from a small generator seeded by the input, so they differ between inputs.
  std::uint32_t state = static_cast<std::uint32_t>(size) * 2654435761u + 1;
  for (std::uint32_t done = 0; done < kFrames;) {
    state = state * 1664525u + 1013904223u;
    const std::uint32_t k = (state >> 16) % kLargestCall;  // 0 included
    const std::size_t got = mxm_render_s16(player, gPcm, k);
    if (got > k) __builtin_trap();
    if (got < k) mxm_jump(player, static_cast<int>(state % mxm_order_count(player)), 0);
    done += k;
  }
  gNameBytes = names;
  mxm_close(player);
  return 0;
}
