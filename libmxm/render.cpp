// Rendering: the replayer's frames with the requests of other threads taken at each tick's
// start and the stop at the end of a pass. Never allocates, locks or blocks.
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "libmxm/internal/player_record.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"

using namespace brackleton;
using namespace brackleton::libmxm;

namespace {

// Frames converted at a time, on the stack: small enough for any audio thread's.
constexpr std::uint32_t kChunkFrames = 512;

void ApplyJump(ModulePlayer& p, std::uint32_t target) {
  // As a pattern jump with a break row read now: the next tick reads the row.
  p.jumpTarget = static_cast<std::int32_t>(target >> 16);
  p.breakRow = target & 0xFFFF;
  p.loopJumpPending = 0;
  p.patternDelay = 0;
  p.tickCounter = static_cast<std::uint8_t>(p.speed - 1);
}

void BeforeTick(ModulePlayer& p, void* context) {
  mxm_player& r = *static_cast<mxm_player*>(context);
  if (r.pending.load(std::memory_order_relaxed) == 0) return;
  const std::uint32_t pending = r.pending.exchange(0, std::memory_order_acquire);
  if (pending & kMasterVolumeRequest)
    p.masterVolume = r.masterVolume.load(std::memory_order_relaxed);
  if (pending & kMuteRequest) p.mutedChannels = r.muted.load(std::memory_order_relaxed);
  if (pending & kChannelVolumeRequest) {
    for (int c = 0; c < kChannelCount; ++c)
      p.channelAttenuation[c] = static_cast<std::uint8_t>(
          MXM_UNITY_VOLUME - r.channelVolumes[c].load(std::memory_order_relaxed));
  }
  if (pending & kJumpRequest) {
    ApplyJump(p, r.jump.load(std::memory_order_relaxed));
    r.seen.played.reset();  // a new pass begins at the jump
  }
}

// The pass's end: the tick that enters an order this pass played, as mxm render counts it.
bool AfterTick(ModulePlayer& p, void* context) {
  mxm_player& r = *static_cast<mxm_player*>(context);
  if (!r.seen.EndsPass(p)) return true;
  if (r.loop.load(std::memory_order_relaxed) == 0) {
    r.ended = true;
    return false;
  }
  r.seen.StartAgain(p);
  return true;
}

// Renders `frames` frames as render(done, asked) calls of at most kChunkFrames, each giving
// how many it wrote, until one gives fewer; returns the frames written.
template <typename Render>
std::size_t InChunks(std::size_t frames, Render render) {
  std::size_t done = 0;
  while (done < frames) {
    const auto asked =
        static_cast<std::uint32_t>(std::min<std::size_t>(kChunkFrames, frames - done));
    const std::size_t k = render(done, asked);
    done += k;
    if (k < asked) break;
  }
  return done;
}

// Whether a player stopped at the end renders again: after a jump (the stopped tick's frames
// are dropped, the jump's tick comes first) or with the loop back on (they play).
bool Resume(mxm_player& r) {
  ModulePlayer& p = r.player;
  if (r.pending.load(std::memory_order_relaxed) & kJumpRequest) {
    p.tickSampleCounter %= kTickCounterOne;
  } else if (r.loop.load(std::memory_order_relaxed) != 0) {
    r.seen.StartAgain(p);
  } else {
    return false;
  }
  r.ended = false;
  return true;
}

}  // namespace

namespace brackleton::libmxm {

std::size_t RenderMix(mxm_player& r, std::int32_t* out, std::size_t frames) {
  if (r.ended && !Resume(r)) return 0;
  const TickHooks hooks{BeforeTick, AfterTick, &r};
  std::size_t done = 0;
  while (done < frames && !r.ended) {
    const auto k = static_cast<std::uint32_t>(std::min<std::size_t>(frames - done, 1u << 20));
    done += RenderFramesHooked(r.player, k, out + 2 * done, hooks);
  }
  r.frames.store(r.frames.load(std::memory_order_relaxed) + done, std::memory_order_relaxed);
  return done;
}

}  // namespace brackleton::libmxm

extern "C" {

std::size_t mxm_render_s16(mxm_player* player, std::int16_t* out, std::size_t frames) {
  if (player == nullptr || out == nullptr) return 0;
  std::int32_t mix[2 * kChunkFrames];
  return InChunks(frames, [&](std::size_t done, std::uint32_t asked) {
    const auto k = static_cast<std::uint32_t>(RenderMix(*player, mix, asked));
    ClipToPcm16(mix, out + 2 * done, 4 * k);
    return k;
  });
}

std::size_t mxm_render_f32(mxm_player* player, float* out, std::size_t frames) {
  if (player == nullptr || out == nullptr) return 0;
  std::int16_t pcm[2 * kChunkFrames];
  return InChunks(frames, [&](std::size_t done, std::uint32_t asked) {
    const std::size_t k = mxm_render_s16(player, pcm, asked);
    for (std::size_t i = 0; i < 2 * k; ++i) out[2 * done + i] = pcm[i] / 32768.0f;
    return k;
  });
}

}  // extern "C"
