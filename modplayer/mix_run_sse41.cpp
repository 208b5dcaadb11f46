// The per-frame loop four frames at a time with SSE4.1, the same bits as the scalar loop.
#include "modplayer/mix_blocks.h"
#include "modplayer/mix_path.h"
#include "modplayer/mix_run.h"

#if BRACKLETON_X86_MIX_PATHS
#include <immintrin.h>

#include <algorithm>

#define BRACKLETON_SSE41 __attribute__((target("sse4.1")))

namespace brackleton {
namespace {

constexpr int kBlock = 4;
constexpr std::intptr_t kWindowReach = 7;  // values past a window's first that its load reads

// Weights (1024 - f, f) as 16-bit pairs, from positions in 1/1024 sample.
BRACKLETON_SSE41 inline __m128i Weights(__m128i at) {
  const __m128i one = _mm_set1_epi32(1 << kStepFractionBits);
  const __m128i f = _mm_and_si128(at, _mm_sub_epi32(one, _mm_set1_epi32(1)));
  return _mm_add_epi32(_mm_slli_epi32(f, 16), _mm_sub_epi32(one, f));
}

// The pairs (s[i], s[i + 1]) of each lane, 8-bit values as 256x, for lanes at `at` in 1/1024
// sample from `window`'s first value, which holds at least 8 values.
BRACKLETON_SSE41 inline __m128i WindowPairs(const std::int8_t* window, __m128i at) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(window));
  // Each lane's index into bytes 1 and 3 of the lane, index + 1 in byte 3; zeros below them.
  const __m128i spread =
      _mm_setr_epi8(-128, 0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128, 12);
  const __m128i index = _mm_srli_epi32(at, kStepFractionBits);
  const __m128i control =
      _mm_add_epi32(_mm_shuffle_epi8(index, spread), _mm_set1_epi32(0x01800080));
  return _mm_shuffle_epi8(bytes, control);
}
BRACKLETON_SSE41 inline __m128i WindowPairs(const std::int16_t* window, __m128i at) {
  const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
  // Bytes 2i .. 2i + 3 of the window in each lane.
  const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  const __m128i index = _mm_shuffle_epi8(_mm_srli_epi32(at, kStepFractionBits), spread);
  const __m128i control = _mm_add_epi32(_mm_add_epi32(index, index), _mm_set1_epi32(0x03020100));
  return _mm_shuffle_epi8(values, control);
}

// The same pairs read lane by lane, for any step.
BRACKLETON_SSE41 inline std::int32_t Lane(__m128i at, int lane) {
  switch (lane) {
    case 0:
      return _mm_cvtsi128_si32(at) >> kStepFractionBits;
    case 1:
      return _mm_extract_epi32(at, 1) >> kStepFractionBits;
    case 2:
      return _mm_extract_epi32(at, 2) >> kStepFractionBits;
    default:
      return _mm_extract_epi32(at, 3) >> kStepFractionBits;
  }
}
BRACKLETON_SSE41 inline std::int32_t Pair(const std::int8_t* from) {
  std::uint16_t bytes;
  std::memcpy(&bytes, from, sizeof bytes);
  return bytes;
}
BRACKLETON_SSE41 inline std::int32_t Pair(const std::int16_t* from) {
  std::int32_t values;
  std::memcpy(&values, from, sizeof values);
  return values;
}
template <typename Sample>
BRACKLETON_SSE41 inline __m128i ReadPairs(const Sample* from, __m128i at) {
  __m128i pairs = _mm_cvtsi32_si128(Pair(from + Lane(at, 0)));
  pairs = _mm_insert_epi32(pairs, Pair(from + Lane(at, 1)), 1);
  pairs = _mm_insert_epi32(pairs, Pair(from + Lane(at, 2)), 2);
  pairs = _mm_insert_epi32(pairs, Pair(from + Lane(at, 3)), 3);
  if constexpr (sizeof(Sample) == 1) {
    const __m128i highBytes =
        _mm_setr_epi8(-128, 0, -128, 1, -128, 4, -128, 5, -128, 8, -128, 9, -128, 12, -128, 13);
    pairs = _mm_shuffle_epi8(pairs, highBytes);
  }
  return pairs;
}

