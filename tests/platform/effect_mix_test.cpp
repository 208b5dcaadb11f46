#include "platform/effect_mix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace brackleton {
namespace {

using Frames = std::vector<std::int16_t>;  // interleaved left, right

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

TEST_F(EffectMixTest, BelowFullScaleEverySampleIsMusicPlusEffectsExactly) {
  // Two clips over music, summed as the output always summed them: 30,000 + 2,700 fits.
  const Frames a = {100, -100, 20000, -20000, 2000, 3};
  const Frames b = {-7, 7, 500, -500, 700, 700, 1, 2};
  Frames music = steady(6, 10000, -10000);
  music[2 * 5] = -32500;  // the music's own extreme passes unchanged
  Frames out = music;
  startEffect(mix, a.data(), 3);
  startEffect(mix, b.data(), 4);
  mixInRefills(mix, out, 2);
  const Frames expected = {10093, -10093, 30500, -30500, 12700,  -9297,
                           10001, -9998,  10000, -10000, -32500, -10000};
  EXPECT_EQ(out, expected);
  EXPECT_EQ(effectsSounding(mix), 0);
  EXPECT_EQ(mix.gain, kLimiterUnity);
}

TEST_F(EffectMixTest, VolumeScalesTheEffectsAsLoadedAtFullAndSilentAtZero) {
  const Frames clip = {1000, -1000, 3, -3, 30000, -30000};
  const Frames music = steady(3, 0, 0);
  struct Case {
    int volume;
    Frames expected;
  };
  const Case cases[] = {
      {kEffectsFullVolume, clip},
      {64, {500, -500, 1, -1, 15000, -15000}},  // halves, rounding towards zero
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
    ASSERT_GT(out[i], -32768) << i;
    ASSERT_LT(out[i], 32767) << i;
    const int effect = out[i] - music[i];
    const int clipValue = i / 2 < 3000 ? clip[i] : 0;
    // The effect keeps its sign and never grows.
    ASSERT_LE(std::abs(effect), std::abs(clipValue)) << i;
    ASSERT_GE(effect * clipValue, 0) << i;
    largest = std::max(largest, static_cast<int>(out[i]));
  }
  EXPECT_GE(largest, 32760);  // the burst meets the ceiling: turned down no further than needed
  // A gain, not a clipper: over music that alternates by 1,000 the effect stays nearly even.
  const auto effectAt = [&](int frame) { return out[2 * frame] - music[2 * frame]; };
  for (int i = 1001; i < 1200; ++i) ASSERT_LE(std::abs(effectAt(i) - effectAt(i - 1)), 800) << i;
  // After it the gain climbs back to unity, and the voice ends.
  EXPECT_EQ(mix.gain, kLimiterUnity);
  EXPECT_EQ(effectsSounding(mix), 0);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 2 * 3000, out.end()),
            std::vector<std::int16_t>(music.begin() + 2 * 3000, music.end()));
}

TEST_F(EffectMixTest, TheGainClimbsBackSmoothlyAfterAPeak) {
  // One loud frame, then a steady effect that fits: it comes back gradually, not at once.
  Frames clip = steady(6000, 10000, 10000);
  clip[2 * 100] = 30000;
  Frames out = steady(6000, 20000, 20000);
  startEffect(mix, clip.data(), 6000);
  mixInRefills(mix, out, 512);
  const auto effectAt = [&](int frame) { return out[2 * frame] - 20000; };
  EXPECT_LE(effectAt(100), 12766);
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
