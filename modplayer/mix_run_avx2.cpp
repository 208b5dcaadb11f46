// The per-frame loop eight frames at a time with AVX2, the same bits as the scalar loop.
#include "modplayer/mix_blocks.h"
#include "modplayer/mix_path.h"
#include "modplayer/mix_run.h"

#if BRACKLETON_X86_MIX_PATHS
#include <immintrin.h>

#include <algorithm>

#define BRACKLETON_AVX2 __attribute__((target("avx2")))

namespace brackleton {
namespace {

constexpr int kBlock = 8;
// How far past a window's first value its loads read: 16 bytes, or 16 pairs of 16-bit values.
// Faster voices gather their values; AVX2 comes with SSE4.1, which takes what is left.
template <typename Sample>
constexpr std::intptr_t kWindowReach = sizeof(Sample) == 1 ? 15 : 16;

// A block's frames, lane by lane: unpacking each 128-bit half's values in pairs then gives
// frames 0-3 and 4-7 in order, with no permute across the halves.
BRACKLETON_AVX2 inline __m256i LaneFrames() {
  return _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
}

// Weights (1024 - f, f) as 16-bit pairs, from positions in 1/1024 sample.
BRACKLETON_AVX2 inline __m256i Weights(__m256i at) {
  const __m256i one = _mm256_set1_epi32(1 << kStepFractionBits);
  const __m256i f = _mm256_and_si256(at, _mm256_sub_epi32(one, _mm256_set1_epi32(1)));
  return _mm256_add_epi32(_mm256_slli_epi32(f, 16), _mm256_sub_epi32(one, f));
}

// The pairs (s[i], s[i + 1]) of each lane, 8-bit values as 256x, for lanes at `at` in 1/1024
// sample from `window`'s first value, which holds at least 16 values (8-bit) or 17 (16-bit).
BRACKLETON_AVX2 inline __m256i WindowPairs(const std::int8_t* window, __m256i at) {
  const __m256i bytes =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(window)));
  // Each lane's index into bytes 1 and 3 of the lane, index + 1 in byte 3; zeros below them.
  const __m256i spread =
      _mm256_setr_epi8(-128, 0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128, 12,
                       -128, 0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128, 12);
  const __m256i index = _mm256_srli_epi32(at, kStepFractionBits);
  const __m256i control =
      _mm256_add_epi32(_mm256_shuffle_epi8(index, spread), _mm256_set1_epi32(0x01800080));
  return _mm256_shuffle_epi8(bytes, control);
}
BRACKLETON_AVX2 inline __m256i WindowPairs(const std::int16_t* window, __m256i at) {
  const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window));
  const __m256i odd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 1));
  const __m256i pair = _mm256_srli_epi32(at, kStepFractionBits + 1);
  const __m256i fromEven = _mm256_permutevar8x32_epi32(even, pair);
  const __m256i fromOdd = _mm256_permutevar8x32_epi32(odd, pair);
  // An odd index (bit 10 of the position) takes its pair from the odd window.
  const __m256i oddIndex = _mm256_slli_epi32(at, 31 - kStepFractionBits);
  return _mm256_castps_si256(_mm256_blendv_ps(
      _mm256_castsi256_ps(fromEven), _mm256_castsi256_ps(fromOdd), _mm256_castsi256_ps(oddIndex)));
}

// The same pairs gathered one by one, for any step. 8-bit data are read from two values
// before each index, so `from` must lie at least two values into the data.
BRACKLETON_AVX2 inline __m256i GatherPairs(const std::int8_t* from, __m256i at) {
  const __m256i index = _mm256_srli_epi32(at, kStepFractionBits);
  const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(from - 2), index, 1);
  const __m256i highBytes =
      _mm256_setr_epi8(-128, 2, -128, 3, -128, 6, -128, 7, -128, 10, -128, 11, -128, 14, -128, 15,
                       -128, 2, -128, 3, -128, 6, -128, 7, -128, 10, -128, 11, -128, 14, -128, 15);
  return _mm256_shuffle_epi8(words, highBytes);
}
BRACKLETON_AVX2 inline __m256i GatherPairs(const std::int16_t* from, __m256i at) {
  const __m256i index = _mm256_srli_epi32(at, kStepFractionBits);
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(from), index, 2);
}

