#include "modplayer/mixer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "modplayer/atomic_field.h"
#include "modplayer/mix_glide.h"
#include "modplayer/mix_path.h"
#include "modplayer/mix_run.h"
#include "modplayer/sequencer.h"

// SSE2 is every x86-64's; AVX2 is chosen at run time (mix_path.h).
#if BRACKLETON_X86_MIX_PATHS
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brackleton {
namespace {

constexpr std::uint16_t kHighestFinalVolume = 128;
constexpr std::int32_t kClipLimit = 32500;
constexpr std::int64_t kPositionOne = std::int64_t{1} << kPositionFractionBits;
constexpr std::int64_t kHighestStart = 0x7FFFFFFF;

std::int64_t ToPosition(std::uint32_t samples) {
  return std::int64_t{samples} << kPositionFractionBits;
}

// One frame at a whole-sample position: weight 0, so the value after it is not read. This is
// where a ping-pong voice turned exactly on its loop end stands.
template <Write kWrite, typename Sample>
void MixWhole(const Sample* data, std::int64_t position, std::int32_t leftGain,
              std::int32_t rightGain, std::int32_t* out) {
  const auto s = static_cast<std::int32_t>(
      LoadSample(data, static_cast<std::intptr_t>(position >> kPositionFractionBits)));
  PutFrame<kWrite>(s, leftGain, rightGain, out);
}

struct Gains {
  std::int32_t left;
  std::int32_t right;
};

template <Write kWrite, typename Sample, typename Voice>
[[gnu::always_inline]] inline void MixSegment(const Voice& v, std::int64_t position,
                                              std::int64_t velocity, std::uint32_t count,
                                              Gains gains, MixPath path, std::int32_t* out) {
  const auto* data = reinterpret_cast<const Sample*>(v.sampleData);
  // Backwards, the loop start field holds the loop end, the last value the data holds.
  const bool backwards = v.flags & kBackwards;
  if (backwards && position == ToPosition(v.loopStart)) {
    MixWhole<kWrite>(data, position, gains.left, gains.right, out);
    position += velocity;
    out += 2;
    --count;
  }
  const Run<Sample> run{data,
                        position,
                        velocity,
                        count,
                        gains.left,
                        gains.right,
                        static_cast<std::intptr_t>(backwards ? v.loopStart : v.end)};
  switch (path) {
#if BRACKLETON_X86_MIX_PATHS
    case MixPath::kAvx2:
      MixRunAvx2<kWrite>(run, out);
      break;
    case MixPath::kSse41:
      MixRunSse41<kWrite>(run, out);
      break;
#endif
    default:
      MixRunScalar<kWrite>(run, out);
      break;
  }
}

// Where a glide stands: gains in 1/4096 of a 16-bit gain as of the frame before, and what
// each frame adds (mix_glide.h).
struct Glide {
  std::int32_t left;
  std::int32_t right;
  std::int32_t leftStep;
  std::int32_t rightStep;
};

template <typename Sample>
constexpr std::int32_t kGainScale = sizeof(Sample) == 1 ? k8BitGain : 1;

template <Write kWrite, typename Sample, typename Voice>
void MixGlideSegment(const Voice& v, std::int64_t position, std::int64_t velocity,
                     std::uint32_t count, Glide g, MixPath path, std::int32_t* out) {
  const auto* data = reinterpret_cast<const Sample*>(v.sampleData);
  const bool backwards = v.flags & kBackwards;
  if (backwards && position == ToPosition(v.loopStart)) {
    g.left += g.leftStep;
    g.right += g.rightStep;
    MixWhole<kWrite>(data, position, (g.left >> kGlideShift) * kGainScale<Sample>,
                     (g.right >> kGlideShift) * kGainScale<Sample>, out);
    position += velocity;
    out += 2;
    --count;
  }
  GlideRun<Sample> run{};
  run.data = data;
  run.position = position;
  run.velocity = velocity;
  run.count = count;
  run.last = static_cast<std::intptr_t>(backwards ? v.loopStart : v.end);
  run.leftFine = g.left;
  run.rightFine = g.right;
  run.leftStep = g.leftStep;
  run.rightStep = g.rightStep;
  switch (path) {
#if BRACKLETON_X86_MIX_PATHS
    case MixPath::kAvx2:
      MixGlideAvx2<kWrite>(run, out);
      break;
    case MixPath::kSse41:
      MixGlideSse41<kWrite>(run, out);
      break;
#endif
    default:
      MixGlideScalar<kWrite>(run, out);
      break;
  }
}

// Frames until the voice reaches its boundary: forward the first position at or past the end,
// backwards the first one below the loop start. 0 when it is there already.
template <typename Voice>
std::int64_t FramesToBoundary(const Voice& v, std::int64_t velocity) {
  const std::int64_t boundary = ToPosition(v.end);
  if (velocity < 0) return v.position < boundary ? 0 : (v.position - boundary) / -velocity + 1;
  return v.position >= boundary ? 0 : (boundary - v.position + velocity - 1) / velocity;
}

// Turns a ping-pong voice at the boundary it has passed. With `once`, exactly that one turn,
// which may leave it past its other boundary; otherwise also the pairs of turns that bring it
// back inside at once. False when the loop is empty.
template <typename Voice>
bool Reflect(Voice& v, bool once) {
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
template <typename Voice>
bool Wrap(Voice& v, bool once) {
  if (v.loopStart >= v.end) return false;
  const std::int64_t length = v.end - v.loopStart;
  const std::int64_t whole = v.position >> kPositionFractionBits;
  const std::int64_t lengths = once ? 1 : (whole - v.end) / length + 1;
  v.position -= lengths * length * kPositionOne;
  return true;
}

// Mixes one voice into `frames` frames at `out` with `gains`, or gliding from `glide` (which
// it moves on by the frames it passes) where kGlide; returns how many frames from `out` on it
// wrote (fewer when it stops). Inlined: rules 0 call it once per voice, and a call costs them
// more than a percent.
template <Write kWrite, typename Sample, bool kGlide = false, typename Voice>
[[gnu::always_inline]] inline std::uint32_t MixVoice(Voice& v, const std::uint32_t frames,
                                                     Gains gains, Glide* glide, MixPath path,
                                                     std::int32_t* out) {
  std::uint32_t left = frames;
  const std::int64_t step = std::int64_t{v.step} << (kPositionFractionBits - kStepFractionBits);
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
      if constexpr (kGlide) {
        if constexpr (kWrite != Write::kNothing)
          MixGlideSegment<kWrite, Sample>(v, v.position, velocity, count, *glide, path, out);
        glide->left += glide->leftStep * static_cast<std::int32_t>(count);
        glide->right += glide->rightStep * static_cast<std::int32_t>(count);
      } else if constexpr (kWrite != Write::kNothing) {
        MixSegment<kWrite, Sample>(v, v.position, velocity, count, gains, path, out);
      }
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

// The straight law's gains, x 256 for 8-bit data.
template <typename Sample>
Gains StraightGains(const Channel& v) {
  const std::int32_t volume = std::min(v.finalVolume, kHighestFinalVolume);
  return {volume * (255 - v.finalPan) * kGainScale<Sample>,
          volume * v.finalPan * kGainScale<Sample>};
}

// A gliding voice's frames: the glide's, then the rest at the gains it reached. Returns how
// many frames from `out` on it wrote (fewer when it stops or falls silent), as MixVoice does.
template <Write kWrite, typename Sample, typename Voice>
std::uint32_t MixGlidingVoice(Voice& v, std::int32_t* gains, const std::int32_t* steps,
                              std::uint32_t& glideFrames, std::uint32_t frames, MixPath path,
                              std::int32_t* out) {
  const std::uint32_t gliding = std::min(glideFrames, frames);
  if (gliding != 0) {
    Glide g{gains[0], gains[1], steps[0], steps[1]};
    const std::uint32_t written =
        MixVoice<kWrite, Sample, true>(v, gliding, Gains{}, &g, path, out);
    gains[0] = g.left;
    gains[1] = g.right;
    glideFrames -= gliding;
    if (!v.active) return written;
  }
  if (frames == gliding) return gliding;
  const Gains steady{(gains[0] >> kGlideShift) * kGainScale<Sample>,
                     (gains[1] >> kGlideShift) * kGainScale<Sample>};
  std::int32_t* const rest = out + 2 * static_cast<std::size_t>(gliding);
  if (steady.left == 0 && steady.right == 0) {
    MixVoice<Write::kNothing, Sample>(v, frames - gliding, steady, nullptr, path, rest);
    return gliding;
  }
  return gliding + MixVoice<kWrite, Sample>(v, frames - gliding, steady, nullptr, path, rest);
}

// Stores where `first`, else adds; the first voice's store clears what it leaves unwritten.
template <typename Voice>
void MixGliding(Voice& v, std::int32_t* gains, const std::int32_t* steps,
                std::uint32_t& glideFrames, std::uint32_t frames, bool& first, MixPath path,
                std::int32_t* out, bool muted) {
  const bool wide = v.flags & kSample16Bit;
  if (muted) {
    // Moves on exactly as heard, so unmuting later (or a stem beside it) stays in step.
    if (wide) {
      MixGlidingVoice<Write::kNothing, std::int16_t>(v, gains, steps, glideFrames, frames, path,
                                                     out);
    } else {
      MixGlidingVoice<Write::kNothing, std::int8_t>(v, gains, steps, glideFrames, frames, path,
                                                    out);
    }
  } else if (first) {
    const std::uint32_t written = wide ? MixGlidingVoice<Write::kStore, std::int16_t>(
                                             v, gains, steps, glideFrames, frames, path, out)
                                       : MixGlidingVoice<Write::kStore, std::int8_t>(
                                             v, gains, steps, glideFrames, frames, path, out);
    std::memset(out + 2 * static_cast<std::size_t>(written), 0,
                2 * sizeof(std::int32_t) * (frames - written));
    first = false;
  } else if (wide) {
    MixGlidingVoice<Write::kAdd, std::int16_t>(v, gains, steps, glideFrames, frames, path, out);
  } else {
    MixGlidingVoice<Write::kAdd, std::int8_t>(v, gains, steps, glideFrames, frames, path, out);
  }
}

// MixVoices under the XM rules: every voice glides (StartGlides aimed it), a cut-off note
// beside it until it has faded out.
std::int32_t* MixGlidingVoices(ModulePlayer& player, std::uint32_t frames, std::int32_t* out) {
  const MixPath path = player.mixPath;
  const std::uint32_t mutedChannels =
      AtomicField<std::uint32_t>(player.mutedChannels).load(std::memory_order_relaxed);
  bool first = true;
  for (Channel& v : player.channels) {
    const bool muted = (mutedChannels >> (&v - player.channels)) & 1;
    FadingVoice& f = v.fading;
    if (f.active) {
      // It fades only as far as silence, never on beyond; a first voice that fades out
      // sooner than the request leaves the rest cleared.
      const std::uint32_t fading = std::min(f.glideFrames, frames);
      if (f.step != 0) {
        std::uint32_t glide = f.glideFrames;
        if (first) {
          MixGliding(f, f.glideGains, f.glideSteps, glide, frames, first, path, out, muted);
        } else {
          MixGliding(f, f.glideGains, f.glideSteps, glide, fading, first, path, out, muted);
        }
      }
      f.glideFrames -= fading;
      if (f.glideFrames == 0 || f.step == 0) f.active = 0;
    }
    if (!v.active) continue;
    if (v.pendingStart != kNoPendingStart) {
      v.position = ToPosition(
          static_cast<std::uint32_t>(std::min<std::int64_t>(v.pendingStart, kHighestStart)));
      v.pendingStart = kNoPendingStart;
    }
    if (v.step != 0)
      MixGliding(v, v.glideGains, v.glideSteps, v.glideFrames, frames, first, path, out, muted);
    v.mixedActive = v.active;
    v.mixedSampleData = v.sampleData;
    v.mixedEnd = v.end;
    v.mixedLoopStart = v.loopStart;
    v.mixedFlags = v.flags;
    v.mixedStep = v.step;
    if (!v.active) {
      v.glideGains[0] = v.glideGains[1] = 0;
      v.glideFrames = 0;
    }
  }
  if (first) std::memset(out, 0, 2 * sizeof(std::int32_t) * frames);
  return out + 2 * static_cast<std::size_t>(frames);
}

}  // namespace

std::int32_t* MixVoices(ModulePlayer& player, std::uint32_t frames, std::int32_t* out) {
  if (GlidesVoices(player)) return MixGlidingVoices(player, frames, out);
  const MixPath path = player.mixPath;
  const std::uint32_t mutedChannels =
      AtomicField<std::uint32_t>(player.mutedChannels).load(std::memory_order_relaxed);
  bool first = true;
  for (Channel& v : player.channels) {
    if (!v.active) continue;
    const bool muted = (mutedChannels >> (&v - player.channels)) & 1;
    if (v.pendingStart != kNoPendingStart) {
      v.position = ToPosition(
          static_cast<std::uint32_t>(std::min<std::int64_t>(v.pendingStart, kHighestStart)));
      v.pendingStart = kNoPendingStart;
    }
    // A zero step never reaches a boundary: the voice holds its place and stays silent.
    if (v.step == 0) continue;
    const bool wide = v.flags & kSample16Bit;
    if (v.finalVolume == 0 || muted) {
      // The width is not read.
      MixVoice<Write::kNothing, std::int8_t>(v, frames, Gains{}, nullptr, path, out);
    } else if (first) {
      const std::uint32_t written =
          wide ? MixVoice<Write::kStore, std::int16_t>(v, frames, StraightGains<std::int16_t>(v),
                                                       nullptr, path, out)
               : MixVoice<Write::kStore, std::int8_t>(v, frames, StraightGains<std::int8_t>(v),
                                                      nullptr, path, out);
      std::memset(out + 2 * static_cast<std::size_t>(written), 0,
                  2 * sizeof(std::int32_t) * (frames - written));
      first = false;
    } else if (wide) {
      MixVoice<Write::kAdd, std::int16_t>(v, frames, StraightGains<std::int16_t>(v), nullptr, path,
                                          out);
    } else {
      MixVoice<Write::kAdd, std::int8_t>(v, frames, StraightGains<std::int8_t>(v), nullptr, path,
                                         out);
    }
  }
  if (first) std::memset(out, 0, 2 * sizeof(std::int32_t) * frames);
  return out + 2 * static_cast<std::size_t>(frames);
}

namespace {

template <bool kHooked>
std::uint32_t Render(ModulePlayer& player, std::uint32_t frames, std::int32_t* out,
                     const TickHooks* hooks) {
  if (!AtomicField<std::uint8_t>(player.playing).load(std::memory_order_acquire)) {
    std::memset(out, 0, 2 * sizeof(std::int32_t) * frames);
    return frames;
  }
  const std::uint32_t asked = frames;
  while (frames > 0) {
    if (player.tickSampleCounter < kTickCounterOne) {
      if constexpr (kHooked) hooks->before(player, hooks->context);
      ProcessTick(player);
      player.tickSampleCounter += TickLength(player.tempo);
      if (GlidesVoices(player)) StartGlides(player, player.tickSampleCounter / kTickCounterOne);
      if constexpr (kHooked) {
        if (!hooks->after(player, hooks->context)) return asked - frames;
      }
    }
    const std::uint32_t k = std::min(player.tickSampleCounter / kTickCounterOne, frames);
    player.tickSampleCounter -= k * kTickCounterOne;
    frames -= k;
    out = MixVoices(player, k, out);
  }
  return asked;
}

}  // namespace

void RenderFrames(ModulePlayer& player, std::uint32_t frames, std::int32_t* out) {
  Render<false>(player, frames, out, nullptr);
}

std::uint32_t RenderFramesHooked(ModulePlayer& player, std::uint32_t frames, std::int32_t* out,
                                 const TickHooks& hooks) {
  return Render<true>(player, frames, out, &hooks);
}

#if BRACKLETON_X86_MIX_PATHS
namespace {

// Sixteen at a time where the processor offers AVX2; returns how many it converted.
__attribute__((target("avx2"))) std::uint32_t ClipSixteens(const std::int32_t* source,
                                                           std::int16_t* destination,
                                                           std::uint32_t count) {
  const __m256i low = _mm256_set1_epi16(-kClipLimit), high = _mm256_set1_epi16(kClipLimit);
  std::uint32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i + 8));
    // Packing works in 128-bit halves: a 0-3, b 0-3, a 4-7, b 4-7, put back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    const __m256i clipped = _mm256_min_epi16(_mm256_max_epi16(packed, low), high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), clipped);
  }
  return i;
}

}  // namespace
#endif

void ClipToPcm16(const std::int32_t* source, std::int16_t* destination, std::uint32_t size) {
  const std::uint32_t count = size / 2;
  std::uint32_t i = 0;
#if BRACKLETON_X86_MIX_PATHS
  static const bool sixteens = MixPathAvailable(MixPath::kAvx2);
  if (sixteens) i = ClipSixteens(source, destination, count);
#endif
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
