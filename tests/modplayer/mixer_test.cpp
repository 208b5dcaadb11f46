/*
 * Checks the voice mixer, the 16-bit clipper and the tick-driven renderer against values worked
 * out by hand, by formula or by a slow second model. Mixer tests fill in the channels of a zeroed
 * player directly and mix through a helper that guards the end of the buffer; rendering tests
 * write a song to bytes, load it and let its ticks set the channels up. Position, direction and
 * loop bounds live on in the player between calls, so many tests check the state left behind as
 * well as the sound. Each fixture keeps one static player for its whole suite, so a test must set
 * up what it needs before it mixes or renders.
 */
#include "modplayer/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/loader.h"
#include "modplayer/mix_path.h"
#include "modplayer/sequencer.h"
#include "tests/modplayer/mix_path_params.h"

namespace brackleton {
namespace {

using modfile::Entry;
using modfile::Instrument;
using modfile::Sample;
using modfile::Song;

constexpr std::int64_t kOne = std::int64_t{1} << kPositionFractionBits;

// Sample positions in the voice's fixed point, from whole samples and 1/1024ths.
constexpr std::int64_t At(std::int64_t whole, std::int64_t fine = 0) {
  // The 1/1024 unit matches the step: a step of 1024 moves one whole sample per frame. At(19, 768)
  // is 19.75. The division is exact only while kPositionFractionBits is at least 10.
  return whole * kOne + fine * (kOne / 1024);
}

// Voice data stored in a vector of exactly end + 1 values, so AddressSanitizer sees any read
// past the stored data.
template <typename Sample>
struct VoiceData {
  std::vector<Sample> values;
  // Channels take plain bytes, and kSample16Bit in the flags says how wide a value is. The pointer
  // leads into this vector, so the object must outlive the mixing and its values must not be
  // resized meanwhile.
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(values.data()); }
};

// Every test of the mixer runs on every mix path: the scalar loop and each vector path the
// processor offers.
class Mixer : public OnEachMixPath {
 protected:
  void SetUp() override {
    OnEachMixPath::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested here before
    // going on with a path the processor may lack.
    if (IsSkipped()) return;
    // The player is static and still holds the voices of the test before. Zeroing it makes the
    // other 31 channels inactive, so a test hears only what it sets up.
    std::memset(&player_, 0, sizeof player_);
    player_.mixPath = GetParam();
  }

  // Sets up channel 0 as a playing voice at full volume, hard left, with no restart pending, and
  // returns it so that a test can change single fields before mixing. For a voice that starts
  // backwards the caller must pass end and loopStart already swapped, because the mixer holds them
  // that way round in that direction.
  Channel& voice(const std::uint8_t* data, std::uint32_t end, std::uint32_t loopStart,
                 std::uint8_t flags, std::uint16_t step, std::int64_t position = 0) {
    Channel& v = player_.channels[0];
    v.active = 1;
    v.sampleData = data;
    v.end = end;
    v.loopStart = loopStart;
    v.flags = flags;
    v.pendingStart = kNoPendingStart;
    v.step = step;
    v.finalVolume = 128;
    v.finalPan = 0;  // everything left
    v.position = position;
    return v;
  }

  // Mixes one request and returns its left and right values in turn. Calling it again goes on from
  // the state the last call left, which is how tests split one sound over several requests.
  std::vector<std::int32_t> mix(std::uint32_t frames) {
    // The fill also covers the frames themselves, so a frame the mixer fails to write shows up as
    // this pattern instead of passing for silence. The two extra values stand for one frame beyond
    // the request.
    std::vector<std::int32_t> out(2 * frames + 2, 0x5A5A5A5A);
    const std::int32_t* after = MixVoices(player_, frames, out.data());
    EXPECT_EQ(after, out.data() + 2 * frames);
    EXPECT_EQ(out[2 * frames], 0x5A5A5A5A) << "wrote past the request";
    out.resize(2 * frames);
    return out;
  }

  // Left channel values divided back into sample values (pan 0, volume 128, 8-bit data whose
  // values are their indices): out = i x 128 x 255 x 256 / 65,536 = i x 127.5, floored.
  static std::vector<int> Indices(const std::vector<std::int32_t>& out) {
    // Doubling and adding 1 undoes the floor: index 1 gives 127, and 127 x 2 + 1 = 255 divides to
    // 1; index 2 gives 255, and 511 / 255 is 2. A position between two samples comes out as the
    // lower index, since interpolation between neighbours 1 apart rounds down.
    std::vector<int> result;
    for (std::size_t i = 0; i < out.size(); i += 2)
      result.push_back(static_cast<int>((out[i] * 2 + 1) / 255));
    return result;
  }

  // Values equal their indices, so the output tells which sample was read. The count must stay at
  // 128 or less for the values to fit 8 bits.
  static VoiceData<std::int8_t> Ramp(int count) {
    VoiceData<std::int8_t> d;
    for (int i = 0; i < count; ++i) d.values.push_back(static_cast<std::int8_t>(i));
    return d;
  }

