// Sounds reaching the output: SDL's disk driver writes the exact mixed stream to a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/tool_hooks.h"
#include "sound/sound_bank.h"
#include "tests/sound/wave_reference.h"

namespace brackleton {
namespace {

using Frames = std::vector<std::int16_t>;  // interleaved left, right

class SoundCapture : public testing::Test {
 protected:
  void SetUp() override {
    path = testing::TempDir() + "brackleton_capture_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_TRUE(openAudio());
    ASSERT_STREQ(audioDriverName(), "disk");
    bank.create();
  }
  void TearDown() override {
    closeAudio();
    std::remove(path.c_str());
  }

  // Lets every sound finish, closes the device and returns what it wrote.
  Frames capture() {
    for (int wait = 0; audioVoicesPlaying() > 0 && wait < 20000; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(audioVoicesPlaying(), 0);
    closeAudio();
    Frames out;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      std::int16_t buffer[4096];
      std::size_t got;
      while ((got = std::fread(buffer, sizeof buffer[0], 4096, file)) > 0) {
        out.insert(out.end(), buffer, buffer + got);
      }
      std::fclose(file);
    }
    return out;
  }

  // The slot's samples as the output must carry them, from the file and our own code alone:
  // its decoded samples on both sides, resampled by the reference resampler for a clip that is
  // not at the output rate.
  Frames expectedOf(int slot) {
    test::WaveHeader h;
    EXPECT_TRUE(test::readWaveHeader(*soundClipFiles[kSlotClip[slot]], h));
    std::vector<std::int16_t> mono = test::decodeMonoWave(h);
    if (h.factCount >= 0 && mono.size() > static_cast<std::size_t>(h.factCount)) {
      mono.resize(static_cast<std::size_t>(h.factCount));
    }
    if (h.rate != kOutputRate) mono = test::resampleMono(mono, h.rate, kOutputRate);
    Frames frames;
    for (std::int16_t s : mono) frames.insert(frames.end(), {s, s});
    return frames;
  }

