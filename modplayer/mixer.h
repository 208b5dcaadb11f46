#pragma once
#include <cstdint>

#include "modplayer/module_player.h"
#include "modplayer/output_rate.h"

namespace brackleton {

// A tick lasts 2.5 / tempo seconds: at 44,100 Hz that is 28,224,000 / tempo in 1/256 sample
// (kTickCounterOne). Tempos come from a byte; 0 counts as 1.
inline constexpr std::uint32_t kTickLengthNumerator = kOutputRate * 640;
inline constexpr std::uint32_t kHighestTempo = 255;
constexpr std::uint32_t TickLength(std::uint32_t tempo) {
  return kTickLengthNumerator / (tempo < 1 ? 1 : tempo > kHighestTempo ? kHighestTempo : tempo);
}

// Fills `out` with `frames` stereo frames (left, right; signed 32-bit), running ProcessTick at
// the exact frame where each tick begins. Silence while not playing. Audio thread.
void RenderFrames(ModulePlayer& player, std::uint32_t frames, std::int32_t* out);

// What a render steered from other threads (the library) runs around each tick: `before`
// applies the requests made since the last tick, `after` says whether to go on (false: the
// render ends before the tick's first frame, which the next render mixes first).
struct TickHooks {
  void (*before)(ModulePlayer& player, void* context);
  bool (*after)(ModulePlayer& player, void* context);
  void* context;
};

// RenderFrames with `hooks` run around each tick; returns the frames written: `frames`, or
// fewer when `after` ended the render (the rest of `out` is left as it was). Audio thread.
std::uint32_t RenderFramesHooked(ModulePlayer& player, std::uint32_t frames, std::int32_t* out,
                                 const TickHooks& hooks);

// Mixes every active voice into `frames` frames at `out` (cleared first); returns out + 2 x
// frames. Called by RenderFrames only. A voice with step 0 holds its place in silence; a
// loop of length 0 ends its voice like a one-shot end; a voice never reads past its end.
// After the last frame only the boundary that frame reached is handled, so a ping-pong voice
// may be left past its other boundary (a restart before the next call keeps that direction);
// the next call turns it before mixing anything.
// Positions, gains and sums are the exact integer arithmetic, bit for bit.
std::int32_t* MixVoices(ModulePlayer& player, std::uint32_t frames, std::int32_t* out);

// Converts size / 2 mix values to 16-bit samples clipped to +-32,500.
void ClipToPcm16(const std::int32_t* source, std::int16_t* destination, std::uint32_t size);

}  // namespace brackleton
