#include "sound/effect_mix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace brackleton {
namespace {

using Frames = std::vector<std::int16_t>;  // interleaved left, right

// -1 dBFS: the most music and effects together may reach.
constexpr int kCeiling = 29204;

// n frames of a constant pair.
Frames steady(int n, std::int16_t left, std::int16_t right) {
  Frames out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), {left, right});
  return out;
}

// Mixes in refills of `refill` frames, as the device asks for them.
void mixInRefills(EffectMix& mix, Frames& out, int refill, int volume = kEffectsFullVolume) {
  const int frames = static_cast<int>(out.size() / 2);
  for (int at = 0; at < frames; at += refill) {
    mixEffects(mix, out.data() + 2 * at, std::min(refill, frames - at), volume);
  }
}

class EffectMixTest : public ::testing::Test {
 protected:
  EffectMix mix;  // large: one per test, not on the stack of a loop
};

TEST_F(EffectMixTest, BelowTheCeilingEverySampleIsMusicPlusEffectsExactly) {
  // Two clips over music, summed as the output always summed them: 29,000 stays under -1 dBFS.
  const Frames a = {100, -100, 18500, -18500, 2000, 3};
  const Frames b = {-7, 7, 500, -500, 700, 700, 1, 2};
  Frames music = steady(6, 10000, -10000);
  music[2 * 5] = -32500;  // the music's own extreme passes unchanged
  Frames out = music;
  startEffect(mix, a.data(), 3);
  startEffect(mix, b.data(), 4);
  mixInRefills(mix, out, 2);
  const Frames expected = {10093, -10093, 29000, -29000, 12700,  -9297,
                           10001, -9998,  10000, -10000, -32500, -10000};
  EXPECT_EQ(out, expected);
  EXPECT_EQ(effectsSounding(mix), 0);
  EXPECT_EQ(mix.gain, kLimiterUnity);
}

TEST_F(EffectMixTest, VolumeScalesTheEffectsAsLoadedAtFullAndSilentAtZero) {
  const Frames clip = {1000, -1000, 3, -3, 28000, -28000};
  const Frames music = steady(3, 0, 0);
  struct Case {
    int volume;
    Frames expected;
  };
  const Case cases[] = {
      {kEffectsFullVolume, clip},
      {64, {500, -500, 1, -1, 14000, -14000}},  // halves, rounding towards zero
      {0, music},
      {300, clip},  // above full: full
  };
  for (const Case& c : cases) {
    EffectMix fresh;
    Frames out = music;
    startEffect(fresh, clip.data(), 3);
    mixEffects(fresh, out.data(), 3, c.volume);
    EXPECT_EQ(out, c.expected) << c.volume;
    EXPECT_EQ(effectsSounding(fresh), 0) << c.volume;
  }
}

TEST_F(EffectMixTest, WhereTheSumWouldReachFullScaleOnlyTheEffectGivesWay) {
  // Loud music and a loud burst in its middle: alone each fits, together they would clip.
  constexpr int kFrames = 8192;
  Frames music(2 * kFrames);
  for (int i = 0; i < kFrames; ++i) {
    music[2 * i] = static_cast<std::int16_t>(i % 2 ? 20000 : 19000);
    music[2 * i + 1] = static_cast<std::int16_t>(-20000);
  }
  Frames clip = steady(3000, 0, 0);
  for (int i = 1000; i < 1200; ++i) {
    clip[2 * i] = 25000;       // left: 45,000 with the music
    clip[2 * i + 1] = -16000;  // right: -36,000
  }
  Frames out = music;
  startEffect(mix, clip.data(), 3000);
  mixInRefills(mix, out, 512);
  int largest = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_GE(out[i], -kCeiling) << i;
    ASSERT_LE(out[i], kCeiling) << i;
    const int effect = out[i] - music[i];
    const int clipValue = i / 2 < 3000 ? clip[i] : 0;
    // The effect keeps its sign and never grows.
    ASSERT_LE(std::abs(effect), std::abs(clipValue)) << i;
    ASSERT_GE(effect * clipValue, 0) << i;
    largest = std::max(largest, static_cast<int>(out[i]));
  }
  EXPECT_GE(largest, kCeiling - 300);  // turned down no further than about what is needed
  // A gain, not a clipper: over music that alternates by 1,000 the effect stays nearly even.
  const auto effectAt = [&](int frame) { return out[2 * frame] - music[2 * frame]; };
  for (int i = 1001; i < 1200; ++i) ASSERT_LE(std::abs(effectAt(i) - effectAt(i - 1)), 800) << i;
  // After it the gain climbs back to unity, and the voice ends.
  EXPECT_EQ(mix.gain, kLimiterUnity);
  EXPECT_EQ(effectsSounding(mix), 0);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 2 * 3000, out.end()),
            std::vector<std::int16_t>(music.begin() + 2 * 3000, music.end()));
}