// Interpolates the lanes' pairs and puts the eight frames: ((s x gain) >> 16, x 256 for
// 8-bit data, which is (s x gain / 256) >> 8 with the 16-bit gain). `firstGains` holds the
// gains of frames 0, 1 | 2, 3, `secondGains` those of frames 4, 5 | 6, 7.
template <Write kWrite, typename Sample>
BRACKLETON_AVX2 inline void PutBlock(__m256i pairs, __m256i weights, __m256i firstGains,
                                     __m256i secondGains, std::int32_t* out) {
  const __m256i s = _mm256_srai_epi32(_mm256_madd_epi16(pairs, weights),
                                      kStepFractionBits + kSampleShift<Sample>);
  constexpr int kShift = kGainShift - kSampleShift<Sample>;
  const __m256i first =
      _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi32(s, s), firstGains), kShift);
  const __m256i second =
      _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi32(s, s), secondGains), kShift);
  auto* const to = reinterpret_cast<__m256i*>(out);
  if constexpr (kWrite == Write::kStore) {
    _mm256_storeu_si256(to, first);
    _mm256_storeu_si256(to + 1, second);
  } else {
    _mm256_storeu_si256(to, _mm256_add_epi32(_mm256_loadu_si256(to), first));
    _mm256_storeu_si256(to + 1, _mm256_add_epi32(_mm256_loadu_si256(to + 1), second));
  }
}

// A block's gains: the same for every frame, or gliding from `left` and `right` (1/4096 of a
// gain, before the block) by the run's steps, which next() adds for the block's frames.
template <typename R>
struct BlockGains;

template <typename Sample>
struct BlockGains<Run<Sample>> {
  BRACKLETON_AVX2 explicit BlockGains(const Run<Sample>& run) {
    const std::int32_t left = BlockGain<Sample>(run.leftGain),
                       right = BlockGain<Sample>(run.rightGain);
    gains = _mm256_setr_epi32(left, right, left, right, left, right, left, right);
  }
  BRACKLETON_AVX2 __m256i first() const { return gains; }
  BRACKLETON_AVX2 __m256i second() const { return gains; }
  BRACKLETON_AVX2 void next() {}
  Run<Sample> rest(const Run<Sample>& r) const { return r; }
  __m256i gains;
};

template <typename Sample>
struct BlockGains<GlideRun<Sample>> {
  // Lane k holds frame LaneFrames()[k], which glides for that frame and one more.
  BRACKLETON_AVX2 explicit BlockGains(const GlideRun<Sample>& run)
      : left(run.leftFine),
        right(run.rightFine),
        leftStep(run.leftStep),
        rightStep(run.rightStep),
        leftLanes(Lanes(run.leftFine, run.leftStep)),
        rightLanes(Lanes(run.rightFine, run.rightStep)),
        leftBlock(_mm256_set1_epi32(kBlock * run.leftStep)),
        rightBlock(_mm256_set1_epi32(kBlock * run.rightStep)) {}
  BRACKLETON_AVX2 static __m256i Lanes(std::int32_t fine, std::int32_t step) {
    const __m256i frames = _mm256_add_epi32(LaneFrames(), _mm256_set1_epi32(1));
    return _mm256_add_epi32(_mm256_set1_epi32(fine),
                            _mm256_mullo_epi32(_mm256_set1_epi32(step), frames));
  }
  BRACKLETON_AVX2 __m256i first() const {
    return _mm256_unpacklo_epi32(_mm256_srai_epi32(leftLanes, kGlideShift),
                                 _mm256_srai_epi32(rightLanes, kGlideShift));
  }
  BRACKLETON_AVX2 __m256i second() const {
    return _mm256_unpackhi_epi32(_mm256_srai_epi32(leftLanes, kGlideShift),
                                 _mm256_srai_epi32(rightLanes, kGlideShift));
  }
  BRACKLETON_AVX2 void next() {
    left += kBlock * leftStep;
    right += kBlock * rightStep;
    leftLanes = _mm256_add_epi32(leftLanes, leftBlock);
    rightLanes = _mm256_add_epi32(rightLanes, rightBlock);
  }
  GlideRun<Sample> rest(GlideRun<Sample> r) const {
    r.leftFine = left;
    r.rightFine = right;
    return r;
  }
  std::int32_t left, right;  // before the block's first frame
  std::int32_t leftStep, rightStep;
  __m256i leftLanes, rightLanes;  // each lane's own frame
  __m256i leftBlock, rightBlock;  // what a block adds
};