// Interpolates the lanes' pairs and puts the four frames: ((s x gain) >> 16, x 256 for
// 8-bit data, which is (s x gain / 256) >> 8 with the 16-bit gain). `first` holds the gains
// of frames 0 and 1, `second` those of frames 2 and 3.
template <Write kWrite, typename Sample>
BRACKLETON_SSE41 inline void PutBlock(__m128i pairs, __m128i weights, __m128i firstGains,
                                      __m128i secondGains, std::int32_t* out) {
  const __m128i s =
      _mm_srai_epi32(_mm_madd_epi16(pairs, weights), kStepFractionBits + kSampleShift<Sample>);
  constexpr int kShift = kGainShift - kSampleShift<Sample>;
  const __m128i first =
      _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi32(s, s), firstGains), kShift);
  const __m128i second =
      _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi32(s, s), secondGains), kShift);
  auto* const to = reinterpret_cast<__m128i*>(out);
  if constexpr (kWrite == Write::kStore) {
    _mm_storeu_si128(to, first);
    _mm_storeu_si128(to + 1, second);
  } else {
    _mm_storeu_si128(to, _mm_add_epi32(_mm_loadu_si128(to), first));
    _mm_storeu_si128(to + 1, _mm_add_epi32(_mm_loadu_si128(to + 1), second));
  }
}

// A block's gains: the same for every frame, or gliding from `left` and `right` (1/4096 of a
// gain, before the block) by the run's steps, which next() adds for the block's frames.
template <typename R>
struct BlockGains;

template <typename Sample>
struct BlockGains<Run<Sample>> {
  BRACKLETON_SSE41 explicit BlockGains(const Run<Sample>& run) {
    const std::int32_t left = BlockGain<Sample>(run.leftGain),
                       right = BlockGain<Sample>(run.rightGain);
    gains = _mm_setr_epi32(left, right, left, right);
  }
  BRACKLETON_SSE41 __m128i first() const { return gains; }
  BRACKLETON_SSE41 __m128i second() const { return gains; }
  BRACKLETON_SSE41 void next() {}
  Run<Sample> rest(const Run<Sample>& r) const { return r; }
  __m128i gains;
};

template <typename Sample>
struct BlockGains<GlideRun<Sample>> {
  BRACKLETON_SSE41 explicit BlockGains(const GlideRun<Sample>& run)
      : left(run.leftFine),
        right(run.rightFine),
        leftStep(run.leftStep),
        rightStep(run.rightStep),
        leftLanes(Lanes(run.leftFine, run.leftStep)),
        rightLanes(Lanes(run.rightFine, run.rightStep)),
        leftBlock(_mm_set1_epi32(kBlock * run.leftStep)),
        rightBlock(_mm_set1_epi32(kBlock * run.rightStep)) {}
  // Frame k of the block glides for that frame and one more.
  BRACKLETON_SSE41 static __m128i Lanes(std::int32_t fine, std::int32_t step) {
    return _mm_add_epi32(_mm_set1_epi32(fine),
                         _mm_mullo_epi32(_mm_set1_epi32(step), _mm_setr_epi32(1, 2, 3, 4)));
  }
  BRACKLETON_SSE41 __m128i first() const {
    return _mm_unpacklo_epi32(_mm_srai_epi32(leftLanes, kGlideShift),
                              _mm_srai_epi32(rightLanes, kGlideShift));
  }
  BRACKLETON_SSE41 __m128i second() const {
    return _mm_unpackhi_epi32(_mm_srai_epi32(leftLanes, kGlideShift),
                              _mm_srai_epi32(rightLanes, kGlideShift));
  }
  BRACKLETON_SSE41 void next() {
    left += kBlock * leftStep;
    right += kBlock * rightStep;
    leftLanes = _mm_add_epi32(leftLanes, leftBlock);
    rightLanes = _mm_add_epi32(rightLanes, rightBlock);
  }
  GlideRun<Sample> rest(GlideRun<Sample> r) const {
    r.leftFine = left;
    r.rightFine = right;
    return r;
  }
  std::int32_t left, right;  // before the block's first frame
  std::int32_t leftStep, rightStep;
  __m128i leftLanes, rightLanes;  // each frame's own
  __m128i leftBlock, rightBlock;  // what a block adds
};