// The longest run of frames in one channel holding the same value within 1 dB of the peak: a
// limiter that follows the room frame by frame holds the wave flat against its ceiling.
int longestFlatTop(const Frames& out, int channel, int peak) {
  int longest = 0;
  int run = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < out.size(); i += 2) {
    const bool near = std::abs(int{out[i]}) * 112 >= peak * 100;  // 1 dB: a factor of 1.122
    run = near && i >= 2 && out[i] == out[i - 2] ? run + 1 : 0;
    longest = std::max(longest, run + (run > 0 ? 1 : 0));
  }
  return longest;
}

TEST_F(EffectMixTest, ALoudEffectOverLoudMusicKeepsItsShapeUnderTheCeiling) {
  // Music at half scale and a louder tone over it, together far past full scale, in the refill
  // sizes devices ask for.
  constexpr int kFrames = 20000;
  Frames music(2 * kFrames);
  Frames tone(2 * kFrames);
  for (int i = 0; i < kFrames; ++i) {
    music[2 * i] = static_cast<std::int16_t>(16000.0 * std::sin(i * 0.031));
    music[2 * i + 1] = static_cast<std::int16_t>(-16000.0 * std::sin(i * 0.029));
    const double t = i < 2000 || i > 9000 ? 0.0 : 22000.0 * std::sin(i * 0.143);
    tone[2 * i] = static_cast<std::int16_t>(t);
    tone[2 * i + 1] = static_cast<std::int16_t>(t);
  }
  for (int refill : {256, 512, 700, 1024, 4096}) {
    EffectMix fresh;
    Frames out = music;
    startEffect(fresh, tone.data(), kFrames);
    mixInRefills(fresh, out, refill);
    int peak = 0;
    for (std::int16_t s : out) peak = std::max(peak, std::abs(int{s}));
    EXPECT_LE(peak, kCeiling) << refill;
    EXPECT_GT(peak, kCeiling * 9 / 10) << refill << ": turned down far more than needed";
    for (int channel = 0; channel < 2; ++channel) {
      EXPECT_LE(longestFlatTop(out, channel, peak), 8) << refill << " channel " << channel;
    }
    // Music alone where the tone is silent: never scaled.
    for (int i = 0; i < 2 * 2000; ++i) ASSERT_EQ(out[i], music[i]) << refill;
    EXPECT_EQ(fresh.gain, kLimiterUnity) << refill << ": back to unity after the tone";
  }
}

TEST_F(EffectMixTest, TheGainClimbsBackSmoothlyAfterAPeak) {
  // One loud frame, then a steady effect that fits: it comes back gradually, not at once.
  Frames clip = steady(6000, 10000, 10000);
  clip[2 * 100] = 30000;
  Frames out = steady(6000, 18000, 18000);
  startEffect(mix, clip.data(), 6000);
  mixInRefills(mix, out, 512);
  const auto effectAt = [&](int frame) { return out[2 * frame] - 18000; };
  EXPECT_LE(effectAt(100), kCeiling - 18000);
  EXPECT_LT(effectAt(101), 10000);
  for (int i = 102; i < 6000; ++i) ASSERT_GE(effectAt(i), effectAt(i - 1)) << i;
  EXPECT_LT(effectAt(300), 10000);   // still coming back after 200 frames
  EXPECT_EQ(effectAt(5999), 10000);  // and back in full well within 6,000
}

TEST_F(EffectMixTest, VoicesGoToTheLowestFreeThenTheOldestGivesWay) {
  const Frames clip = steady(1000, 1, 1);
  for (int v = 0; v < kEffectVoices; ++v) EXPECT_EQ(startEffect(mix, clip.data(), 1000), v);
  EXPECT_EQ(effectsSounding(mix), kEffectVoices);
  // All busy: the first started gives way, then the second.
  EXPECT_EQ(startEffect(mix, clip.data(), 1000), 0);
  EXPECT_EQ(startEffect(mix, clip.data(), 1000), 1);
  EXPECT_EQ(effectsSounding(mix), kEffectVoices);
  // A voice that ends is the first one free again.
  EffectMix other;
  const Frames shortClip = steady(10, 1, 1);
  startEffect(other, clip.data(), 1000);
  startEffect(other, shortClip.data(), 10);
  startEffect(other, clip.data(), 1000);
  Frames out = steady(20, 0, 0);
  mixEffects(other, out.data(), 20, kEffectsFullVolume);
  EXPECT_EQ(effectsSounding(other), 2);
  EXPECT_EQ(startEffect(other, clip.data(), 1000), 1);
  stopEffects(other);
  EXPECT_EQ(effectsSounding(other), 0);
}

TEST_F(EffectMixTest, ARefillLongerThanOnePieceIsMixedWhole) {
  constexpr int kFrames = kEffectMixFrames * 2 + 77;
  Frames clip(2 * kFrames);
  for (int i = 0; i < 2 * kFrames; ++i) clip[i] = static_cast<std::int16_t>(i % 1000 - 500);
  Frames out = steady(kFrames, 1, -1);
  startEffect(mix, clip.data(), kFrames);
  mixEffects(mix, out.data(), kFrames, kEffectsFullVolume);
  for (int i = 0; i < 2 * kFrames; ++i) ASSERT_EQ(out[i], clip[i] + (i % 2 ? -1 : 1)) << i;
  EXPECT_EQ(effectsSounding(mix), 0);
}

}  // namespace
}  // namespace brackleton