  std::string path;
  static SoundBank bank;
};

SoundBank SoundCapture::bank;

std::size_t firstSound(const Frames& frames) {
  return std::find_if(frames.begin(), frames.end(), [](std::int16_t s) { return s != 0; }) -
         frames.begin();
}

std::int16_t saturate(int value) {
  return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

// Whether `out` is silence except for `a` starting at frame `at` and `b` `gap` frames later.
bool holdsExactly(const Frames& out, std::size_t at, const Frames& a, const Frames& b,
                  std::size_t gap) {
  const std::size_t start = 2 * at;
  const std::size_t end = start + std::max(a.size(), 2 * gap + b.size());
  if (end > out.size()) return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    int sum = 0;
    if (i >= start && i - start < a.size()) sum += a[i - start];
    if (i >= start + 2 * gap && i - start - 2 * gap < b.size()) sum += b[i - start - 2 * gap];
    if (out[i] != saturate(sum)) return false;
  }
  return true;
}

// A resampled clip: SDL's converter and the reference resampler use different filters, so
// they differ a little near the clips' highest frequencies (measured: at most 297 on a sample,
// 24 as the RMS over a clip). Allowed: 512 (1/64 of full scale) on any sample and 64 RMS over
// the clip. A clip one frame late already differs by 126 RMS or more; noise by thousands.
constexpr int kMaxResampledDifference = 512;
constexpr double kMaxResampledRms = 64;

// First frame of `frames` with a sample of 1,024 or more either way: where the clip clearly
// begins, whatever a resampler's filter does to the quiet samples before it.
std::size_t onset(const Frames& frames) {
  const auto loud = [](std::int16_t s) { return std::abs(static_cast<int>(s)) >= 1024; };
  return (std::find_if(frames.begin(), frames.end(), loud) - frames.begin()) / 2;
}

// Whether `out` is silence except for `clip`, within the resampling tolerance, starting at the
// frame near the onsets that fits best.
testing::AssertionResult holdsResampled(const Frames& out, const Frames& clip) {
  const std::size_t heard = onset(out), lead = onset(clip);
  if (heard == out.size() / 2 || lead == clip.size() / 2 || heard < lead) {
    return testing::AssertionFailure() << "no onset to align on";
  }
  const auto difference = [&](std::size_t at, std::size_t i) {
    const bool inClip = i >= 2 * at && i - 2 * at < clip.size();
    return out[i] - (inClip ? clip[i - 2 * at] : 0);
  };
  // Placings differ only where the clip lies: out^2 turns into (out - clip)^2 there.
  const auto cost = [&](std::size_t at) {
    double sum = 0;
    for (std::size_t j = 0; j < clip.size() && 2 * at + j < out.size(); ++j)
      sum += clip[j] * (clip[j] - 2.0 * out[2 * at + j]);
    return sum;
  };
  std::size_t best = heard - lead;
  for (std::size_t at = heard - lead > 4 ? heard - lead - 4 : 0; at <= heard - lead + 4; ++at) {
    if (cost(at) < cost(best)) best = at;
  }
  int largest = 0;
  double squares = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    largest = std::max(largest, std::abs(difference(best, i)));
    squares += std::pow(difference(best, i), 2);
  }
  const double rms = std::sqrt(squares / static_cast<double>(clip.size()));
  if (largest > kMaxResampledDifference || rms > kMaxResampledRms) {
    return testing::AssertionFailure() << "at frame " << best << " the largest difference is "
                                       << largest << " and the RMS " << rms;
  }
  return testing::AssertionSuccess();
}

class SlotCapture : public SoundCapture, public testing::WithParamInterface<int> {};

TEST_P(SlotCapture, PlayedSlotReachesTheOutputIntact) {
  const int slot = GetParam();
  const Frames expected = expectedOf(slot);
  ASSERT_FALSE(expected.empty());
  bank.play(slot);
  const Frames out = capture();
  ASSERT_LT(firstSound(out), out.size()) << "nothing was heard";
  if (bank.slots[slot]->sourceRate != kOutputRate) {
    EXPECT_TRUE(holdsResampled(out, expected));
    return;
  }
  // A clip at the output rate, exactly. It starts on a frame, at or before the first frame
  // that is not silent.
  const std::size_t lead = firstSound(expected) / 2;
  const std::size_t heard = firstSound(out) / 2;
  ASSERT_GE(heard, lead);
  EXPECT_TRUE(holdsExactly(out, heard - lead, expected, {}, 0));
}

INSTANTIATE_TEST_SUITE_P(EverySlot, SlotCapture, testing::Range(0, kSoundSlotCount));

// Each sample at half volume, as the output scales it: rounded towards zero.
Frames halved(Frames frames) {
  for (std::int16_t& s : frames) s = static_cast<std::int16_t>(s * 64 / kAudioFullVolume);
  return frames;
}

// Within one frame the mixer may run between two plays (the pause), or not.
class FrameCapture : public SoundCapture, public testing::WithParamInterface<int> {};

TEST_P(FrameCapture, SoundsOfOneFrameStartInTheOrderPlayedAndBothSound) {
  // An item that destroys an enemy: first the kill, then the bottle's impact. At full volume
  // the two together pass full scale, where the output turns them down (the next test); at
  // half volume what is heard is their exact sum.
  setEffectsVolume(64);
  const Frames kill = halved(expectedOf(kEnemyDestroyedSoundSlot));
  const Frames impact = halved(expectedOf(9));
  ASSERT_EQ(bank.slots[kEnemyDestroyedSoundSlot]->sourceRate, kOutputRate) << "compared exactly";
  ASSERT_EQ(bank.slots[9]->sourceRate, kOutputRate) << "compared exactly";
  bank.play(kEnemyDestroyedSoundSlot);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
  bank.play(9);
  const Frames out = capture();
  ASSERT_LT(firstSound(out), out.size()) << "nothing was heard";
  const std::size_t lead = firstSound(kill) / 2;
  const std::size_t heard = firstSound(out) / 2;
  ASSERT_GE(heard, lead);
  // The impact starts with the kill or after it, by whole output buffers, never before it.
  bool found = false;
  for (std::size_t gap = 0; !found && 2 * (heard - lead + gap) < out.size();
       gap += kAudioBufferFrames) {
    found = holdsExactly(out, heard - lead, kill, impact, gap);
  }
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(PauseMilliseconds, FrameCapture, testing::Values(0, 5));

TEST_F(SoundCapture, TwoLoudSoundsTogetherNeverReachFullScale) {
  const Frames kill = expectedOf(kEnemyDestroyedSoundSlot);
  const Frames impact = expectedOf(9);
  int plainPeak = 0;
  for (std::size_t i = 0; i < std::min(kill.size(), impact.size()); ++i)
    plainPeak = std::max(plainPeak, std::abs(kill[i] + impact[i]));
  ASSERT_GT(plainPeak, 32767) << "summed plainly, started together, they clip";
  bank.play(kEnemyDestroyedSoundSlot);
  bank.play(9);
  const Frames out = capture();
  ASSERT_LT(firstSound(out), out.size()) << "nothing was heard";
  int peak = 0;
  for (std::int16_t s : out) peak = std::max(peak, std::abs(int{s}));
  EXPECT_LE(peak, 29204) << "-1 dBFS";
  EXPECT_GT(peak, 27000) << "turned down no further than needed";
}

}  // namespace
}  // namespace brackleton