template <Write kWrite, typename Sample>
void MixNarrower(const Run<Sample>& run, std::int32_t* out) {
  MixRunSse41<kWrite>(run, out);
}
template <Write kWrite, typename Sample>
void MixNarrower(const GlideRun<Sample>& run, std::int32_t* out) {
  MixGlideSse41<kWrite>(run, out);
}
template <Write kWrite, typename Sample>
void MixScalar(const Run<Sample>& run, std::int32_t* out) {
  MixRunScalar<kWrite>(run, out);
}
template <Write kWrite, typename Sample>
void MixScalar(const GlideRun<Sample>& run, std::int32_t* out) {
  MixGlideScalar<kWrite>(run, out);
}

// Whole blocks; the frames left, and runs on data too short for a window, four at a time.
template <Write kWrite, typename Sample, template <typename> class R>
BRACKLETON_AVX2 void MixBlocks(const R<Sample>& run, std::int32_t* out) {
  // Off the 1/1024 grid (nothing the replayer makes), shorter than a block or on data too
  // short for a window: all for the SSE4.1 path.
  const std::uint32_t blocks = run.count / kBlock;
  const std::intptr_t highestBase = run.last - kWindowReach<Sample>;
  if (blocks == 0 || !OnGrid(run) || highestBase < 0) {
    MixNarrower<kWrite>(run, out);
    return;
  }
  BlockWalk<kBlock> walk(run.position, run.velocity);
  const __m256i laneSteps =
      _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(walk.velocity)), LaneFrames());
  BlockGains<R<Sample>> gains(run);
  const Sample* const data = run.data;
  if (walk.windowed()) {
    for (std::uint32_t block = 0; block < blocks;
         ++block, walk.next(), gains.next(), out += 2 * kBlock) {
      // The window starts at the block's lowest index, or lower where that would read past
      // the data; the lanes' offsets from it stay below 16 either way.
      const std::intptr_t base = std::min(walk.base(), highestBase);
      const __m256i lanes = _mm256_add_epi32(_mm256_set1_epi32(walk.firstFrom(base)), laneSteps);
      PutBlock<kWrite, Sample>(WindowPairs(data + base, lanes), Weights(lanes), gains.first(),
                               gains.second(), out);
    }
  } else {
    for (std::uint32_t block = 0; block < blocks;
         ++block, walk.next(), gains.next(), out += 2 * kBlock) {
      const std::intptr_t base = walk.base();
      if (sizeof(Sample) == 1 && base < 2) {
        // The 8-bit gather reads from two values before the index: not at the data's start.
        MixScalar<kWrite>(gains.rest(walk.rest(run, kBlock)), out);
        continue;
      }
      const __m256i lanes = _mm256_add_epi32(_mm256_set1_epi32(walk.firstFrom(base)), laneSteps);
      PutBlock<kWrite, Sample>(GatherPairs(data + base, lanes), Weights(lanes), gains.first(),
                               gains.second(), out);
    }
  }
  if (run.count % kBlock != 0)
    MixNarrower<kWrite>(gains.rest(walk.rest(run, run.count % kBlock)), out);
}

}  // namespace

template <Write kWrite, typename Sample>
void MixRunAvx2(const Run<Sample>& run, std::int32_t* out) {
  MixBlocks<kWrite>(run, out);
}

template void MixRunAvx2<Write::kStore, std::int8_t>(const Run<std::int8_t>&, std::int32_t*);
template void MixRunAvx2<Write::kStore, std::int16_t>(const Run<std::int16_t>&, std::int32_t*);
template void MixRunAvx2<Write::kAdd, std::int8_t>(const Run<std::int8_t>&, std::int32_t*);
template void MixRunAvx2<Write::kAdd, std::int16_t>(const Run<std::int16_t>&, std::int32_t*);

template <Write kWrite, typename Sample>
void MixGlideAvx2(const GlideRun<Sample>& run, std::int32_t* out) {
  MixBlocks<kWrite>(run, out);
}

template void MixGlideAvx2<Write::kStore, std::int8_t>(const GlideRun<std::int8_t>&, std::int32_t*);
template void MixGlideAvx2<Write::kStore, std::int16_t>(const GlideRun<std::int16_t>&,
                                                        std::int32_t*);
template void MixGlideAvx2<Write::kAdd, std::int8_t>(const GlideRun<std::int8_t>&, std::int32_t*);
template void MixGlideAvx2<Write::kAdd, std::int16_t>(const GlideRun<std::int16_t>&, std::int32_t*);

}  // namespace brackleton

#endif
