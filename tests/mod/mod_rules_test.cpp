// Songs imported from MOD files play by the MOD rules: ProTracker's periods, limits, arpeggio,
// waves, tempo timing, offsets and lone sample numbers, where the same song under XM's rules
// plays otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mod/mod_import.h"
#include "modplayer/module_format.h"
#include "tests/modplayer/replayer_harness.h"
#include "tests/support/mod_modules/mod_builder.h"

namespace brackleton::test {
namespace {

using testing::ModBuilder;
using testing::ModSample;

// MXM effect numbers of the commands below.
constexpr int kArpeggio = 0x00, kPortaUp = 0x01, kPortaDown = 0x02, kVibrato = 0x04,
              kTremolo = 0x07, kOffset = 0x09, kSetVolume = 0x0C, kSpeed = 0x0F, kFineUp = 0x25,
              kFineDown = 0x26, kVibratoWave = 0x28, kSetFinetune = 0x29, kTremoloWave = 0x2B;
constexpr int kPtUnit = 16;  // replayer period units to one of ProTracker's

// Samples: 1 looped, fine tune 0; 2 looped, fine tune -8; 3 looped, fine tune 7; 4 one-shot
// of 1,000 values; 5 2,048 values looping from 1,024; 6 looped at volume 20.
Song ModSong(std::uint8_t rules = kRulesMod) {
  ModBuilder b("M.K.", 4);
  const int tunes[] = {0, -8, 7};
  for (const int tune : tunes) {
    ModSample s = testing::LoopedSaw(32, 4);
    s.finetune = tune;
    b.sample(s);
  }
  b.sample(testing::Sweep(1000));
  ModSample looped = testing::Sweep(2048);
  looped.loopStart = 1024;
  looped.loopLength = 1024;
  b.sample(looped);
  ModSample quiet = testing::LoopedSaw(32, 4);
  quiet.volume = 20;
  b.sample(quiet);
  b.cell(0, 0, 0, {428, 1, 0, 0});
  const std::vector<std::uint8_t> bytes = b.bytes();
  modfile::Warnings warnings;
  Song song = mod::ImportMod(bytes.data(), bytes.size(), warnings);
  song.speed = 4;
  song.flags = WithRules(song.flags, rules);
  return song;
}

Entry Note(int note, int sample, int effect = modfile::kAbsent, int parameter = 0) {
  return Entry{
      .channel = 0, .note = note, .instrument = sample, .effect = effect, .parameter = parameter};
}
Entry Effect(int effect, int parameter) {
  return Entry{.channel = 0, .effect = effect, .parameter = parameter};
}

TEST(ModRules, NotesPlayWholeProTrackerPeriodsAtThePalClock) {
  const struct {
    int note;    // XM numbering: 49 is ProTracker's C-2
    int sample;  // its fine tune
    int period;  // ProTracker's
  } cases[] = {
      {49, 1, 428}, {37, 1, 856}, {72, 1, 113}, {49, 2, 453},
      {72, 2, 120}, {37, 3, 814}, {37, 2, 907},
  };
  for (const auto& c : cases) {
    Harness h(ModSong());
    h.Row({Note(c.note, c.sample)});
    EXPECT_EQ(h.channel(0).period, c.period * kPtUnit) << c.note << " on " << c.sample;
    // 3,546,895 Hz over the period, in 1/1024 samples of 44,100 Hz, of the sample at the
    // rate it was imported at.
    const double exact = 3546895.0 / c.period * 1024 / 44100 * (1 << h.channel(0).rateShift);
    EXPECT_NEAR(h.channel(0).step, exact, 0.5) << c.note << " on " << c.sample;
  }
}

TEST(ModRules, SlidesStopAtBThreeAndCOneOfTheSamplesFineTune) {
  const struct {
    const char* name;
    int sample;
    int note;
    int effect;
    int parameter;
    int period;  // ProTracker's, after the slide has run into its bound
  } cases[] = {
      {"1xx, fine tune 0", 1, 70, kPortaUp, 0x40, 113},
      {"1xx, fine tune -8", 2, 70, kPortaUp, 0x40, 120},
      {"2xx, fine tune 0", 1, 38, kPortaDown, 0x40, 856},
      {"2xx, fine tune -8", 2, 38, kPortaDown, 0x40, 907},
      {"E1x, fine tune 7", 3, 71, kFineUp, 0x0F, 108},
      {"E2x, fine tune 7", 3, 38, kFineDown, 0x0F, 814},
  };
  for (const auto& c : cases) {
    Harness h(ModSong());
    h.Row({Note(c.note, c.sample, c.effect, c.parameter)});
    for (int row = 0; row < 8; ++row) h.Row({Effect(c.effect, c.parameter)});
    EXPECT_EQ(h.channel(0).period, c.period * kPtUnit) << c.name;
  }
  // XM's rules slide on to the song's own bounds.
  Harness xm(ModSong(kRulesXm));
  xm.Row({Note(70, 1, kPortaUp, 0x40)});
  for (int row = 0; row < 8; ++row) xm.Row({Effect(kPortaUp, 0x40)});
  EXPECT_LT(xm.channel(0).period, 113 * kPtUnit);
}

TEST(ModRules, ArpeggioStepsFromEachRowsFirstTick) {
  Harness h(ModSong());
  h.Row({Note(49, 1, kArpeggio, 0x37)});
  std::vector<double> semitones;
  const auto heard = [&] {
    semitones.push_back(std::round(12 * std::log2(428.0 * kPtUnit / h.channel(0).workingPeriod)));
  };
  heard();
  for (int t = 1; t < 4; ++t) h.Tick(), heard();
  h.Row({Effect(kArpeggio, 0x37)});
  heard();
  h.Tick(), heard();
  EXPECT_EQ(semitones, (std::vector<double>{0, 3, 7, 0, 0, 3}));
}

TEST(ModRules, SquareWavesStartHighAndWaveformThreeIsASquare) {
  const struct {
    int waveCommand;
    int wave;
    int effect;
    int parameter;
  } cases[] = {
      {kVibratoWave, 2, kVibrato, 0x48},
      {kVibratoWave, 3, kVibrato, 0x48},
      {kTremoloWave, 2, kTremolo, 0x44},
      {kTremoloWave, 3, kTremolo, 0x44},
  };
  for (const auto& c : cases) {
    Harness h(ModSong());
    h.Row({Note(49, 1, c.waveCommand, c.wave)});
    h.Row({Note(49, 1, kSetVolume, 32)});
    h.Row({Effect(c.effect, c.parameter)});
    h.Tick();
    // The top of the wave at position 0: a vibrato of depth 8 adds 16 of ProTracker's
    // periods, a tremolo of depth 4 adds 16 to the volume (of 64; the working volume's full
    // scale is 128).
    if (c.effect == kVibrato) {
      EXPECT_EQ(h.channel(0).workingPeriod, (428 + 16) * kPtUnit) << c.wave;
    } else {
      EXPECT_EQ(h.channel(0).workingVolume, 2 * (32 + 16)) << c.wave;
    }
  }
}

// E5x beside a note plays it at that fine tune; XM's rules ignore it.
TEST(ModRules, SetFinetuneRetunesTheNoteBesideIt) {
  const struct {
    int sample, parameter, period;
  } cases[] = {{1, 0x08, 453}, {1, 0x07, 407}, {2, 0x00, 428}, {3, 0x0F, 431}};
  for (const auto& c : cases) {
    Harness h(ModSong());
    h.Row({Note(49, c.sample, kSetFinetune, c.parameter)});
    EXPECT_EQ(h.channel(0).period, c.period * kPtUnit) << c.sample << " E5" << c.parameter;
  }
  Harness xm(ModSong(kRulesXm));
  xm.Row({Note(49, 1, kSetFinetune, 0x08)});
  EXPECT_EQ(xm.channel(0).period, 428 * kPtUnit);
}

// Another tracker's file plays a note at the period its sample's fine tune gives, not rounded
// to a whole ProTracker period.
TEST(ModRules, AnotherTrackersNotesKeepTheirExactPeriods) {
  Song song = ModSong();
  Harness pt(song);
  song.flags |= kOtherTrackersMod;
  Harness other(song);
  for (const int note : {49, 61, 73}) {
    pt.Row({Note(note, 3)});
    other.Row({Note(note, 3)});
    const double exact = 428.0 * kPtUnit * std::exp2(-(note - 49) / 12.0 - 7 / 96.0);
    EXPECT_EQ(pt.channel(0).period % kPtUnit, 0) << note;
    EXPECT_NEAR(other.channel(0).period, exact, 1.0) << note;
  }
}

TEST(ModRules, ATempoComesInOnTheTickAfterItsRow) {
  Harness h(ModSong());
  h.Row({Note(49, 1, kSpeed, 0x40)});
  EXPECT_EQ(h.player.tempo, 125u) << "the row's first tick runs at the old tempo";
  h.Tick();
  EXPECT_EQ(h.player.tempo, 0x40u);
  h.Row({Effect(kSpeed, 0x03)});
  EXPECT_EQ(h.player.speed, 3) << "a speed comes in at once";
  Harness xm(ModSong(kRulesXm));
  xm.Row({Note(49, 1, kSpeed, 0x40)});
  EXPECT_EQ(xm.player.tempo, 0x40u);
}

TEST(ModRules, AnOffsetPastALoopedSamplesEndStartsItsLoop) {
  Harness looped(ModSong());
  looped.Row({Note(49, 5, kOffset, 0x10)});
  EXPECT_TRUE(looped.channel(0).active);
  EXPECT_EQ(looped.channel(0).pendingStart, 1024u);
  Harness oneShot(ModSong());
  oneShot.Row({Note(49, 4, kOffset, 0x10)});
  EXPECT_FALSE(oneShot.channel(0).active);
  Harness xm(ModSong(kRulesXm));
  xm.Row({Note(49, 5, kOffset, 0x10)});
  EXPECT_FALSE(xm.channel(0).active);
}

TEST(ModRules, ALoneSampleNumberTakesThatSamplesVolume) {
  for (const std::uint8_t rules : {kRulesMod, kRulesXm}) {
    Harness h(ModSong(rules));
    h.Row({Note(49, 1)});
    h.Row({Note(modfile::kAbsent, 6)});
    EXPECT_EQ(h.channel(0).volume, rules == kRulesMod ? 20 : 64) << int{rules};
  }
}

}  // namespace
}  // namespace brackleton::test
