// S3M songs through the import and the replayer: what Scream Tracker 3's rules do on each
// tick, one case per behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "import/module_import.h"
#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/module_format.h"
#include "modplayer/pitch.h"
#include "modplayer/sequencer.h"
#include "tests/support/s3m_modules/s3m_modules.h"

namespace brackleton {
namespace {

using testing::S3mCell;
using testing::S3mNote;
using testing::S3mSpec;

constexpr std::uint8_t kC4 = S3mNote(4, 0);
constexpr int kSpeed = 6;

ModulePlayer gPlayer;
std::vector<std::uint8_t> gImage;

// Imports the song, loads it and plays the ticks before row `row`, tick `tick` and that one.
ModulePlayer& PlayTo(const S3mSpec& spec, int row, int tick) {
  const std::vector<std::uint8_t> file = testing::WriteS3mFile(spec);
  modfile::Warnings warnings;
  gImage = modfile::Write(import::ImportModule(file.data(), file.size(), warnings));
  EXPECT_TRUE(LoadModule(gPlayer, gImage.data(), gImage.size()).accepted);
  EXPECT_EQ(gPlayer.rules, kRulesS3m);
  StartPlayback(gPlayer, 0);
  for (int t = 0; t <= row * kSpeed + tick; ++t) ProcessTick(gPlayer);
  return gPlayer;
}

S3mSpec Song(std::vector<S3mCell> cells) {
  S3mSpec spec;
  spec.samples = {testing::S3mTone("tone")};
  spec.patterns = {std::move(cells)};
  return spec;
}

// The period C-4 starts at on the song's tone.
std::int32_t C4Period() {
  return PlayTo(Song({{0, 0, kC4, 1}}), 0, 0).channels[0].period;
}

struct Case {
  const char* name;
  std::vector<S3mCell> cells;  // channel 0 unless given; a note on row 0
  int row;                     // played up to the end of this row
  std::function<void(S3mSpec&)> adjust;
  std::function<void(const ModulePlayer&, const Channel&)> expect;
};

// A case by its name in the test's output, not as bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class S3mRules : public ::testing::TestWithParam<Case> {};

TEST_P(S3mRules, PlayAsScreamTracker3) {
  const Case& c = GetParam();
  std::vector<S3mCell> cells = {{0, 0, kC4, 1}};
  cells.insert(cells.end(), c.cells.begin(), c.cells.end());
  S3mSpec spec = Song(cells);
  if (c.adjust) c.adjust(spec);
  const ModulePlayer& p = PlayTo(spec, c.row, kSpeed - 1);
  c.expect(p, p.channels[0]);
}

const std::int32_t kC4Period = C4Period();

INSTANTIATE_TEST_SUITE_P(
    Table, S3mRules,
    ::testing::Values(
        // One memory: D04 leaves 04 for E00, which slides 4 units a tick.
        Case{"SharedMemory",
             {{1, 0, 255, 0, 255, 'D', 0x04}, {2, 0, 255, 0, 255, 'E', 0}},
             2,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) {
               EXPECT_EQ(ch.volume, 64 - 5 * 4);
               EXPECT_EQ(ch.period, kC4Period + 5 * 4 * 16);
             }},
        Case{"MemoryRepeatsAFineSlide",
             {{1, 0, 255, 0, 255, 'D', 0xF4}, {2, 0, 255, 0, 255, 'D', 0}},
             2,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) { EXPECT_EQ(ch.volume, 64 - 8); }},
        Case{"FineVolumeUpOnce",
             {{1, 0, 255, 0, 40, 'D', 0x3F}},
             1,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) { EXPECT_EQ(ch.volume, 43); }},
        Case{"BothNibblesSlideDown",
             {{1, 0, 255, 0, 255, 'D', 0x32}},
             1,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) { EXPECT_EQ(ch.volume, 64 - 5 * 2); }},
        Case{"FastSlidesOnTheFirstTick",
             {{1, 0, 255, 0, 255, 'D', 0x04}},
             1,
             [](S3mSpec& s) { s.trackerVersion = 0x1300; },
             [](const ModulePlayer&, const Channel& ch) { EXPECT_EQ(ch.volume, 64 - 6 * 4); }},
        Case{"FinePortamentoOnce",
             {{1, 0, 255, 0, 255, 'E', 0xF3}},
             1,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) {
               EXPECT_EQ(ch.period, kC4Period + 3 * 16);
             }},
        Case{"ExtraFinePortamentoOnce",
             {{1, 0, 255, 0, 255, 'F', 0xE3}, {2, 0, 255, 0, 255, 'F', 0}},
             2,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) {
               EXPECT_EQ(ch.period, kC4Period - 2 * 3 * 4);
             }},
        Case{"SpeedAbove31",
             {{1, 0, 255, 0, 255, 'A', 0x24}},
             1,
             nullptr,
             [](const ModulePlayer& p, const Channel&) { EXPECT_EQ(p.speed, 0x24); }},
        Case{"TempoSlidesDown",
             {{1, 0, 255, 0, 255, 'T', 0x05}},
             1,
             nullptr,
             [](const ModulePlayer& p, const Channel&) { EXPECT_EQ(p.tempo, 125u - 5 * 5); }},
        Case{"TempoSlidesUpTo255",
             {{1, 0, 255, 0, 255, 'T', 0x1F}},
             1,
             [](S3mSpec& s) { s.tempo = 250; },
             [](const ModulePlayer& p, const Channel&) { EXPECT_EQ(p.tempo, 255u); }},
        Case{"GlobalVolumeFromTheHeader",
             {},
             0,
             [](S3mSpec& s) { s.globalVolume = 40; },
             [](const ModulePlayer& p, const Channel&) { EXPECT_EQ(p.globalVolume, 40); }},
        Case{"GlobalVolumeAbove64Ignored",
             {{1, 0, 255, 0, 255, 'V', 0x50}},
             1,
             [](S3mSpec& s) { s.globalVolume = 40; },
             [](const ModulePlayer& p, const Channel&) { EXPECT_EQ(p.globalVolume, 40); }},
        Case{"NoteCut",
             {{1, 0, 254, 0, 255, 0, 0}},
             1,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) { EXPECT_EQ(ch.volume, 0); }},
        Case{"SetVolumeAbove64",
             {{1, 0, 255, 0, 70, 0, 0}},
             1,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) { EXPECT_EQ(ch.volume, 64); }},
        // S shares the memory too, with its whole byte: S00 plays it as an S command, and a
        // slide after an S command takes its byte.
        Case{"S00RepeatsTheSCommand",
             {{1, 0, 255, 0, 255, 'S', 0xC2}, {2, 0, kC4, 1}, {3, 0, 255, 0, 255, 'S', 0}},
             3,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) { EXPECT_EQ(ch.volume, 0); }},
        Case{"SlideTakesTheSByte",
             {{1, 0, 255, 0, 255, 'S', 0x83}, {2, 0, 255, 0, 255, 'D', 0}},
             2,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) { EXPECT_EQ(ch.volume, 64 - 5 * 3); }},
        // H and U share a memory of their own, the whole parameter.
        Case{"VibratosShareTheirMemory",
             {{1, 0, 255, 0, 255, 'H', 0x46}, {2, 0, 255, 0, 255, 'U', 0}},
             2,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) {
               EXPECT_EQ(ch.vibratoDepth, 6);
               EXPECT_EQ(ch.vibratoSpeed, 16);
             }},
        Case{"VibratoMemoryApartFromTheSlides",
             {{1, 0, 255, 0, 255, 'D', 0x04}, {2, 0, 255, 0, 255, 'H', 0}},
             2,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) { EXPECT_EQ(ch.vibratoDepth, 0); }},
        Case{"FineVibratoQuarterDepth",
             {{1, 0, 255, 0, 255, 'U', 0x48}},
             1,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) {
               EXPECT_EQ(ch.vibratoDepth, 8);
               EXPECT_EQ(ch.vibratoSpeed, 16);
             }},
        Case{"TremoloRampFalls",
             {{1, 0, 255, 0, 255, 'S', 0x41}},
             1,
             nullptr,
             [](const ModulePlayer&, const Channel& ch) { EXPECT_EQ(ch.tremoloWaveform, 3); }}),
    [](const auto& info) { return std::string(info.param.name); });

