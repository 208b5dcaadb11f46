#pragma once
// The mixer's per-frame loop: a run of frames with no boundary inside, mixed into the buffer.
// The scalar loop here is the reference every vector path must match bit for bit, and the
// path where no vector path is offered. Audio thread.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "modplayer/mix_glide.h"
#include "modplayer/module_player.h"

namespace brackleton {

inline constexpr std::int32_t kGainShift = 16;
inline constexpr std::int32_t k8BitGain = 256;  // an 8-bit value x sounds like 16-bit 256x

// The first voice of a mix stores its frames where the others add theirs, so the buffer
// needs clearing only where that voice does not reach. A voice at volume 0 would add only
// zeros: it moves through its sample without reading it.
enum class Write { kStore, kAdd, kNothing };

// A run: `count` frames from `position` at `velocity` (both 48.16, the velocity negative
// backwards), into `out`. Every index read lies at or below `last`, the highest the data
// holds in the run's direction.
template <typename Sample>
struct Run {
  const Sample* data;
  std::int64_t position;
  std::int64_t velocity;
  std::uint32_t count;
  std::int32_t leftGain;  // volume x (255 - pan), x 256 for 8-bit data
  std::int32_t rightGain;
  std::intptr_t last;
};

// A run whose gains glide: frame k (from 0) mixes with gains (fine + (k + 1) x step) >> 12,
// 16-bit gains (x 256 for 8-bit data, as the run's own would be); the run's gains are unused.
template <typename Sample>
struct GlideRun : Run<Sample> {
  std::int32_t leftFine;  // before the first frame, in 1/4096 of a gain
  std::int32_t rightFine;
  std::int32_t leftStep;
  std::int32_t rightStep;
};

// Signed sample value i of 8- or 16-bit data (16-bit data need not be aligned), widened to
// 64 bits so the interpolation product needs no further extension.
inline std::int64_t LoadSample(const std::int8_t* data, std::intptr_t i) {
  return data[i];
}
inline std::int64_t LoadSample(const std::int16_t* data, std::intptr_t i) {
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

template <Write kWrite>
inline void PutFrame(std::int32_t s, std::int32_t leftGain, std::int32_t rightGain,
                     std::int32_t* out) {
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
  const std::int64_t s1 = LoadSample(data, at.index + 1);
  std::int64_t s = LoadSample(data, at.index);
  s += ((s1 - s) * at.fraction) >> 32;
  PutFrame<kWrite>(static_cast<std::int32_t>(s), leftGain, rightGain, out);
  at.fraction += fractionStep;
  at.index += indexStep + (at.fraction < fractionStep);
}

// The scalar loop, four frames a pass.
template <Write kWrite, typename Sample>
inline void MixRunScalar(const Run<Sample>& run, std::int32_t* out) {
  RunPosition at{static_cast<std::intptr_t>(run.position >> kPositionFractionBits),
                 static_cast<std::uint32_t>(run.position) << (32 - kPositionFractionBits)};
  const auto indexStep = static_cast<std::intptr_t>(run.velocity >> kPositionFractionBits);
  const std::uint32_t fractionStep = static_cast<std::uint32_t>(run.velocity)
                                     << (32 - kPositionFractionBits);
  const std::int32_t leftGain = run.leftGain, rightGain = run.rightGain;
  std::int32_t* const stop = out + 2 * static_cast<std::size_t>(run.count);
#pragma GCC unroll 4
  for (; out != stop; out += 2)
    MixFrame<kWrite>(run.data, at, indexStep, fractionStep, leftGain, rightGain, out);
}

// The scalar loop with gliding gains.
template <Write kWrite, typename Sample>
inline void MixGlideScalar(const GlideRun<Sample>& run, std::int32_t* out) {
  RunPosition at{static_cast<std::intptr_t>(run.position >> kPositionFractionBits),
                 static_cast<std::uint32_t>(run.position) << (32 - kPositionFractionBits)};
  const auto indexStep = static_cast<std::intptr_t>(run.velocity >> kPositionFractionBits);
  const std::uint32_t fractionStep = static_cast<std::uint32_t>(run.velocity)
                                     << (32 - kPositionFractionBits);
  constexpr std::int32_t kScale = sizeof(Sample) == 1 ? k8BitGain : 1;
  std::int32_t left = run.leftFine, right = run.rightFine;
  std::int32_t* const stop = out + 2 * static_cast<std::size_t>(run.count);
  for (; out != stop; out += 2) {
    left += run.leftStep;
    right += run.rightStep;
    MixFrame<kWrite>(run.data, at, indexStep, fractionStep, (left >> kGlideShift) * kScale,
                     (right >> kGlideShift) * kScale, out);
  }
}

// The vector paths (mix_run_sse41.cpp, mix_run_avx2.cpp): the same run, several frames at a
// time, the frames they cannot take through the scalar loop. Only for processors that offer
// the instructions (mix_path.h).
template <Write kWrite, typename Sample>
void MixRunSse41(const Run<Sample>& run, std::int32_t* out);
template <Write kWrite, typename Sample>
void MixRunAvx2(const Run<Sample>& run, std::int32_t* out);
template <Write kWrite, typename Sample>
void MixGlideSse41(const GlideRun<Sample>& run, std::int32_t* out);
template <Write kWrite, typename Sample>
void MixGlideAvx2(const GlideRun<Sample>& run, std::int32_t* out);

}  // namespace brackleton
