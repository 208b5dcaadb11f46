// The loudest sound effect laid over the loudest second of the game's song, as the output mixes
// them: summed plainly they pass full scale; mixed, nothing reaches it, the song is unchanged
// and the effect is still plainly there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "embedded_assets.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"
#include "platform/audio.h"
#include "platform/tool_hooks.h"
#include "sound/effect_mix.h"
#include "sound/sound_bank.h"

namespace brackleton {
namespace {

using Frames = std::vector<std::int16_t>;  // interleaved left, right

// One pass of the song (64 s) as the replayer renders it, converted as the output converts it.
Frames Song() {
  constexpr std::uint32_t kFrames = 64 * 44100;
  std::vector<std::uint8_t> image(
      asset_music_night_ride_mxm.data,
      asset_music_night_ride_mxm.data + asset_music_night_ride_mxm.size);
  static ModulePlayer player;
  EXPECT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  StartPlayback(player, 0);
  std::vector<std::int32_t> mix(2 * static_cast<std::size_t>(kFrames));
  RenderFrames(player, kFrames, mix.data());
  Frames pcm(mix.size());
  ClipToPcm16(mix.data(), pcm.data(), 4 * kFrames);
  return pcm;
}

int Peak(const std::int16_t* begin, const std::int16_t* end) {
  int peak = 0;
  for (const std::int16_t* s = begin; s != end; ++s) peak = std::max(peak, std::abs(int{*s}));
  return peak;
}

double Energy(const std::vector<int>& values) {
  double sum = 0;
  for (int v : values) sum += static_cast<double>(v) * v;
  return sum;
}

TEST(EffectsOverSong, TheLoudestEffectOverTheLoudestSecondNeverReachesFullScale) {
  preferSilentAudio();
  static SoundBank bank;
  bank.create();
  // The loudest clip, as the output plays it.
  const AudioClip* loudest = nullptr;
  int clipPeak = 0;
  for (const AudioClip& clip : bank.clips) {
    const std::int16_t* samples = audioClipSamples(clip);
    ASSERT_NE(samples, nullptr);
    const int peak = Peak(samples, samples + 2 * clip.frames);
    if (peak > clipPeak) {
      clipPeak = peak;
      loudest = &clip;
    }
  }
  const Frames effect(audioClipSamples(*loudest), audioClipSamples(*loudest) + 2 * loudest->frames);
  closeAudio();

  const Frames song = Song();
  const auto loudestAt =
      (std::max_element(song.begin(), song.end(),
                        [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); }) -
       song.begin()) /
      2;
  // The second around the song's loudest sample.
  const std::ptrdiff_t first = std::max<std::ptrdiff_t>(loudestAt - 22050, 0);
  const std::ptrdiff_t last = first + 44100;
  const int frames = loudest->frames;
  // The effect starts at every 64th frame of that second; each time the song plays on for a
  // quarter of a second after it, so the limiter is seen to let go again.
  constexpr int kAfter = 11025;
  int plainPeak = 0;
  int mixedPeak = 0;
  double keptEnergy = 0;
  double plainEnergy = 0;
  static EffectMix mix;
  for (std::ptrdiff_t start = first;
       start < last && 2 * (start + frames + kAfter) <= std::ssize(song); start += 64) {
    const std::size_t span = 2 * static_cast<std::size_t>(frames + kAfter);
    const Frames music(song.begin() + 2 * start, song.begin() + 2 * start + span);
    Frames out = music;
    mix = EffectMix{};
    startEffect(mix, effect.data(), frames);
    for (std::size_t at = 0; at < span / 2; at += kAudioBufferFrames) {
      mixEffects(mix, out.data() + 2 * at,
                 static_cast<int>(std::min<std::size_t>(kAudioBufferFrames, span / 2 - at)),
                 kEffectsFullVolume);
    }
    std::vector<int> kept, plain;
    for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(frames); ++i) {
      plainPeak = std::max(plainPeak, std::abs(music[i] + effect[i]));
      kept.push_back(out[i] - music[i]);
      plain.push_back(effect[i]);
    }
    mixedPeak = std::max(mixedPeak, Peak(out.data(), out.data() + out.size()));
    keptEnergy += Energy(kept);
    plainEnergy += Energy(plain);
    // Once the limiter has let go, the song is exactly as rendered.
    ASSERT_EQ(mix.gain, kLimiterUnity) << "start " << start;
    ASSERT_TRUE(std::equal(out.end() - 2 * 4410, out.end(), music.end() - 2 * 4410))
        << "start " << start;
  }
  RecordProperty("plain_peak", plainPeak);
  RecordProperty("mixed_peak", mixedPeak);
  RecordProperty("kept_energy_per_mille", static_cast<int>(1000 * keptEnergy / plainEnergy));
  EXPECT_GT(plainPeak, 32767) << "summed plainly they would clip: the case this test is about";
  EXPECT_LT(mixedPeak, 32767);
  // The effect loses less than a tenth of its energy over the loudest second (under 0.5 dB).
  EXPECT_GT(keptEnergy, 0.9 * plainEnergy) << keptEnergy / plainEnergy;
}

}  // namespace
}  // namespace brackleton
