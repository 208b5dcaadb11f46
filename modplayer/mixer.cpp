#include "modplayer/mixer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "modplayer/sequencer.h"

namespace brackleton {
namespace {

constexpr std::int32_t kGainShift = 16;
constexpr std::int32_t k8BitGain = 256;  // an 8-bit value x sounds like 16-bit 256x
constexpr std::uint16_t kHighestFinalVolume = 128;
constexpr std::int32_t kClipLimit = 32500;
constexpr std::int64_t kPositionOne = std::int64_t{1} << kPositionFractionBits;
constexpr std::int64_t kHighestStart = 0x7FFFFFFF;

std::int64_t ToPosition(std::uint32_t samples) {
  return std::int64_t{samples} << kPositionFractionBits;
}

// Signed sample value i of 8- or 16-bit data (16-bit data need not be aligned), widened to
// 64 bits so the interpolation product needs no further extension.
inline std::int64_t Load(const std::int8_t* data, std::intptr_t i) {
  return data[i];
}
inline std::int64_t Load(const std::int16_t* data, std::intptr_t i) {
  std::int16_t value;
  std::memcpy(&value, data + i, sizeof value);
  return value;
}

// The voice's position inside a run: a sample index and a 32-bit fraction, so each advance
// is an add with carry; the interpolation weight is the fraction's top 16 bits, taken by
// the 64-bit product's shift by 32.
struct RunPosition {
  std::intptr_t index;
  std::uint32_t fraction;
};

// The first voice of a mix stores its frames where the others add theirs, so the buffer
// needs clearing only where that voice does not reach. A voice at volume 0 would add only
// zeros: it moves through its sample without reading it.
enum class Write { kStore, kAdd, kNothing };

template <Write kWrite>
inline void Put(std::int32_t s, std::int32_t leftGain, std::int32_t rightGain, std::int32_t* out) {
  if constexpr (kWrite == Write::kStore) {
    out[0] = (s * leftGain) >> kGainShift;
    out[1] = (s * rightGain) >> kGainShift;
  } else {
    out[0] += (s * leftGain) >> kGainShift;
    out[1] += (s * rightGain) >> kGainShift;
  }
}

template <Write kWrite, typename Sample>
inline void MixFrame(const Sample* data, RunPosition& at, std::intptr_t indexStep,
                     std::uint32_t fractionStep, std::int32_t leftGain, std::int32_t rightGain,
                     std::int32_t* out) {
  // s0 + (s1 - s0) x f, summed in s0's own 64-bit variable: GCC then needs no copy of s0.
  const std::int64_t s1 = Load(data, at.index + 1);
  std::int64_t s = Load(data, at.index);
  s += ((s1 - s) * at.fraction) >> 32;
  Put<kWrite>(static_cast<std::int32_t>(s), leftGain, rightGain, out);
  at.fraction += fractionStep;
  at.index += indexStep + (at.fraction < fractionStep);
}

// The per-frame loop: `count` frames from `position` at `velocity` (both 48.16), added into
// `out`, four frames a pass. Every index read lies at or below the voice's end.
template <Write kWrite, typename Sample>
void MixRun(const Sample* data, std::int64_t position, std::int64_t velocity, std::uint32_t count,
            std::int32_t leftGain, std::int32_t rightGain, std::int32_t* out) {
  RunPosition at{static_cast<std::intptr_t>(position >> kPositionFractionBits),
                 static_cast<std::uint32_t>(position) << (32 - kPositionFractionBits)};
  const auto indexStep = static_cast<std::intptr_t>(velocity >> kPositionFractionBits);
  const std::uint32_t fractionStep = static_cast<std::uint32_t>(velocity)
                                     << (32 - kPositionFractionBits);
  std::int32_t* const stop = out + 2 * static_cast<std::size_t>(count);
#pragma GCC unroll 4
  for (; out != stop; out += 2)
    MixFrame<kWrite>(data, at, indexStep, fractionStep, leftGain, rightGain, out);
}

// One frame at a whole-sample position: weight 0, so the value after it is not read. This is
// where a ping-pong voice turned exactly on its loop end stands.
template <Write kWrite, typename Sample>
void MixWhole(const Sample* data, std::int64_t position, std::int32_t leftGain,
              std::int32_t rightGain, std::int32_t* out) {
  const auto s = static_cast<std::int32_t>(
      Load(data, static_cast<std::intptr_t>(position >> kPositionFractionBits)));
  Put<kWrite>(s, leftGain, rightGain, out);
}

struct Gains {
  std::int32_t left;
  std::int32_t right;
};

template <Write kWrite, typename Sample>
void MixSegment(const Channel& v, std::int64_t position, std::int64_t velocity, std::uint32_t count,
                Gains gains, std::int32_t* out) {
  const auto* data = reinterpret_cast<const Sample*>(v.sampleData);
  // Backwards, the loop start field holds the loop end.
  if ((v.flags & kBackwards) && position == ToPosition(v.loopStart)) {
    MixWhole<kWrite>(data, position, gains.left, gains.right, out);
    position += velocity;
    out += 2;
    --count;
  }
  MixRun<kWrite>(data, position, velocity, count, gains.left, gains.right, out);
}

// Frames until the voice reaches its boundary: forward the first position at or past the end,
// backwards the first one below the loop start. 0 when it is there already.
std::int64_t FramesToBoundary(const Channel& v, std::int64_t velocity) {
  const std::int64_t boundary = ToPosition(v.end);
  if (velocity < 0) return v.position < boundary ? 0 : (v.position - boundary) / -velocity + 1;
  return v.position >= boundary ? 0 : (boundary - v.position + velocity - 1) / velocity;
}

// Turns a ping-pong voice at the boundary it has passed. With `once`, exactly that one turn,
// which may leave it past its other boundary; otherwise also the pairs of turns that bring it
// back inside at once. False when the loop is empty.
bool Reflect(Channel& v, bool once) {
  const bool backwards = v.flags & kBackwards;
  const std::int64_t end = ToPosition(backwards ? v.loopStart : v.end);
  const std::int64_t start = ToPosition(backwards ? v.end : v.loopStart);
  const std::int64_t period = 2 * (end - start);
  if (period <= 0) return false;
  // Two reflections move the position by a whole period; take those at once, so a start far
  // outside the loop costs no more than one near it.
  if (!once && !backwards && v.position - end >= period)
    v.position -= (v.position - end) / period * period;
  if (!once && backwards && start - v.position > period)
    v.position += (start - v.position) / period * period - period;
  const std::int64_t boundary = backwards ? start : end;
  v.position = 2 * boundary - v.position;
  v.flags ^= kBackwards;
  std::swap(v.end, v.loopStart);
  return true;
}

// Brings a forward-looping voice that has reached its end back by one loop length (`once`) or
// by as many as it takes to be inside; the fraction stays. False when the loop is empty.
bool Wrap(Channel& v, bool once) {
  if (v.loopStart >= v.end) return false;
  const std::int64_t length = v.end - v.loopStart;
  const std::int64_t whole = v.position >> kPositionFractionBits;
  const std::int64_t lengths = once ? 1 : (whole - v.end) / length + 1;
  v.position -= lengths * length * kPositionOne;
  return true;
}

// Mixes one voice into `frames` frames at `out`; returns how many frames from `out` on it
// wrote (fewer when it stops).
template <Write kWrite, typename Sample>
std::uint32_t MixVoice(Channel& v, const std::uint32_t frames, std::int32_t* out) {
  std::uint32_t left = frames;
  const std::int64_t step = std::int64_t{v.step} << (kPositionFractionBits - kStepFractionBits);
  const std::int32_t volume = std::min(v.finalVolume, kHighestFinalVolume);
  const std::int32_t scale = sizeof(Sample) == 1 ? k8BitGain : 1;
  const Gains gains{volume * (255 - v.finalPan) * scale, volume * v.finalPan * scale};
  // Only while frames remain: after the request's last frame just the boundary that frame
  // reached is handled. A voice this leaves past its other boundary waits there, and the next
  // request turns it before it mixes anything, so a restart in between keeps the direction
  // the last frame left and no frame ever reads past the end.
  while (left != 0) {
    const bool backwards = v.flags & kBackwards;
    // A restart while backwards may put the voice beyond its loop end: turn it there, as if
    // it had run into the end, so it never plays data past the end.
    if (backwards && v.position > ToPosition(v.loopStart))
      v.position = 2 * ToPosition(v.loopStart) - v.position;
    const std::int64_t velocity = backwards ? -step : step;
    const auto count =
        static_cast<std::uint32_t>(std::min<std::int64_t>(FramesToBoundary(v, velocity), left));
    if (count != 0) {
      if constexpr (kWrite != Write::kNothing)
        MixSegment<kWrite, Sample>(v, v.position, velocity, count, gains, out);
      v.position += velocity * count;
      out += 2 * static_cast<std::size_t>(count);
      left -= count;
    }
    const std::int64_t whole = v.position >> kPositionFractionBits;
    const bool arrived = backwards ? whole < std::int64_t{v.end} : whole >= std::int64_t{v.end};
    if (!arrived) break;  // counts stop at the boundary, so the request is done
    bool looped = false;
    if (v.flags & kPingPongLoop) {
      looped = Reflect(v, left == 0);
    } else if (v.flags & kForwardLoop) {
      looped = Wrap(v, left == 0);
    }
    if (!looped) {
      v.active = 0;
      break;
    }
  }
  return frames - left;
}

}  // namespace

std::int32_t* MixVoices(ModulePlayer& player, std::uint32_t frames, std::int32_t* out) {
  bool first = true;
  for (Channel& v : player.channels) {
    if (!v.active) continue;
    if (v.pendingStart != kNoPendingStart) {
      v.position = ToPosition(
          static_cast<std::uint32_t>(std::min<std::int64_t>(v.pendingStart, kHighestStart)));
      v.pendingStart = kNoPendingStart;
    }
    // A zero step never reaches a boundary: the voice holds its place and stays silent.
    if (v.step == 0) continue;
    const bool wide = v.flags & kSample16Bit;
    if (v.finalVolume == 0) {
      MixVoice<Write::kNothing, std::int8_t>(v, frames, out);  // the width is not read
    } else if (first) {
      const std::uint32_t written = wide ? MixVoice<Write::kStore, std::int16_t>(v, frames, out)
                                         : MixVoice<Write::kStore, std::int8_t>(v, frames, out);
      std::memset(out + 2 * static_cast<std::size_t>(written), 0,
                  2 * sizeof(std::int32_t) * (frames - written));
      first = false;
    } else if (wide) {
      MixVoice<Write::kAdd, std::int16_t>(v, frames, out);
    } else {
      MixVoice<Write::kAdd, std::int8_t>(v, frames, out);
    }
  }
  if (first) std::memset(out, 0, 2 * sizeof(std::int32_t) * frames);
  return out + 2 * static_cast<std::size_t>(frames);
}

void RenderFrames(ModulePlayer& player, std::uint32_t frames, std::int32_t* out) {
  if (!std::atomic_ref<std::uint8_t>(player.playing).load(std::memory_order_acquire)) {
    std::memset(out, 0, 2 * sizeof(std::int32_t) * frames);
    return;
  }
  while (frames > 0) {
    if (player.tickSampleCounter < kTickCounterOne) {
      ProcessTick(player);
      player.tickSampleCounter += TickLength(player.tempo);
    }
    const std::uint32_t k = std::min(player.tickSampleCounter / kTickCounterOne, frames);
    player.tickSampleCounter -= k * kTickCounterOne;
    frames -= k;
    out = MixVoices(player, k, out);
  }
}

void ClipToPcm16(const std::int32_t* source, std::int16_t* destination, std::uint32_t size) {
  const std::uint32_t count = size / 2;
  std::uint32_t i = 0;
#if defined(__SSE2__)
  // Eight at a time: saturating to 16 bits first changes nothing, as the limit lies inside.
  const __m128i low = _mm_set1_epi16(-kClipLimit), high = _mm_set1_epi16(kClipLimit);
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 4));
    const __m128i clipped = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), low), high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), clipped);
  }
#endif
  for (; i < count; ++i)
    destination[i] = static_cast<std::int16_t>(std::clamp(source[i], -kClipLimit, kClipLimit));
}

}  // namespace brackleton