template <Write kWrite, typename Sample>
void MixScalar(const Run<Sample>& run, std::int32_t* out) {
  MixRunScalar<kWrite>(run, out);
}
template <Write kWrite, typename Sample>
void MixScalar(const GlideRun<Sample>& run, std::int32_t* out) {
  MixGlideScalar<kWrite>(run, out);
}

// Whole blocks, then the frames left through the scalar loop.
template <Write kWrite, typename Sample, template <typename> class R>
BRACKLETON_SSE41 void MixBlocks(const R<Sample>& run, std::int32_t* out) {
  // Off the 1/1024 grid (nothing the replayer makes) or too short for a window: scalar.
  const std::uint32_t blocks = run.count / kBlock;
  const std::intptr_t highestBase = run.last - kWindowReach;
  if (blocks == 0 || !OnGrid(run) || highestBase < 0) {
    MixScalar<kWrite>(run, out);
    return;
  }
  BlockWalk<kBlock> walk(run.position, run.velocity);
  const auto step = static_cast<std::int32_t>(walk.velocity);
  const __m128i laneSteps = _mm_setr_epi32(0, step, 2 * step, 3 * step);
  BlockGains<R<Sample>> gains(run);
  const Sample* const data = run.data;
  if (walk.windowed()) {
    for (std::uint32_t block = 0; block < blocks;
         ++block, walk.next(), gains.next(), out += 2 * kBlock) {
      // The window starts at the block's lowest index, or lower where that would read past
      // the data; the lanes' offsets from it stay below 8 either way.
      const std::intptr_t base = std::min(walk.base(), highestBase);
      const __m128i lanes = _mm_add_epi32(_mm_set1_epi32(walk.firstFrom(base)), laneSteps);
      PutBlock<kWrite, Sample>(WindowPairs(data + base, lanes), Weights(lanes), gains.first(),
                               gains.second(), out);
    }
  } else {
    for (std::uint32_t block = 0; block < blocks;
         ++block, walk.next(), gains.next(), out += 2 * kBlock) {
      const std::intptr_t base = walk.base();
      const __m128i lanes = _mm_add_epi32(_mm_set1_epi32(walk.firstFrom(base)), laneSteps);
      PutBlock<kWrite, Sample>(ReadPairs(data + base, lanes), Weights(lanes), gains.first(),
                               gains.second(), out);
    }
  }
  if (run.count % kBlock != 0)
    MixScalar<kWrite>(gains.rest(walk.rest(run, run.count % kBlock)), out);
}

}  // namespace

template <Write kWrite, typename Sample>
void MixRunSse41(const Run<Sample>& run, std::int32_t* out) {
  MixBlocks<kWrite>(run, out);
}

template void MixRunSse41<Write::kStore, std::int8_t>(const Run<std::int8_t>&, std::int32_t*);
template void MixRunSse41<Write::kStore, std::int16_t>(const Run<std::int16_t>&, std::int32_t*);
template void MixRunSse41<Write::kAdd, std::int8_t>(const Run<std::int8_t>&, std::int32_t*);
template void MixRunSse41<Write::kAdd, std::int16_t>(const Run<std::int16_t>&, std::int32_t*);

template <Write kWrite, typename Sample>
void MixGlideSse41(const GlideRun<Sample>& run, std::int32_t* out) {
  MixBlocks<kWrite>(run, out);
}

template void MixGlideSse41<Write::kStore, std::int8_t>(const GlideRun<std::int8_t>&,
                                                        std::int32_t*);
template void MixGlideSse41<Write::kStore, std::int16_t>(const GlideRun<std::int16_t>&,
                                                         std::int32_t*);
template void MixGlideSse41<Write::kAdd, std::int8_t>(const GlideRun<std::int8_t>&, std::int32_t*);
template void MixGlideSse41<Write::kAdd, std::int16_t>(const GlideRun<std::int16_t>&,
                                                       std::int32_t*);

}  // namespace brackleton

#endif