// C-4 plays each sample at its C2 speed: the step doubles with the rate.
TEST(S3mRates, C2SpeedSetsThePitchOfC4) {
  for (const std::uint32_t rate : {4181u, 16726u, 22050u, 44100u}) {
    S3mSpec spec = Song({{0, 0, kC4, 1}});
    spec.samples = {testing::S3mTone("tone", rate)};
    const ModulePlayer& p = PlayTo(spec, 0, 0);
    const double hertz = p.channels[0].step * 44100.0 / 1024;
    EXPECT_NEAR(hertz, rate, rate * 0.003) << rate;
  }
}

// Octave 8 plays an octave above octave 7 when the song has no octave 0 to lose.
TEST(S3mRates, OctaveEightPlaysWhereThereIsRoom) {
  S3mSpec spec = Song({{0, 0, S3mNote(8, 0), 1}, {1, 0, S3mNote(7, 0), 1}});
  const std::int32_t c8 = PlayTo(spec, 0, 0).channels[0].period;
  const std::int32_t c7 = PlayTo(spec, 1, 0).channels[0].period;
  EXPECT_NEAR(2.0 * c8, c7, 2.0);
  // With octave 0 in the song too, octave 8 has no note: it is dropped, octave 0 plays.
  spec.patterns[0].push_back({2, 0, S3mNote(0, 0), 1});
  EXPECT_EQ(PlayTo(spec, 0, 0).channels[0].period, 0);
  EXPECT_GT(PlayTo(spec, 2, 0).channels[0].period, 16 * c7);
}

