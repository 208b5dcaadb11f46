// The game's song: its source compiles to exactly the bytes the game carries, it has the
// shape the game's module is known by, and a pass of it plays every order and comes round.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "modfile/module_writer.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"
#include "song_compiler/song_source.h"

namespace brackleton {
namespace {

const std::string kSource = std::string(MUSIC_DIR) + "/night_ride.song";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> Embedded() {
  return {asset_music_night_ride_mxm.data,
          asset_music_night_ride_mxm.data + asset_music_night_ride_mxm.size};
}

TEST(NightRide, TheSourceCompilesToTheBytesTheGameCarries) {
  const modfile::Song song = song_compiler::CompileSongSource(ReadFile(kSource), kSource);
  EXPECT_EQ(modfile::Write(song), Embedded())
      << "recompile it: mxm compile " << kSource << " -o night_ride.mxm";
  const std::string file = ReadFile(std::string(MUSIC_DIR) + "/night_ride.mxm");
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.end()), Embedded());
}

TEST(NightRide, HasTheShapeOfTheGamesModule) {
  std::vector<std::uint8_t> image = Embedded();
  static ModulePlayer player;
  const LoadResult result = LoadModule(player, image.data(), image.size());
  ASSERT_TRUE(result.accepted) << result.reason;
  const ModuleHeader& h = player.header;
  EXPECT_EQ(h.channelCount, 8u);
  EXPECT_EQ(h.instrumentCount, 8u);
  EXPECT_EQ(h.initialSpeed, 5);
  EXPECT_EQ(h.initialTempo, 125);
  EXPECT_EQ(h.flags, kLinearPeriods | kDeltaCoded);
  EXPECT_EQ(h.restartPosition, 0u);
  EXPECT_EQ(h.sampleData16Count, 0u);
  EXPECT_GT(h.sampleData8Size, 14000u);
  EXPECT_LT(h.sampleData8Size, 18000u);
  EXPECT_EQ(h.instruments[0], image.data() + kHeaderSize);
  std::set<std::uint8_t> played(h.orderList, h.orderList + h.songLength);
  EXPECT_LT(played.size(), h.songLength) << "the order list repeats a pattern";
  EXPECT_EQ(played.size(), h.patternCount);

  // Instruments of one sample each: at least one with a sustained volume envelope and a
  // fadeout, one with auto-vibrato.
  bool sustained = false, autoVibrato = false;
  for (std::uint32_t n = 0; n < h.instrumentCount; ++n) {
    const std::uint8_t* record = h.instruments[n];
    EXPECT_EQ(ReadU32(record + instrument::kSampleCount), 1u) << n;
    const std::uint8_t* volume = record + instrument::kVolumeEnvelope;
    sustained |= volume[envelope::kSustainPoint] != envelope::kNone &&
                 ReadU16(record + instrument::kFadeout) != 0;
    autoVibrato |= record[instrument::kAutoVibratoDepth] != 0;
  }
  EXPECT_TRUE(sustained);
  EXPECT_TRUE(autoVibrato);

  // Patterns of 64 rows, using the effects that show the replayer.
  std::set<std::uint8_t> effects;
  for (std::uint8_t p : played) {
    const std::uint8_t* pattern = h.patterns[p];
    EXPECT_EQ(ReadU32(pattern + pattern::kRowCount), 64u) << int{p};
    const std::uint8_t* at = pattern + pattern::kRows;
    for (int row = 0; row < 64; ++row) {
      while (const std::uint8_t flag = *at++) {
        at += flag & pattern::kHasNote ? 2 : 0;
        at += flag & pattern::kHasVolume ? 1 : 0;
        if (flag & pattern::kHasEffect) {
          effects.insert(at[0]);
          at += 2;
        }
      }
    }
  }
  for (std::uint8_t e : {effect::kArpeggio, effect::kPortamentoUp, effect::kPortamentoDown,
                         effect::kTonePortamento, effect::kVibrato, effect::kVolumeSlide}) {
    EXPECT_EQ(effects.count(e), 1u) << "effect " << int{e};
  }
}

// One pass and the first tick of the next, rendered: the order at every tick, and a hash and
// loudness of the sound in each order.
struct Pass {
  std::vector<std::uint32_t> orders;  // in the order they were entered
  std::vector<double> loudness;       // RMS of each order's frames, of full scale
  std::uint64_t hash = 1469598103934665603u;
};

Pass Render() {
  std::vector<std::uint8_t> image = Embedded();
  static ModulePlayer player;
  EXPECT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  StartPlayback(player, 0);
  Pass pass;
  std::int32_t mix[2 * 441];
  std::int16_t pcm[2 * 441];
  double sum = 0;
  std::uint64_t frames = 0;
  // 70 seconds in 10 ms pieces: well past the end of one pass.
  for (int piece = 0; piece < 7000; ++piece) {
    RenderFrames(player, 441, mix);
    ClipToPcm16(mix, pcm, sizeof pcm);
    if (pass.orders.empty() || player.orderPosition != pass.orders.back()) {
      if (!pass.orders.empty())
        pass.loudness.push_back(std::sqrt(sum / static_cast<double>(frames)) / 32768);
      pass.orders.push_back(player.orderPosition);
      sum = 0;
      frames = 0;
    }
    for (std::int16_t s : pcm) {
      pass.hash = (pass.hash ^ static_cast<std::uint16_t>(s)) * 1099511628211u;
      sum += static_cast<double>(s) * s / 2;
    }
    frames += 441;
  }
  return pass;
}

TEST(NightRide, OnePassPlaysEveryOrderAndComesBackToTheStartTheSameEachTime) {
  const Pass first = Render();
  const std::vector<std::uint32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  ASSERT_GE(first.orders.size(), expected.size());
  EXPECT_EQ(std::vector<std::uint32_t>(first.orders.begin(), first.orders.begin() + 11), expected);
  for (std::size_t o = 0; o < 10; ++o) {
    // Every order sounds, well within the output's range: -40 dBFS to -12 dBFS.
    EXPECT_GT(first.loudness[o], 0.01) << "order " << o;
    EXPECT_LT(first.loudness[o], 0.25) << "order " << o;
  }
  const Pass second = Render();
  EXPECT_EQ(second.hash, first.hash);
  EXPECT_EQ(second.orders, first.orders);
}

}  // namespace
}  // namespace brackleton
