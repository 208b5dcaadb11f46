#pragma once
// The scalar side of the vector paths (mix_run_sse41.cpp, mix_run_avx2.cpp): a run taken a
// block of frames at a time. Plain C++; the paths do the vector work. Audio thread.
//
// Every position the replayer makes lies on a grid of 1/1024 sample (kStepFractionBits): an
// index and a 10-bit weight f make the interpolation s0 + (s1 - s0) f / 1024, which is
// s0 x (1024 - f) + s1 x f over 1024 with the scalar loop's rounding, one multiply-add of
// 16-bit pairs.
#include <cstdint>

#include "modplayer/mix_run.h"

namespace brackleton {

inline constexpr int kGridShift = kPositionFractionBits - kStepFractionBits;
// Up to two samples a frame, a block's sample values lie in a window that one load reads;
// faster voices are read value by value.
inline constexpr std::int64_t kWindowStep = 2 << kStepFractionBits;
// 8-bit values go into the high bytes of their 16-bit lanes: shifts by 8 take them out.
template <typename Sample>
inline constexpr int kSampleShift = sizeof(Sample) == 1 ? 8 : 0;

template <typename Sample>
bool OnGrid(const Run<Sample>& run) {
  return (run.position & ((1 << kGridShift) - 1)) == 0;
}

// A gain for the multiply-adds: 16 bits, without the 8-bit data's factor of 256.
template <typename Sample>
std::int32_t BlockGain(std::int32_t gain) {
  return sizeof(Sample) == 1 ? gain / k8BitGain : gain;
}

// Where a run's blocks have got to, in 1/1024 sample.
template <int kBlock>
struct BlockWalk {
  explicit BlockWalk(std::int64_t position, std::int64_t runVelocity)
      : at(position >> kGridShift),
        velocity(runVelocity >> kGridShift),
        lowest(velocity < 0 ? (kBlock - 1) * velocity : 0) {}

  // The block's lowest index: its first frame's forwards, its last one's backwards.
  std::intptr_t base() const {
    return static_cast<std::intptr_t>((at + lowest) >> kStepFractionBits);
  }
  // The block's first position, from the start of sample `from`.
  std::int32_t firstFrom(std::intptr_t from) const {
    return static_cast<std::int32_t>(at - (std::int64_t{from} << kStepFractionBits));
  }
  bool windowed() const { return velocity <= kWindowStep && velocity >= -kWindowStep; }
  void next() { at += kBlock * velocity; }

  // The rest of `run` from here: `count` frames.
  template <typename R>
  R rest(const R& run, std::uint32_t count) const {
    R r = run;
    r.position = at << kGridShift;
    r.count = count;
    return r;
  }

  std::int64_t at;        // the block's first position
  std::int64_t velocity;  // a frame's step, negative backwards
  std::int64_t lowest;    // from the first position to the block's lowest
};

}  // namespace brackleton