  static ModulePlayer player_;
};

ModulePlayer Mixer::player_;

TEST_P(Mixer, WholeStepsReadWholeSamplesWithTheGain) {
  // The sixth value is only the neighbour of the last played sample: end is 5, so it is never a
  // frame of its own.
  const VoiceData<std::int16_t> d{{1000, -1000, 32767, -32768, 5, 0}};
  voice(d.bytes(), 5, 0, kSample16Bit, 1024);
  player_.channels[0].finalVolume = 100;
  player_.channels[0].finalPan = 40;
  const auto out = mix(5);
  for (int i = 0; i < 5; ++i) {
    // Left gain is 255 - pan, here 215, and right gain is pan itself. The shift rounds down, so
    // negative samples move away from zero: -1000 x 100 x 215 / 65,536 = -328.06 gives -329.
    EXPECT_EQ(out[2 * i], (d.values[i] * 100 * 215) >> 16) << i;
    EXPECT_EQ(out[2 * i + 1], (d.values[i] * 100 * 40) >> 16) << i;
  }
}

TEST_P(Mixer, PanGains) {
  const VoiceData<std::int16_t> d{{32767, 32767}};
  const struct {
    std::uint8_t pan;
    // 32767 x 128 x 255 / 65,536 = 16319.5, floored. Pan 128 is not quite the middle: left gets
    // 127 and right 128, hence 8127 against 8191.
    std::int32_t left, right;
  } cases[] = {{0, 16319, 0}, {128, 8127, 8191}, {255, 0, 16319}};
  for (const auto& c : cases) {
    voice(d.bytes(), 1, 0, kSample16Bit, 1024).finalPan = c.pan;
    const auto out = mix(1);
    EXPECT_EQ(out[0], c.left) << int{c.pan};
    EXPECT_EQ(out[1], c.right) << int{c.pan};
  }
}

TEST_P(Mixer, InterpolatesWithTheTopSixteenFractionBits) {
  // 16-bit neighbours 65,535 apart: the product needs more than 32 bits.
  const VoiceData<std::int16_t> wide{{-32768, 32767, 0}};
  const VoiceData<std::int8_t> narrow{{-128, 127, 0}};
  for (std::int64_t fine : {0, 1, 256, 512, 1023}) {
    for (bool sixteen : {true, false}) {
      const std::int64_t s0 = sixteen ? -32768 : -128;
      const std::int64_t s1 = sixteen ? 32767 : 127;
      voice(sixteen ? wide.bytes() : narrow.bytes(), 2, 0, sixteen ? kSample16Bit : 0, 1024,
            At(0, fine));
      player_.channels[0].finalPan = 255;
      const auto out = mix(1);
      // A 1/1024th is 64 of the 65,536 parts used for interpolating. Halfway, 512 gives 32,768,
      // and between -32768 and 32767 that makes -32768 + 32767 = -1.
      const std::int64_t f = fine * 64;  // top 16 bits of the fraction
      const std::int64_t s = s0 + (((s1 - s0) * f) >> 16);
      // 8-bit data is scaled by 256 after interpolating, not before, so the interpolated value is
      // already rounded to a whole 8-bit step. Scaling first would keep finer values and give
      // different output.
      const std::int64_t gain = 128 * 255 * (sixteen ? 1 : 256);
      EXPECT_EQ(out[1], (s * gain) >> 16) << fine << (sixteen ? " 16-bit" : " 8-bit");
      EXPECT_EQ(out[0], 0);
    }
  }
}

TEST_P(Mixer, OneShotStopsExactlyWhereItEnds) {
  const auto d = Ramp(11);
  // From 3 to an end of 10 leaves seven frames, samples 3 to 9. Value 10 is stored but not played,
  // because a forward voice ends as soon as its whole position reaches end.
  voice(d.bytes(), 10, 0, 0, 1024, At(3));
  const auto out = mix(20);
  const auto got = Indices(out);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(got[i], i < 7 ? i + 3 : 0) << i;
  EXPECT_EQ(player_.channels[0].active, 0);
  // An ended voice stays silent, and the request is still filled with zeros over the helper's
  // pattern.
  EXPECT_EQ(mix(4), std::vector<std::int32_t>(8, 0));
}

TEST_P(Mixer, ForwardLoopWrapsByTheLoopLength) {
  const auto d = Ramp(94);
  voice(d.bytes(), 93, 30, kForwardLoop, 2048, At(80));
  const auto got = Indices(mix(12));
  // After 92 comes 94 - 63 = 31.
  const std::vector<int> expected = {80, 82, 84, 86, 88, 90, 92, 31, 33, 35, 37, 39};
  EXPECT_EQ(got, expected);
  // The last frame read 39, and the position has already moved on by 2 to where the next request
  // starts.
  EXPECT_EQ(player_.channels[0].position, At(41));
}

TEST_P(Mixer, PingPongReflectsAtBothEnds) {
  const auto d = Ramp(21);
  // Loop 10..20 at half a sample per frame, from 19.75: 20.25 turns to 19.75.
  Channel& v = voice(d.bytes(), 20, 10, kPingPongLoop, 512, At(19, 768));
  // The single frame is read at 19.75, and the turn comes after it. The mixer does that turn
  // before returning instead of leaving it for the next request, so the position is 19.75 again
  // but the voice now runs backwards.
  mix(1);
  EXPECT_EQ(v.position, At(19, 768));
  EXPECT_TRUE(v.flags & kBackwards);
  // Turning swaps the two bounds, so end is the boundary ahead in either direction: 10 while going
  // back, 20 again after the second turn.
  EXPECT_EQ(v.end, 10u);
  EXPECT_EQ(v.loopStart, 20u);
  // Backwards at a whole sample per frame from 10.5: 9.5 turns to 10.5.
  v.step = 1024;
  v.position = At(11, 512);
  const auto got = Indices(mix(3));
  EXPECT_EQ(got, (std::vector<int>{11, 10, 10}));
  EXPECT_EQ(v.position, At(11, 512));
  EXPECT_FALSE(v.flags & kBackwards);
  EXPECT_EQ(v.end, 20u);
  EXPECT_EQ(v.loopStart, 10u);
}

TEST_P(Mixer, BackwardsVoiceOnItsLoopStartMixesOneMoreFrameThere) {
  const auto d = Ramp(21);
  // The boundary tests differ by direction: forwards a voice arrives at position >= end, backwards
  // only below end. So 10 is still played, then 9 reflects to 2 x 10 - 9 = 11.
  Channel& v = voice(d.bytes(), 10, 20, kPingPongLoop | kBackwards, 1024, At(10));
  const auto got = Indices(mix(3));
  EXPECT_EQ(got, (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(v.position, At(13));
  EXPECT_FALSE(v.flags & kBackwards);
}

TEST_P(Mixer, RestartWhileBackwardsReflectsFromTheLoopStart) {
  const auto d = Ramp(21);
  // Loop 8..20, fields swapped while backwards; from 0 it turns to 16 and plays forwards.
  Channel& v = voice(d.bytes(), 8, 20, kPingPongLoop | kBackwards, 1024, At(15));
  // The pending start replaces the position of 15 but leaves the direction alone. Position 0 is
  // therefore below the backwards end of 8 and reflects to 2 x 8 - 0 = 16.
  v.pendingStart = 0;
  EXPECT_EQ(Indices(mix(3)), (std::vector<int>{16, 17, 18}));
  EXPECT_EQ(v.pendingStart, kNoPendingStart);
  EXPECT_FALSE(v.flags & kBackwards);
  EXPECT_EQ(v.end, 20u);
}

TEST_P(Mixer, PingPongTurningExactlyOnItsEndReadsNothingPastTheData) {
  for (bool sixteen : {false, true}) {
    // Exactly end + 1 values: the turn at 8 reads value 8 alone.
    const VoiceData<std::int8_t> narrow{{0, 10, 20, 30, 40, 50, 60, 70, 80}};
    const VoiceData<std::int16_t> wide{{0, 10, 20, 30, 40, 50, 60, 70, 80}};
    // Steps of 2 from 6 land exactly on 8, which reflects onto itself. With a fraction of zero the
    // next value adds nothing to the result, and fetching it would leave the data.
    Channel& v = voice(sixteen ? wide.bytes() : narrow.bytes(), 8, 4,
                       kPingPongLoop | (sixteen ? kSample16Bit : 0), 2048, At(6));
    v.finalPan = 255;
    const auto out = mix(4);
    const int scale = sixteen ? 1 : 256;
    const int expected[] = {60, 80, 60, 40};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(out[2 * i + 1], (expected[i] * scale * 128 * 255) >> 16) << i;
  }
}

TEST_P(Mixer, BackwardsVoicePassingALoopStartOfZeroTurnsRound) {
  // A backwards voice passing a loop start of 0 turns there instead of running off.
  const auto d = Ramp(9);
  // The position has to be signed for this: 0 - 1.5 is -1.5, which must compare as below 0 and
  // reflect to 1.5.
  Channel& v = voice(d.bytes(), 8, 0, kPingPongLoop, 1536, At(7));
  const auto got = Indices(mix(12));
  // 7, 8.5 -> 7.5 back, 6, 4.5, 3, 1.5, 0, -1.5 -> 1.5 forward, 3, 4.5, 6, 7.5
  EXPECT_EQ(got, (std::vector<int>{7, 7, 6, 4, 3, 1, 0, 1, 3, 4, 6, 7}));
  EXPECT_GE(v.position, 0);
}

TEST_P(Mixer, StartsFarPastTheEnd) {
  const auto d = Ramp(21);
  {
    Channel& v = voice(d.bytes(), 20, 10, 0, 1024);
    // The position given to voice() no longer matters here; the pending start takes its place when
    // the voice is next mixed.
    v.pendingStart = 65280;
    EXPECT_EQ(mix(4), std::vector<std::int32_t>(8, 0));
    EXPECT_EQ(v.active, 0);
  }
  {
    // Forward loop 10..20 from 65,280: whole loop lengths back to 10 + (65,280 - 20) mod 10.
    Channel& v = voice(d.bytes(), 20, 10, kForwardLoop, 1024);
    v.pendingStart = 65280;
    EXPECT_EQ(Indices(mix(3)), (std::vector<int>{10, 11, 12}));
  }
  {
    // Ping-pong 10..20 from 65,283: period 20; 65,283 = 20 + 3263 x 20 + 3 turns to 17 backwards.
    Channel& v = voice(d.bytes(), 20, 10, kPingPongLoop, 1024);
    v.pendingStart = 65283;
    EXPECT_EQ(Indices(mix(3)), (std::vector<int>{17, 16, 15}));
    EXPECT_TRUE(v.flags & kBackwards);
  }
  {
    // A restart beyond the loop end while backwards turns at the end: 23 -> 17, still backwards.
    Channel& v = voice(d.bytes(), 10, 20, kPingPongLoop | kBackwards, 1024, At(12));
    // Going backwards, 23 is not below end, so the usual boundary test would not catch it, yet the
    // data stops at index 20. The mixer has to check the other bound as well on a restart.
    v.pendingStart = 23;
    EXPECT_EQ(Indices(mix(3)), (std::vector<int>{17, 16, 15}));
    EXPECT_TRUE(v.flags & kBackwards);
  }
}

TEST_P(Mixer, ZeroStepAndEmptyLoopsNeitherDivideNorHang) {
  const auto d = Ramp(21);
  {
    // Sample 5 is not zero, but a voice that does not move is mixed as silence. It stays active
    // with its position kept, so a later step could set it going again.
    Channel& v = voice(d.bytes(), 20, 10, kForwardLoop, 0, At(5));
    EXPECT_EQ(mix(100), std::vector<std::int32_t>(200, 0));
    EXPECT_EQ(v.position, At(5));
    EXPECT_EQ(v.active, 1);
  }
  for (std::uint8_t loop : {kForwardLoop, kPingPongLoop}) {
    // Loop start and end are both 10. Taking off a loop length of zero would never bring the
    // position below end, so the voice must end there like a one-shot, after samples 8 and 9.
    Channel& v = voice(d.bytes(), 10, 10, loop, 1024, At(8));
    const auto got = Indices(mix(5));
    EXPECT_EQ(got, (std::vector<int>{8, 9, 0, 0, 0})) << int{loop};
    EXPECT_EQ(v.active, 0);
  }
}

TEST_P(Mixer, SumsAllThirtyTwoVoices) {
  const VoiceData<std::int16_t> d{{1000, 1000}};
  for (int c = 0; c < kChannelCount; ++c) {
    Channel& v = player_.channels[c];
    v = Channel{};
    // Every third channel is set up in full but inactive, so the sum is wrong if the mixer adds
    // one in or stops at the first gap.
    v.active = c % 3 != 0;
    v.sampleData = d.bytes();
    v.end = 1;
    v.flags = kSample16Bit | kForwardLoop;
    v.pendingStart = kNoPendingStart;
    v.step = 1024;
    v.finalVolume = static_cast<std::uint16_t>(c * 4);
    v.finalPan = static_cast<std::uint8_t>(c * 8);
  }
  std::int32_t left = 0, right = 0;
  for (int c = 0; c < kChannelCount; ++c) {
    if (c % 3 == 0) continue;
    // Each voice is shifted down before it is added, as the mixer does. Shifting the total once
    // would keep fractions that the separate roundings drop.
    left += (1000 * c * 4 * (255 - c * 8)) >> 16;
    right += (1000 * c * 4 * c * 8) >> 16;
  }
  const auto out = mix(3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[2 * i], left);
    EXPECT_EQ(out[2 * i + 1], right);
  }
}

// A frame-by-frame model written from the algorithm's description: 32.32 position, boundary
// tested before every frame, and after a request's last frame only the one boundary that frame
// reached. The mixer's segments must give the same output and end state.
struct ModelVoice {
  std::int64_t position;  // 32.32
  std::uint32_t end, loopStart;
  std::uint8_t flags;
  bool active = true;
};

// Plays one voice into a fresh buffer and leaves its end state in `v`, so successive calls follow
// successive requests. It knows nothing of pending starts: the caller puts the start in the
// position instead. Loops must not be empty, since `handle` would then never finish for a forward
// loop.
std::vector<std::int32_t> Model(ModelVoice& v, const std::vector<std::int16_t>& data, bool sixteen,
                                std::uint16_t step, int volume, int pan, std::uint32_t frames) {
  std::vector<std::int32_t> out(2 * frames, 0);
  const int scale = sixteen ? 1 : 256;
  const std::int32_t left = volume * (255 - pan) * scale, right = volume * pan * scale;
  const auto arrived = [&] {
    const std::int64_t whole = v.position >> 32;
    return v.flags & kBackwards ? whole < std::int64_t{v.end} : whole >= std::int64_t{v.end};
  };
  const auto turn = [&] {
    if (v.flags & kPingPongLoop) {
      // Mirrors the position about the boundary just reached: with end 20, 20.25 becomes 19.75.
      // The swap then makes the other end of the loop the next boundary.
      v.position = 2 * (std::int64_t{v.end} << 32) - v.position;
      v.flags ^= kBackwards;
      std::swap(v.end, v.loopStart);
    } else if (v.flags & kForwardLoop) {
      v.position -= std::int64_t{v.end - v.loopStart} << 32;
    } else {
      v.active = false;
    }
  };
  const auto handle = [&] {
    while (v.active && arrived()) turn();
  };
  for (std::uint32_t n = 0; n < frames; ++n) {
    handle();
    if (!v.active) break;
    const std::int64_t i = v.position >> 32;
    const std::int64_t f = (v.position >> 16) & 0xFFFF;
    // The checked access makes the model throw if it ever strays outside the data, rather than
    // agree with a mixer that reads there too.
    const std::int64_t s0 = data.at(static_cast<std::size_t>(i));
    // After a turn exactly on end, i is the last stored value and i + 1 does not exist. A zero
    // fraction makes the neighbour irrelevant, so it is not fetched.
    const std::int64_t s1 = f == 0 ? s0 : data.at(static_cast<std::size_t>(i + 1));
    const auto s = static_cast<std::int32_t>(s0 + (((s1 - s0) * f) >> 16));
    out[2 * n] += (s * left) >> 16;
    out[2 * n + 1] += (s * right) >> 16;
    // Turns 1/1024ths of a sample into 32.32: a step of 1024 becomes 2^32, one whole sample.
    const std::int64_t velocity = std::int64_t{step} << 22;
    v.position += v.flags & kBackwards ? -velocity : velocity;
    // One turn only, even if the voice is still outside. On a loop from 20 to 21 at 1.5 samples a
    // frame, 20.9 goes to 22.4 and turns to 19.6, below the loop; `handle` turns it again when the
    // next request begins.
    if (n + 1 == frames && arrived()) turn();
  }
  return out;
}

TEST_P(Mixer, MatchesAFrameByFrameModel) {
  // The fixed seed gives every mix path the same trials and makes a failing trial number
  // repeatable.
  std::mt19937 random(1234);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  for (int trial = 0; trial < 400; ++trial) {
    // Width changes every trial, loop type runs in threes and the wide step range comes every
    // fifth trial, so all their combinations turn up within 30 trials.
    const bool sixteen = trial % 2 == 0;
    const std::uint8_t loop =
        std::array<std::uint8_t, 3>{0, kForwardLoop, kPingPongLoop}[trial % 3];
    const auto end = static_cast<std::uint32_t>(pick(2, 300));
    // Kept below end, because the model cannot handle an empty loop; those have a test of their
    // own.
    const auto loopStart = static_cast<std::uint32_t>(pick(0, static_cast<int>(end) - 1));
    std::vector<std::int16_t> values;
    for (std::uint32_t i = 0; i <= end; ++i)
      values.push_back(static_cast<std::int16_t>(sixteen ? pick(-32768, 32767) : pick(-128, 127)));
    VoiceData<std::int8_t> narrow;
    for (std::int16_t x : values) narrow.values.push_back(static_cast<std::int8_t>(x));
    const VoiceData<std::int16_t> wide{values};
    // Doubled picks reach 65,534, just inside 16 bits and almost 64 samples a frame, so a step can
    // jump over short loops many times. The start below may also lie up to 40 samples past end.
    const auto step = static_cast<std::uint16_t>(pick(1, trial % 5 == 0 ? 32767 : 3000) * 2);
    const auto start = static_cast<std::uint32_t>(pick(0, static_cast<int>(end) + 40));
    const int volume = pick(0, 128), pan = pick(0, 255);

    // Channel 0, mixed first, is a one-shot that ends 5 frames in; the voice under test on
    // channel 1 adds to it.
    const VoiceData<std::int16_t> shortOne{{1000, 1000, 1000, 1000, 1000, 0}};
    voice(shortOne.bytes(), 5, 0, kSample16Bit, 1024).finalPan = 64;
    player_.channels[1] = player_.channels[0];
    Channel& v = player_.channels[1];
    v.sampleData = sixteen ? wide.bytes() : narrow.bytes();
    v.end = end;
    v.loopStart = loopStart;
    v.flags = static_cast<std::uint8_t>(loop | (sixteen ? kSample16Bit : 0));
    v.step = step;
    v.pendingStart = start;
    v.finalVolume = static_cast<std::uint16_t>(volume);
    v.finalPan = static_cast<std::uint8_t>(pan);
    ModelVoice model{std::int64_t{start} << 32, end, loopStart, v.flags};
    // Counts the one-shot's remaining frames across requests: one is used by the request of 1
    // frame, the other four by the request of 7.
    std::uint32_t firstVoiceLeft = 5;
    // The requests cover a single frame, a short run, a long run, nothing at all and a longer run.
    // The request for 0 frames must leave the voice as it was, since the model does no turn
    // without a frame.
    for (std::uint32_t frames : {1u, 7u, 300u, 0u, 1000u}) {
      const auto got = mix(frames);
      auto expected = Model(model, values, sixteen, step, volume, pan, frames);
      for (std::uint32_t i = 0; i < frames && firstVoiceLeft > 0; ++i, --firstVoiceLeft) {
        expected[2 * i] += (1000 * 128 * 191) >> 16;
        expected[2 * i + 1] += (1000 * 128 * 64) >> 16;
      }
      ASSERT_EQ(got, expected) << "trial " << trial << ", " << frames << " frames";
      ASSERT_EQ(v.active != 0, model.active) << "trial " << trial;
      // An ended voice is not compared further: its position and direction no longer matter, and
      // the model may leave them different.
      if (!model.active) break;
      // The model has 32 fraction bits, so the extra ones are shifted away before comparing with
      // the mixer's position.
      ASSERT_EQ(v.position, model.position >> (32 - kPositionFractionBits))
          << "trial " << trial << " end " << end << " loop " << loopStart << " step " << step
          << " start " << start << " frames " << frames << " flags " << int{v.flags}
          << " model flags " << int{model.flags};
      ASSERT_EQ(v.flags, model.flags) << "trial " << trial;
      ASSERT_EQ(v.end, model.end) << "trial " << trial;
    }
  }
}

TEST(ClipToPcm16, ClampsToPlusMinus32500) {
  const std::int32_t in[] = {0, 32500, -32500, 32501, -40000, 1 << 30, -1, 7};
  const std::int16_t expected[] = {0, 32500, -32500, 32500, -32500, 32500, -1, 7};
  std::int16_t out[9];
  // Stands just past the eight samples to catch a write beyond the size.
  out[8] = 99;
  ClipToPcm16(in, out, 16);  // 16 bytes: 8 samples
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(out[8], 99);
  out[0] = 99;
  // The size is in bytes and one byte holds no whole sample. The input here would clip to 32500,
  // so a write could not be mistaken for the 99.
  ClipToPcm16(in + 1, out, 1);
  EXPECT_EQ(out[0], 99) << "a size below 2 writes nothing";
}

TEST(ClipToPcm16, EveryLengthClampsTheSame) {
  // Lengths around the sixteen- and eight-at-a-time blocks, with the extremes of 32 bits in
  // every place.
  std::vector<std::int32_t> in;
  // 27 is 16 + 8 + 3, so the longest length needs a block of each size and a remainder. The
  // extremes come round every three values, which shares no factor with 8 or 16, and the values
  // between them run from -28,600 to 33,800, of which only the last is clipped.
  for (int i = 0; i < 27; ++i)
    in.push_back(i % 3 == 0 ? INT32_MIN : i % 3 == 1 ? INT32_MAX : (i - 13) * 2600);
  for (std::uint32_t count = 0; count <= in.size(); ++count) {
    std::vector<std::int16_t> out(count + 1, 99);
    ClipToPcm16(in.data(), out.data(), 2 * count);
    for (std::uint32_t i = 0; i < count; ++i)
      EXPECT_EQ(out[i], std::clamp(in[i], -32500, 32500)) << count << " " << i;
    EXPECT_EQ(out[count], 99) << count;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Mixer, ::testing::ValuesIn(kMixPaths), MixPathTestName);

// The loader gives each player the widest path this processor has, as the kernel lists its
// features, not as the replayer's own check of them says.
TEST(MixPaths, TheLoaderTakesTheWidestPathTheProcessorHas) {
  MixPath expected = MixPath::kScalar;
  if (BRACKLETON_X86_MIX_PATHS) {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    // Reads up to the first line that starts with "flags"; the loop body is empty because the test
    // does the work. If the file cannot be opened, the line stays empty and the test is skipped.
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    if (line.empty()) GTEST_SKIP() << "no /proc/cpuinfo to learn the processor's features from";
    std::istringstream words(line);
    bool sse41 = false, avx2 = false;
    for (std::string word; words >> word;) {
      sse41 = sse41 || word == "sse4_1";
      avx2 = avx2 || word == "avx2";
    }
    // AVX2 counts only together with SSE4.1, so a processor listing it alone would be expected to
    // use the scalar path.
    expected = sse41 && avx2 ? MixPath::kAvx2 : sse41 ? MixPath::kSse41 : MixPath::kScalar;
  }
  modfile::Song song;
  song.patterns = {modfile::Pattern{.rowCount = 1}};
  std::vector<std::uint8_t> copy = modfile::Write(song);
  static ModulePlayer player;  // large
  ASSERT_TRUE(LoadModule(player, copy.data(), copy.size()).accepted);
  EXPECT_EQ(MixPathName(player.mixPath), std::string(MixPathName(expected)));
  // Comparing with <= relies on the MixPath values running from narrowest to widest, with kScalar
  // first.
  for (MixPath path : kMixPaths)
    EXPECT_EQ(MixPathAvailable(path), path <= expected) << MixPathName(path);
}

// Rendering: ticks run at the exact frame where they begin.
class Render : public OnEachMixPath {
 protected:
  // Loads `image_` and starts it on the path under test.
  void start() {
    ASSERT_TRUE(LoadModule(player_, image_.data(), image_.size()).accepted);
    EXPECT_EQ(player_.mixPath, WidestMixPath());
    // Must come after LoadModule, which sets the path to the widest one; set earlier, it would be
    // overwritten and every case would test the same path.
    player_.mixPath = GetParam();
    StartPlayback(player_, 0);
  }

  // At the default speed of 1 a row lasts one tick, so the note on row 1 begins with the second
  // tick. The sample is a looped constant of 100, so once it sounds, no frame falls to zero
  // whatever the pitch.
  void load(std::uint8_t tempo, std::uint8_t speed = 1) {
    Song song;
    song.tempo = tempo;
    song.speed = speed;
    song.instruments = {
        Instrument{.samples = {Sample{.data = std::vector<int>(64, 100), .flags = kForwardLoop}}}};
    // The note starts on the second tick.
    song.patterns = {
        {.rowCount = 64, .rows = {{}, {Entry{.channel = 0, .note = 49, .instrument = 1}}}}};
    image_ = modfile::Write(song);
    start();
  }

  static ModulePlayer player_;
  std::vector<std::uint8_t> image_;
};

ModulePlayer Render::player_;

TEST_P(Render, SilenceWhileNotPlaying) {
  load(125);
  StopPlayback(player_);
  // Filled with 3 so that the zeros must have been written by the render call. Neither tick
  // counter may move while playback is stopped.
  std::vector<std::int32_t> out(200, 3);
  RenderFrames(player_, 100, out.data());
  EXPECT_EQ(out, std::vector<std::int32_t>(200, 0));
  EXPECT_EQ(player_.tickCounter, 0);
  EXPECT_EQ(player_.tickSampleCounter, 0u);
}

TEST_P(Render, Tempo125TicksAre882FramesAndSplitRequests) {
  load(125);
  std::vector<std::int32_t> out(2 * 1100, 0);
  RenderFrames(player_, 582, out.data());  // tick 0 runs; 300 frames of it are left
  EXPECT_EQ(player_.row, 0u);
  // The counter holds what is left of the tick in 1/256ths of a frame: 882 - 582 = 300 frames.
  EXPECT_EQ(player_.tickSampleCounter, 300u * 256);
  RenderFrames(player_, 1100, out.data());
  EXPECT_EQ(player_.row, 1u);
  // The second request spends 300 frames finishing tick 0 and 800 on tick 1, leaving 882 - 800 =
  // 82.
  EXPECT_EQ(player_.tickSampleCounter, 82u * 256);
  // The note of tick 1 sounds from frame 300 of this request exactly.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(out[2 * i], 0) << i;
  for (int i = 300; i < 1100; ++i) ASSERT_NE(out[2 * i], 0) << i;
}

TEST_P(Render, Tempo32CarriesTheFractionFromTickToTick) {
  load(32, 255);  // ticks only, no row changes
  std::vector<int> starts;
  std::int32_t frame[2];
  std::uint8_t lastTick = player_.tickCounter;
  // Rendering frame by frame finds the exact frame on which a tick runs: the counter changes
  // during the call that renders its first frame. The value taken before the loop lets tick 0
  // count as starting at frame 0.
  for (int n = 0; starts.size() < 17; ++n) {
    RenderFrames(player_, 1, frame);
    if (player_.tickCounter != lastTick) starts.push_back(n);
    lastTick = player_.tickCounter;
  }
  int longTicks = 0;
  for (int t = 0; t < 17; ++t)
    EXPECT_EQ(starts[t], static_cast<int>(std::int64_t{t} * 882000 / 256)) << t;
  for (int t = 0; t < 16; ++t) {
    // A tick is 882,000 / 256 = 3445.3125 frames. The fraction builds up until the fourth tick
    // lasts 3446, and over sixteen ticks 16 x 0.3125 = 5 of them are long. Dropping the fraction
    // at each tick would leave none.
    const int length = starts[t + 1] - starts[t];
    EXPECT_TRUE(length == 3445 || length == 3446) << length;
    longTicks += length == 3446;
  }
  EXPECT_EQ(longTicks, 5);
}

TEST_P(Render, ChunkingDoesNotChangeTheOutput) {
  load(125, 3);
  std::vector<std::int32_t> whole(2 * 5000);
  RenderFrames(player_, 5000, whole.data());
  load(125, 3);
  std::vector<std::int32_t> pieces(2 * 5000);
  std::uint32_t done = 0;
  // Pieces of 1, 4, 13, 40 and so on up to 3280 frames, then the last 84, so the cuts fall at
  // unrelated places within the ticks.
  for (std::uint32_t chunk = 1; done < 5000; chunk = chunk * 3 + 1) {
    const std::uint32_t k = std::min(chunk, 5000 - done);
    RenderFrames(player_, k, pieces.data() + 2 * done);
    done += k;
  }
  EXPECT_EQ(whole, pieces);
}

// One channel at speed 4: C-7 (step 1,552, about 1.5 samples a frame) on a ping-pong loop of
// one sample, 20..21, then retriggers on every tick of rows 1..7 (from tick 4).
Song PingPongRetriggerSong() {
  Song song;
  song.channelCount = 1;
  song.speed = 4;
  song.tempo = 125;
  std::vector<int> ramp;
  for (int i = 0; i < 21; ++i) ramp.push_back(5 * i);
  song.instruments = {
      Instrument{.samples = {Sample{.data = ramp, .loopStart = 20, .flags = kPingPongLoop}}}};
  modfile::Pattern pattern{.rowCount = 8,
                           .rows = {{Entry{.channel = 0, .note = 85, .instrument = 1}}}};
  for (int r = 1; r < 8; ++r)
    pattern.rows.push_back({Entry{.channel = 0, .effect = effect::kRetrigger, .parameter = 1}});
  song.patterns = {pattern};
  return song;
}

// Tiny loops at high pitches, 8- and 16-bit, with retriggers, sample offsets and note restarts
// landing while voices play backwards or wait past a boundary.
Song RestartHeavySong() {
  Song song;
  song.channelCount = 4;
  song.speed = 3;
  song.tempo = 131;
  std::vector<int> wave8, wave16;
  for (int i = 0; i < 40; ++i) {
    // Stays within -100 to 99, and the line after within -30,000 to 29,999, so both fit their
    // widths. The large jumps between neighbours make a position that is slightly off audible in
    // the output.
    wave8.push_back((i * 29) % 200 - 100);
    wave16.push_back((i * 7919) % 60000 - 30000);
  }
  song.instruments = {
      Instrument{.samples = {Sample{.data = wave8, .loopStart = 37, .flags = kPingPongLoop}}},
      Instrument{.samples = {Sample{
                     .data = wave16, .loopStart = 38, .flags = kSample16Bit | kPingPongLoop}}},
      Instrument{.samples = {Sample{.data = wave8, .loopStart = 39, .flags = kForwardLoop}}},
      Instrument{.samples = {Sample{.data = wave16, .flags = kSample16Bit}}},
  };
  modfile::Pattern pattern{.rowCount = 16};
  for (int r = 0; r < 16; ++r) {
    pattern.rows.push_back({Entry{.channel = 0,
                                  .note = r % 4 == 0 ? 90 : modfile::kAbsent,
                                  .instrument = r % 4 == 0 ? 1 : modfile::kAbsent,
                                  .effect = effect::kRetrigger,
                                  .parameter = 1 + r % 3},
                            Entry{.channel = 1,
                                  .note = 70 + r,
                                  .instrument = 2,
                                  .effect = effect::kSampleOffset,
                                  .parameter = r % 2},
                            Entry{.channel = 2,
                                  .note = r % 2 == 0 ? 96 : modfile::kAbsent,
                                  .instrument = r % 2 == 0 ? 3 : modfile::kAbsent,
                                  .effect = effect::kMultiRetrigger,
                                  .parameter = 0x02},
                            Entry{.channel = 3, .note = 60 + 2 * r, .instrument = 4}});
  }
  song.patterns = {pattern};
  return song;
}

TEST_P(Render, PingPongVoiceLeftPastItsOtherBoundaryRestartsInTheDirectionItHas) {
  const std::vector<std::uint8_t> image = modfile::Write(PingPongRetriggerSong());
  image_ = image;
  start();
  // Where each tick (882 frames) leaves the voice. The last frame of tick 2 passes 20 going
  // back and is turned once: 19 + 672/1024 backwards, below its loop start, turned at the
  // start of tick 3. Tick 3's last frame leaves 21 + 128/1024 forwards, so tick 4's retrigger
  // plays from 0 forwards; so does every later one.
  const struct {
    // Tick 0 moves 882 x 1552 / 1024 = 1336 + 800/1024 samples. Taking off the 20 before the loop
    // and whole back-and-forth periods of 2 leaves 800/1024 past 20, going forwards.
    std::int64_t whole, fine;
    bool backwards;
  } expected[] = {{20, 800, false}, {20, 448, true},  {19, 672, true},  {21, 128, false},
                  {20, 800, false}, {20, 800, false}, {20, 800, false}, {20, 800, false}};
  std::vector<std::int32_t> out(2 * 882);
  for (int tick = 0; tick < 8; ++tick) {
    // Requests of exactly one tick make the end of each call the end of a tick, where the single
    // turn after the last frame can be seen before the next tick runs.
    RenderFrames(player_, 882, out.data());
    const Channel& v = player_.channels[0];
    ASSERT_EQ(v.step, 1552);
    EXPECT_EQ(v.position, At(expected[tick].whole, expected[tick].fine)) << "after tick " << tick;
    EXPECT_EQ((v.flags & kBackwards) != 0, expected[tick].backwards) << "after tick " << tick;
  }
}

TEST_P(Render, RequestsOfAnySizeGiveTheBytesOfOneRequest) {
  constexpr std::uint32_t kFrames = 24000;
  for (const Song& song : {PingPongRetriggerSong(), RestartHeavySong()}) {
    const std::vector<std::uint8_t> image = modfile::Write(song);
    image_ = image;
    start();
    std::vector<std::int32_t> whole(2 * kFrames);
    RenderFrames(player_, kFrames, whole.data());
    // One frame at a time puts a request boundary after every frame. 441 is half of the first
    // song's 882-frame tick, so every second boundary meets a tick there; 7 and 4096 do not divide
    // the total and end on a shorter request.
    for (std::uint32_t request : {1u, 7u, 441u, 4096u}) {
      // Restores the written bytes before each start, so a run cannot depend on what an earlier
      // load or playback left in the buffer. The buffer is a member and stays in place while the
      // player uses it.
      image_ = image;
      start();
      std::vector<std::int32_t> pieces(2 * kFrames);
      for (std::uint32_t done = 0; done < kFrames; done += request)
        RenderFrames(player_, std::min(request, kFrames - done), pieces.data() + 2 * done);
      ASSERT_EQ(pieces, whole) << "requests of " << request << " frames";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Render, ::testing::ValuesIn(kMixPaths), MixPathTestName);

}  // namespace
}  // namespace brackleton