// C-0 of a slow sample lies past the period bound imported XMs get: the song's bound makes
// room, so a vibrato there swings both ways.
TEST(S3mRates, SlowSamplesVibrateBelowC0) {
  S3mSpec spec = Song({{0, 0, S3mNote(0, 0), 1, 255, 'H', 0xF8}});
  spec.samples = {testing::S3mTone("slow", 2000)};
  const ModulePlayer& p = PlayTo(spec, 0, 0);
  const std::int32_t note = p.channels[0].period;
  EXPECT_GT(note, 131072);
  std::int32_t lowest = note, highest = note;
  for (int t = 1; t < kSpeed; ++t) {
    ProcessTick(gPlayer);
    lowest = std::min(lowest, gPlayer.channels[0].workingPeriod);
    highest = std::max(highest, gPlayer.channels[0].workingPeriod);
  }
  EXPECT_GT(highest - note, 100);
  EXPECT_GT(note - lowest, 100);
}

TEST(S3mPans, ByChannelSettingPanTableOrMono) {
  S3mSpec spec = Song({{0, 0, kC4, 1}});
  spec.channelSettings = {0, 8, 1, 9};
  EXPECT_EQ(PlayTo(spec, 0, 0).header.channelPans[0], 0x33);
  EXPECT_EQ(gPlayer.header.channelPans[1], 0xCC);
  std::array<std::uint8_t, 32> table{};
  table[0] = 0x20 | 15;
  table[1] = 0x20 | 0;
  table[2] = 0x07;  // not given: the setting's side
  spec.panTable = table;
  EXPECT_EQ(PlayTo(spec, 0, 0).header.channelPans[0], 255);
  EXPECT_EQ(gPlayer.header.channelPans[1], 0);
  EXPECT_EQ(gPlayer.header.channelPans[2], 0x33);
  spec.masterVolume = 0x30;
  PlayTo(spec, 0, 0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(gPlayer.header.channelPans[c], 128) << c;
}

// An instrument number alone takes the instrument and its sample's volume, on a channel whose
// notes never carry one too; the global volume then scales it as any other.
TEST(S3mInstruments, AnInstrumentAloneSetsTheVolume) {
  S3mSpec spec = Song({{0, 0, 255, 1, 0}, {1, 0, kC4, 0, 10}, {2, 0, 255, 1}});
  spec.globalVolume = 16;
  // Full volume at full global volume mixes at 128.
  const Channel& loud = PlayTo(spec, 2, kSpeed - 1).channels[0];
  EXPECT_EQ(loud.volume, 64);
  EXPECT_EQ(loud.finalVolume, 128 * 64 / 64 * 16 / 64);
  EXPECT_EQ(PlayTo(spec, 1, kSpeed - 1).channels[0].finalVolume, 128 * 10 / 64 * 16 / 64);
}

// I21 on rows 1 and 2: on for three ticks, off for two, counted on across the rows (as
// libopenmpt plays it).
TEST(S3mTremor, CountsOnAcrossRows) {
  S3mSpec spec =
      Song({{0, 0, kC4, 1}, {1, 0, 255, 0, 255, 'I', 0x21}, {2, 0, 255, 0, 255, 'I', 0x21}});
  PlayTo(spec, 0, kSpeed - 1);
  std::string heard;
  for (int t = 0; t < 2 * kSpeed; ++t) {
    ProcessTick(gPlayer);
    heard += gPlayer.channels[0].finalVolume > 0 ? '+' : '.';
  }
  EXPECT_EQ(heard,
            "+++..+"
            "++..++");
}

// Retrigger every third tick, the count running on into the next row.
TEST(S3mRetrigger, CountsAcrossRows) {
  S3mSpec spec =
      Song({{0, 0, kC4, 1}, {1, 0, 255, 0, 255, 'Q', 0x03}, {2, 0, 255, 0, 255, 'Q', 0}});
  PlayTo(spec, 0, kSpeed - 1);
  std::vector<int> restarts;
  for (int t = 0; t < 2 * kSpeed; ++t) {
    gPlayer.channels[0].pendingStart = kNoPendingStart;
    ProcessTick(gPlayer);
    if (gPlayer.channels[0].pendingStart == 0) restarts.push_back(t);
  }
  EXPECT_EQ(restarts, (std::vector<int>{2, 5, 8, 11}));
}

}  // namespace
}  // namespace brackleton
