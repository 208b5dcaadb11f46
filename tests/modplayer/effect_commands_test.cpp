// Per-tick behaviour of the effect commands, driven row by row through the command table.
#include <gtest/gtest.h>

#include <vector>

#include "modplayer/command_handlers.h"
#include "modplayer/commands.h"
#include "modplayer/pitch.h"
#include "tests/modplayer/replayer_harness.h"

namespace brackleton::test {
namespace {

constexpr int kLinear = 0x0001;
constexpr int kInverse = 0x0000;

Song Module(int flags = kLinear, std::uint8_t speed = 6) {
  Song song;
  song.flags = static_cast<std::uint16_t>(flags);
  song.speed = speed;
  song.channelCount = 4;
  song.instruments.push_back(PlainInstrument(/*volume=*/40));
  return song;
}

Entry Note(int note, int effect = -1, int parameter = 0, int channel = 0) {
  return Entry{channel, note, 1, -1, effect, parameter};
}

Entry Effect(int effect, int parameter, int channel = 0) {
  return Entry{channel, -1, -1, -1, effect, parameter};
}

// Working periods of channel 0 over one row of `speed` ticks.
std::vector<std::int32_t> RowPeriods(Harness& h, const Entry& entry) {
  std::vector<std::int32_t> periods;
  h.Row({entry});
  periods.push_back(h.channel(0).workingPeriod);
  for (int t = 1; t < h.player.speed; ++t) {
    h.Tick();
    periods.push_back(h.channel(0).workingPeriod);
  }
  return periods;
}

// Channel 0's volume as heard over one row of `speed` ticks. The plain instrument at full
// master volume, global volume and fade level doubles it into the final volume.
std::vector<int> RowVolumes(Harness& h, const std::vector<Entry>& entries) {
  std::vector<int> volumes;
  const auto heard = [&h] {
    EXPECT_EQ(h.channel(0).finalVolume % 2, 0);
    return h.channel(0).finalVolume / 2;
  };
  h.Row(entries);
  volumes.push_back(heard());
  for (int t = 1; t < h.player.speed; ++t) {
    h.Tick();
    volumes.push_back(heard());
  }
  return volumes;
}

TEST(Arpeggio, LinearPeriodsStepThroughBaseHighAndLowNibble) {
  Harness h(Module(kLinear, 4));
  // Note 33 has period 4,096; 0x37 adds 3 and 7 semitones (768 and 1,792 units).
  EXPECT_EQ(RowPeriods(h, Note(33, 0x00, 0x37)),
            (std::vector<std::int32_t>{4096, 3328, 2304, 4096}));
}

TEST(Arpeggio, InversePeriodsScaleBySemitoneFactor) {
  Harness h(Module(kInverse, 4));
  // Note 49 is 6,848; x 26,008 >> 15 = 5,435 (+4 semitones); x 21,870 >> 15 = 4,570 (+7).
  EXPECT_EQ(RowPeriods(h, Note(49, 0x00, 0x47)),
            (std::vector<std::int32_t>{6848, 5435, 4570, 6848}));
}

TEST(Arpeggio, StepCarriesOverRowsAndRestartsWithANewNote) {
  Harness h(Module(kLinear, 2));
  EXPECT_EQ(RowPeriods(h, Note(33, 0x00, 0x37)), (std::vector<std::int32_t>{4096, 3328}));
  // No new note: the step goes on where it was.
  EXPECT_EQ(RowPeriods(h, Effect(0x00, 0x37)), (std::vector<std::int32_t>{2304, 4096}));
  EXPECT_EQ(RowPeriods(h, Note(33, 0x00, 0x37)), (std::vector<std::int32_t>{4096, 3328}));
}

TEST(Arpeggio, ParameterZeroRunsNoTickAction) {
  Harness h(Module(kLinear, 4));
  h.Row({Note(33, 0x00, 0x37)});  // step now 1
  h.Row({Effect(0x00, 0x00)});
  EXPECT_EQ(h.channel(0).effectNumber, kNoEffect);
  EXPECT_EQ(h.channel(0).workingPeriod, 4096);
  h.Tick();
  EXPECT_EQ(h.channel(0).workingPeriod, 4096);
  EXPECT_EQ(h.channel(0).arpeggioStep, 1);
}

TEST(Arpeggio, ClampsToThePeriodRange) {
  Song song = Module(kLinear, 3);
  song.lowestPeriod = 3000;
  Harness h(song);
  EXPECT_EQ(RowPeriods(h, Note(33, 0x00, 0xF1)), (std::vector<std::int32_t>{4096, 3000, 3840}));
}

TEST(Portamento, UpMovesOnlyOnOrdinaryTicksAndRemembersItsSpeed) {
  Harness h(Module(kLinear, 5));
  EXPECT_EQ(RowPeriods(h, Note(33, 0x01, 0x01)),
            (std::vector<std::int32_t>{4096, 4080, 4064, 4048, 4032}));
  // P = 0 keeps speed 16; the slide starts from the period reached.
  EXPECT_EQ(RowPeriods(h, Effect(0x01, 0x00)),
            (std::vector<std::int32_t>{4032, 4016, 4000, 3984, 3968}));
  EXPECT_EQ(h.channel(0).period, 3968);
}

TEST(Portamento, DownStopsAtTheHighestPeriod) {
  Song song = Module(kLinear, 4);
  song.highestPeriod = 4200;
  Harness h(song);
  EXPECT_EQ(RowPeriods(h, Note(33, 0x02, 0x04)),
            (std::vector<std::int32_t>{4096, 4160, 4200, 4200}));
}

TEST(Portamento, UpStopsAtTheLowestPeriod) {
  Song song = Module(kLinear, 4);
  song.lowestPeriod = 4000;
  Harness h(song);
  EXPECT_EQ(RowPeriods(h, Note(33, 0x01, 0x03)),
            (std::vector<std::int32_t>{4096, 4048, 4000, 4000}));
}

TEST(Portamento, FineAndExtraFineActOnceOnTheRowWithMemories) {
  struct Case {
    int effect;
    int parameter;
    std::int32_t period;  // after the row, starting from 4,096 or the previous case
  };
  // Fine steps are 16 units, extra fine 4; parameter 0 repeats the remembered step.
  const Case cases[] = {
      {0x25, 0x02, 4064}, {0x25, 0x00, 4032}, {0x26, 0x05, 4112},
      {0x26, 0x00, 4192}, {0x21, 0x13, 4180}, {0x21, 0x10, 4168},
      {0x21, 0x21, 4172}, {0x21, 0x20, 4176}, {0x21, 0x35, 4176},  // sub-command 3 does nothing
  };
  Harness h(Module(kLinear, 3));
  h.Row({Note(33)});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.effect << " " << c.parameter);
    EXPECT_EQ(RowPeriods(h, Effect(c.effect, c.parameter)),
              (std::vector<std::int32_t>{c.period, c.period, c.period}));
  }
}

TEST(TonePortamento, ReachesTheTargetExactlyAndStays) {
  Harness h(Module(kLinear, 4));
  h.Row({Note(49)});  // period 0
  // Note 48 (period 256) as the target, speed 0x05 = 80 units a tick.
  EXPECT_EQ(RowPeriods(h, Note(48, 0x03, 0x05)), (std::vector<std::int32_t>{0, 80, 160, 240}));
  EXPECT_EQ(RowPeriods(h, Effect(0x03, 0x00)), (std::vector<std::int32_t>{240, 256, 256, 256}));
  EXPECT_EQ(h.channel(0).period, 256);
}

TEST(TonePortamento, SlidesDownwardsToo) {
  Harness h(Module(kLinear, 3));
  h.Row({Note(48)});
  EXPECT_EQ(RowPeriods(h, Note(49, 0x03, 0x0A)), (std::vector<std::int32_t>{256, 96, 0}));
}

TEST(TonePortamento, VolumeColumnSpeedIsAWholeSemitonePerUnit) {
  Harness h(Module(kLinear, 3));
  h.Row({Note(49)});
  h.Row({Entry{0, 46, 0, 0xF1, -1, 0}});  // target 768, speed 256
  EXPECT_EQ(h.channel(0).tonePortamentoSpeed, 256u);
  h.Tick();
  EXPECT_EQ(h.channel(0).period, 256);
  h.Tick();
  EXPECT_EQ(h.channel(0).period, 512);
}

TEST(TonePortamento, GlissandoRoundsToTheNearestSemitoneOnLinearPeriods) {
  struct Case {
    std::int32_t period;
    std::int16_t relativePitch;
    std::int32_t working;
  };
  const Case cases[] = {
      {1000, 0, 1024},  // the example: on its way, heard as the nearest semitone
      {1151, 0, 1024},    {1152, 0, 1280},  // halfway goes to the larger period
      {-128, 0, 0},       {-129, 0, -256},  // floor, not truncation, below 0
      {1000, 100, 924},                     // semitones of the playing sample
      {1000, -100, 1124},
  };
  Harness h(Module(kLinear));
  Channel& ch = h.channel(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    ch.period = ch.tonePortamentoTarget = c.period;
    ch.relativePitch = c.relativePitch;
    ch.glissando = 1;
    h.player.newRow = 1;
    DispatchCommand(h.player, ch, kEffectTickAction + 0x03);
    EXPECT_EQ(ch.workingPeriod, c.working);
    EXPECT_EQ(ch.period, c.period);
  }
}

TEST(TonePortamento, GlissandoPicksTheNearestNotePeriodOnInversePeriods) {
  struct Case {
    std::int32_t period;
    std::int32_t working;
  };
  // Notes 48, 49, 50 have periods 7,255, 6,848, 6,463; notes 1 and 2 109,568 and 103,418.
  const auto note96 = static_cast<std::int32_t>(PeriodToFactor(47 * 256));
  const Case cases[] = {
      {6858, 6848},     {7051, 6848},     {7052, 7255},
      {6600, 6463},     {106493, 109568},  // exactly halfway: the lower note (larger period) wins
      {200000, 109568},                    // beyond note 1
      {10, note96},                        // beyond note 96
  };
  Harness h(Module(kInverse));
  Channel& ch = h.channel(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    ch.period = ch.tonePortamentoTarget = c.period;
    ch.glissando = 1;
    h.player.newRow = 1;
    DispatchCommand(h.player, ch, kEffectTickAction + 0x03);
    EXPECT_EQ(ch.workingPeriod, c.working);
  }
}

// The nearest of the 96 note periods by a plain scan, lowest semitone on equal distances.
std::int32_t NearestNotePeriod(std::int16_t relativePitch, std::int64_t period) {
  std::int64_t best = 0;
  std::int64_t bestDistance = -1;
  for (int s = -48; s <= 47; ++s) {
    const std::int64_t candidate =
        PeriodToFactor(static_cast<std::int16_t>(s * 256 + relativePitch));
    const std::int64_t distance = candidate > period ? candidate - period : period - candidate;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return static_cast<std::int32_t>(best);
}

TEST(TonePortamento, InverseGlissandoAgreesWithAScanOfAllNotes) {
  Harness h(Module(kInverse));
  Channel& ch = h.channel(0);
  ch.glissando = 1;
  h.player.newRow = 1;
  int checked = 0;
  for (int r = -32768; r <= 32767; r += 89) {
    const auto relativePitch = static_cast<std::int16_t>(r);
    std::vector<std::int64_t> periods = {-5, 0, 1, 0x7FFFFFFF};
    for (int s = -48; s <= 47; s += 3) {
      const std::int64_t a = PeriodToFactor(static_cast<std::int16_t>(s * 256 + r));
      const std::int64_t b = PeriodToFactor(static_cast<std::int16_t>((s + 1) * 256 + r));
      for (std::int64_t v : {a - 1, a, a + 1, (a + b) / 2, (a + b + 1) / 2}) periods.push_back(v);
    }
    for (std::int64_t v : periods) {
      ch.relativePitch = relativePitch;
      ch.period = ch.tonePortamentoTarget = static_cast<std::int32_t>(v);
      DispatchCommand(h.player, ch, kEffectTickAction + 0x03);
      ASSERT_EQ(ch.workingPeriod, NearestNotePeriod(relativePitch, ch.period))
          << "relative pitch " << r << ", period " << v;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100000);
}

TEST(Vibrato, AdvancesTwiceTheSpeedNibbleOnOrdinaryTicks) {
  Harness h(Module(kLinear, 5));
  // Speed nibble 4 (8 positions a tick), depth nibble 8 (32): sine 0, 0, 12, 24, 36 -> x32>>3.
  EXPECT_EQ(RowPeriods(h, Note(49, 0x04, 0x48)), (std::vector<std::int32_t>{0, 0, 48, 96, 144}));
  EXPECT_EQ(h.channel(0).vibratoPosition, 32);
  EXPECT_EQ(h.channel(0).period, 0);  // only the working period moves
}

TEST(Vibrato, CompletesACycleIn32OrdinaryTicks) {
  Harness h(Module(kLinear, 33));
  h.Row({Note(49, 0x04, 0x41)});
  for (int t = 0; t < 32; ++t) h.Tick();
  EXPECT_EQ(h.channel(0).vibratoPosition, 0);
}

TEST(Vibrato, NegativeOffsetsRoundDownAndDepthZeroDoesNothing) {
  Harness h(Module(kLinear));
  Channel& ch = h.channel(0);
  h.Row({Note(49)});
  h.player.newRow = 1;
  ch.vibratoDepth = 4;
  ch.vibratoPosition = 135;  // sine -11: -44 >> 3 = -6
  ch.workingPeriod = 0;
  VibratoTick(h.player, ch);
  EXPECT_EQ(ch.workingPeriod, -6);
  ch.vibratoDepth = 0;
  ch.workingPeriod = 0;
  VibratoTick(h.player, ch);
  EXPECT_EQ(ch.workingPeriod, 0);
}

TEST(Vibrato, WaveformControlSelectsTheTable) {
  Harness h(Module(kLinear, 3));
  h.Row({Note(49, 0x28, 0x06)});  // 6 & 3 = square
  EXPECT_EQ(h.channel(0).vibratoWaveform, 2);
  // Square: -64 at 0, +64 from 1. Depth 8 -> +-64.
  EXPECT_EQ(RowPeriods(h, Effect(0x04, 0x12)), (std::vector<std::int32_t>{-64, -64, 64}));
}

TEST(Vibrato, VolumeColumnAndEffectTogetherApplyTwice) {
  Harness h(Module(kLinear, 4));
  h.Row({Note(49)});
  h.Row({Entry{0, -1, -1, 0xA8, -1, 0}});  // volume column: speed 8 x 4 = 32
  EXPECT_EQ(h.channel(0).vibratoSpeed, 32);
  // Volume column depth 4 x 4 = 16, then effect 0x04 with P = 0x04: depth 16 again.
  h.Row({Entry{0, -1, -1, 0xB4, 0x04, 0x04}});
  h.Tick();
  // Position 0 for the volume column step, then it moves 16, and the effect step reads 16.
  // sine[16] = 24: 24 x 16 >> 3 = 48.
  EXPECT_EQ(h.channel(0).workingPeriod, 48);
  EXPECT_EQ(h.channel(0).vibratoPosition, 32);
}

TEST(Vibrato, PortamentoEffectOverridesAVolumeColumnVibrato) {
  Harness h(Module(kLinear, 3));
  h.Row({Note(49)});
  h.channel(0).vibratoPosition = 64;  // sine 64 at full
  h.Row({Entry{0, -1, -1, 0xBF, 0x01, 0x01}});
  // The vibrato moves the working period, then the portamento sets both to period - 16.
  h.Tick();
  EXPECT_EQ(h.channel(0).workingPeriod, -16);
}

TEST(Tremolo, AdvancesFourTimesTheSpeedNibbleAndClamps) {
  Harness h(Module(kLinear, 4));
  // Volume 40; speed nibble 4 (16 a tick), depth nibble 15 (60): sine 0, 0, 24, 45.
  // 24 x 60 >> 6 = 22; 45 x 60 >> 6 = 42 -> 82, clamped to 64.
  EXPECT_EQ(RowVolumes(h, {Note(49, 0x07, 0x4F)}), (std::vector<int>{40, 40, 62, 64}));
  EXPECT_EQ(h.channel(0).volume, 40);
  EXPECT_EQ(h.channel(0).tremoloPosition, 48);
}

TEST(Tremolo, CompletesACycleIn16OrdinaryTicksAndClampsAtZero) {
  Harness h(Module(kLinear, 17));
  h.Row({Note(49, 0x2B, 0x03)});  // ramp down
  h.Row({Effect(0x07, 0x4F)});
  for (int t = 0; t < 16; ++t) {
    h.Tick();
    if (t == 8) {
      EXPECT_EQ(h.channel(0).finalVolume, 0);  // ramp down -64: 40 - 60
    }
  }
  EXPECT_EQ(h.channel(0).tremoloPosition, 0);
}

TEST(VolumeSlide, HighNibbleWinsAndMemoryKeepsTheLastNonZeroParameter) {
  Harness h(Module(kLinear, 4));
  EXPECT_EQ(RowVolumes(h, {Note(49, 0x0A, 0x5F)}), (std::vector<int>{40, 45, 50, 55}));
  EXPECT_EQ(RowVolumes(h, {Effect(0x0A, 0x00)}), (std::vector<int>{55, 60, 64, 64}));
  EXPECT_EQ(RowVolumes(h, {Effect(0x0A, 0x0F)}), (std::vector<int>{64, 49, 34, 19}));
  EXPECT_EQ(RowVolumes(h, {Effect(0x0A, 0x00)}), (std::vector<int>{19, 4, 0, 0}));
}

TEST(VolumeSlide, CombinedWithToneportamentoAndVibratoShareTheMemory) {
  Harness h(Module(kLinear, 3));
  h.Row({Note(49)});
  EXPECT_EQ(RowVolumes(h, {Note(48, 0x05, 0x02)}), (std::vector<int>{40, 38, 36}));
  EXPECT_EQ(h.channel(0).tonePortamentoTarget, 256);
  EXPECT_EQ(h.channel(0).period, 0);  // speed never set: the slide stands still
  EXPECT_EQ(RowVolumes(h, {Effect(0x06, 0x00)}), (std::vector<int>{36, 34, 32}));
  EXPECT_EQ(RowVolumes(h, {Effect(0x0A, 0x00)}), (std::vector<int>{32, 30, 28}));
}

TEST(VolumeSlide, RowTickResetsTremoloOfTheWorkingVolume) {
  // The slide writes volume into both fields on the row tick, so whatever an earlier tick
  // action did to the working volume is undone: only the slide's own effect is left.
  Harness h(Module(kLinear, 2));
  h.Row({Note(49)});
  Channel& ch = h.channel(0);
  ch.volumeSlideMemory = 0x01;
  h.player.newRow = 1;
  ch.workingVolume = 3;
  VolumeSlideTick(h.player, ch);
  EXPECT_EQ(ch.workingVolume, 40);
}

TEST(GlobalVolume, SetClampsAndSlidesOncePerChannelThatCarriesIt) {
  Harness h(Module(kLinear, 3));
  h.Row({Effect(0x10, 0x80)});
  EXPECT_EQ(h.player.globalVolume, 64);
  h.Row({Effect(0x10, 0x30)});
  EXPECT_EQ(h.player.globalVolume, 48);
  h.Row({Effect(0x11, 0x03, 0), Effect(0x11, 0x01, 1)});
  EXPECT_EQ(h.player.globalVolume, 48);  // not on the row tick
  h.Tick();
  EXPECT_EQ(h.player.globalVolume, 44);
  h.Tick();
  EXPECT_EQ(h.player.globalVolume, 40);
  // Memory per channel: channel 0 keeps 0x03, channel 1 now slides up 2.
  h.Row({Effect(0x11, 0x00, 0), Effect(0x11, 0x20, 1)});
  h.Tick();
  EXPECT_EQ(h.player.globalVolume, 39);
  h.player.globalVolume = 63;
  h.Row({Effect(0x11, 0x40, 1)});
  h.Tick();
  EXPECT_EQ(h.player.globalVolume, 64);
}

TEST(Pan, SetPanCoarsePanAndSlides) {
  Harness h(Module(kLinear, 3));
  h.Row({Effect(0x08, 0x33)});
  EXPECT_EQ(h.channel(0).pan, 0x33);
  h.Row({Effect(0x2C, 0x0F)});
  EXPECT_EQ(h.channel(0).pan, 255);
  h.Row({Effect(0x2C, 0x08)});
  EXPECT_EQ(h.channel(0).pan, 136);

  auto panOverRow = [&h](const Entry& e) {
    std::vector<int> pans;
    h.Row({e});
    pans.push_back(h.channel(0).workingPan);
    h.Tick();
    pans.push_back(h.channel(0).workingPan);
    h.Tick();
    pans.push_back(h.channel(0).workingPan);
    return pans;
  };
  EXPECT_EQ(panOverRow(Effect(0x19, 0x20)), (std::vector<int>{136, 134, 132}));
  EXPECT_EQ(panOverRow(Effect(0x19, 0x02)), (std::vector<int>{132, 134, 136}));
  EXPECT_EQ(panOverRow(Effect(0x19, 0x00)), (std::vector<int>{136, 138, 140}));
  h.Row({Effect(0x08, 253)});
  EXPECT_EQ(panOverRow(Effect(0x19, 0x0F)), (std::vector<int>{253, 255, 255}));
  h.Row({Effect(0x08, 3)});
  EXPECT_EQ(panOverRow(Effect(0x19, 0xF0)), (std::vector<int>{3, 0, 0}));
}

TEST(SongControl, SpeedTempoJumpBreakAndDelay) {
  Harness h(Module());
  h.Row({Effect(0x0F, 0x1F)});
  EXPECT_EQ(h.player.speed, 31);
  h.Row({Effect(0x0F, 0x20)});
  EXPECT_EQ(h.player.tempo, 32u);
  EXPECT_EQ(h.player.speed, 31);
  h.Row({Effect(0x0F, 0x00)});
  EXPECT_EQ(h.player.tempo, 32u);
  EXPECT_EQ(h.player.speed, 31);

  struct Case {
    std::vector<Entry> row;
    std::int32_t jumpTarget;
    std::uint32_t breakRow;
  };
  // The harness plays order 0 throughout; how the jumps are entered is the sequencer's test.
  const Case cases[] = {
      {{Effect(0x0D, 0x25)}, 1, 25},
      {{Effect(0x0D, 0x1F)}, 1, 25},  // 10 x 1 + 15
      {{Effect(0x0B, 0x07)}, 7, 0},
      {{Effect(0x0B, 0x07, 0), Effect(0x0D, 0x12, 1)}, 7, 12},  // jump first: its order, break row
      {{Effect(0x0D, 0x12, 0), Effect(0x0B, 0x07, 1)}, 7, 0},   // break first: row 0
  };
  for (const Case& c : cases) {
    h.Row(c.row);
    EXPECT_EQ(h.player.orderPosition, 0u);
    EXPECT_EQ(h.player.jumpTarget, c.jumpTarget);
    EXPECT_EQ(h.player.breakRow, c.breakRow);
  }
  h.Row({Effect(0x32, 0x02)});
  EXPECT_EQ(h.player.patternDelay, 2);
}

TEST(MultiRetrigger, VolumeCodesChangeTheVolumeAtEachRestart) {
  struct Case {
    int code;
    int volume;  // after one restart from 40
  };
  const Case cases[] = {{0, 40},  {1, 39},  {2, 38},  {3, 36}, {4, 32},  {5, 24},
                        {6, 25},  {7, 20},  {8, 40},  {9, 41}, {10, 42}, {11, 44},
                        {12, 48}, {13, 56}, {14, 60}, {15, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Harness h(Module(kLinear, 3));
    h.Row({Note(49, 0x1B, c.code << 4)});  // interval 0: a restart on every tick
    EXPECT_EQ(h.channel(0).volume, c.volume);
    EXPECT_EQ(h.channel(0).pendingStart, 0u);
  }
}

TEST(MultiRetrigger, LimitsTheVolumeToItsRange) {
  Harness h(Module(kLinear, 4));
  h.Row({Note(49, 0x0C, 10)});
  EXPECT_EQ(RowVolumes(h, {Effect(0x1B, 0x50)}), (std::vector<int>{0, 0, 0, 0}));
  h.Row({Effect(0x0C, 50)});
  EXPECT_EQ(RowVolumes(h, {Effect(0x1B, 0xD0)}), (std::vector<int>{64, 64, 64, 64}));
}

TEST(MultiRetrigger, RestartsEveryIntervalPlusOneTicks) {
  Harness h(Module(kLinear, 12));
  std::vector<int> restarts;
  h.Row({Note(49, 0x1B, 0x83)});
  h.channel(0).pendingStart = kNoPendingStart;
  for (int t = 1; t < 12; ++t) {
    h.Tick();
    if (h.channel(0).pendingStart == 0) restarts.push_back(t);
    h.channel(0).pendingStart = kNoPendingStart;  // as the mixer takes it
  }
  EXPECT_EQ(restarts, (std::vector<int>{3, 7, 11}));
  EXPECT_EQ(h.channel(0).volume, 40);

  Harness g(Module(kLinear, 4));
  g.Row({Note(49, 0x0C, 40)});
  g.Row({Effect(0x1B, 0xF3)});
  g.Tick();
  g.Tick();
  EXPECT_EQ(g.channel(0).volume, 40);
  g.Tick();
  EXPECT_EQ(g.channel(0).volume, 64);
}

TEST(Tremor, SoundsForTheOnTimeThenFallsSilent) {
  Harness h(Module(kLinear, 9));
  // On-time 3, cycle 5; the position does not move on the row tick.
  EXPECT_EQ(RowVolumes(h, {Note(49, 0x1D, 0x21)}),
            (std::vector<int>{40, 40, 40, 40, 0, 0, 40, 40, 40}));
  EXPECT_EQ(h.channel(0).volume, 40);
  // P = 0 continues the cycle where it was (position 3).
  EXPECT_EQ(RowVolumes(h, {Effect(0x1D, 0x00)}), (std::vector<int>{0, 0, 0, 40, 40, 40, 0, 0, 40}));
}

TEST(TickCommands, NoteCutAtTick) {
  Harness h(Module(kLinear, 6));
  EXPECT_EQ(RowVolumes(h, {Note(49, 0x30, 0)}), (std::vector<int>{40, 40, 40, 40, 40, 40}));
  EXPECT_EQ(RowVolumes(h, {Effect(0x30, 2)}), (std::vector<int>{40, 40, 0, 0, 0, 0}));
  EXPECT_EQ(h.channel(0).volume, 0);
}

TEST(TickCommands, RetriggerOnMultiplesOfItsArgument) {
  Harness h(Module(kLinear, 6));
  std::vector<int> restarts;
  h.Row({Note(49)});
  h.channel(0).pendingStart = kNoPendingStart;
  h.Row({Effect(0x2D, 3)});
  for (int t = 0; t < 6; ++t) {
    if (t > 0) h.Tick();
    if (h.channel(0).pendingStart == 0) restarts.push_back(t);
    h.channel(0).pendingStart = kNoPendingStart;
  }
  EXPECT_EQ(restarts, (std::vector<int>{0, 3}));
  h.Row({Effect(0x2D, 0)});  // argument 0: never
  EXPECT_EQ(h.channel(0).pendingStart, kNoPendingStart);
}

TEST(TickCommands, KeyOffAtTick) {
  Instrument withEnvelope = PlainInstrument();
  withEnvelope.volumeEnvelope = {{{10, 64}, {1, 32}}};
  Song song = Module(kLinear, 4);
  song.instruments.push_back(withEnvelope);
  Harness h(song);
  h.Row({Note(49, 0x14, 2, 0), Entry{1, 49, 2, -1, 0x14, 2}});
  EXPECT_EQ(h.channel(0).keyHeld, 1);
  h.Tick();
  EXPECT_EQ(h.channel(0).keyHeld, 1);
  h.Tick();
  // Channel 0 has no volume envelope: silenced at once; channel 1 starts its fade-out.
  EXPECT_EQ(h.channel(0).keyHeld, 0);
  EXPECT_EQ(h.channel(0).fadeLevel, 0);
  EXPECT_EQ(h.channel(1).keyHeld, 0);
  EXPECT_EQ(h.channel(1).fadeLevel, kFullFade);
}

TEST(TickCommands, FineVolumeWithMemoriesAndLimits) {
  Harness h(Module(kLinear, 2));
  h.Row({Note(49)});
  const std::pair<Entry, int> steps[] = {
      {Effect(0x2E, 5), 45}, {Effect(0x2E, 0), 50}, {Effect(0x2E, 15), 64}, {Effect(0x2F, 20), 44},
      {Effect(0x2F, 0), 24}, {Effect(0x2F, 0), 4},  {Effect(0x2F, 0), 0},
  };
  for (const auto& [entry, volume] : steps) {
    h.Row({entry});
    h.Tick();  // nothing more on later ticks
    EXPECT_EQ(h.channel(0).volume, volume);
  }
}

TEST(TickCommands, SetVolumeLimitsTo64) {
  Harness h(Module());
  h.Row({Effect(0x0C, 0x50)});
  EXPECT_EQ(h.channel(0).volume, 64);
  h.Row({Effect(0x0C, 0x21)});
  EXPECT_EQ(h.channel(0).volume, 0x21);
}

TEST(TickCommands, SyncValueFromAllThreeNumbers) {
  Harness h(Module());
  for (int effect : {0x1C, 0x20, 0x33}) {
    h.Row({Effect(effect, effect + 1)});
    EXPECT_EQ(h.player.syncValue, effect + 1);
  }
}

TEST(TickCommands, GlissandoAndTremoloWaveformControls) {
  Harness h(Module());
  h.Row({Effect(0x27, 1)});
  EXPECT_EQ(h.channel(0).glissando, 1);
  h.Row({Effect(0x2B, 0x0D)});
  EXPECT_EQ(h.channel(0).tremoloWaveform, 1);
}

TEST(NoteDelay, StartsOnItsTickWithTheVolumeAsItStands) {
  Song song = Module(kLinear, 6);
  song.instruments.push_back(PlainInstrument(/*volume=*/50, /*pan=*/200));
  Harness h(song);
  h.Row({Note(37)});
  h.channel(0).pendingStart = kNoPendingStart;
  h.Row({Entry{0, 49, 2, 0x14, 0x31, 3}});  // volume column sets 4
  // Tick 0..2: the old note goes on at period 3,072 with volume 4.
  for (int t = 1; t < 3; ++t) {
    EXPECT_EQ(h.channel(0).period, 3072);
    EXPECT_EQ(h.channel(0).pendingStart, kNoPendingStart);
    h.Tick();
  }
  h.channel(0).fadeLevel = 100;
  h.Tick();
  EXPECT_EQ(h.channel(0).period, 0);
  EXPECT_EQ(h.channel(0).pendingStart, 0u);
  EXPECT_EQ(h.channel(0).volume, 4);  // not the sample's 50
  EXPECT_EQ(h.channel(0).pan, 128);   // nor its pan
  EXPECT_EQ(h.channel(0).fadeLevel, kFullFade);
  EXPECT_EQ(h.channel(0).instrumentNumber, 2);
  EXPECT_EQ(h.player.delayedTrigger, 1);
}

TEST(NoteDelay, ArgumentZeroStartsOnTheRowAndLargeArgumentsNever) {
  Harness h(Module(kLinear, 4));
  h.Row({Note(37)});
  h.Row({Note(49, 0x31, 0)});
  EXPECT_EQ(h.channel(0).period, 0);
  h.Row({Note(37, 0x31, 4)});
  for (int t = 1; t < 4; ++t) h.Tick();
  EXPECT_EQ(h.channel(0).period, 0);
  EXPECT_EQ(h.channel(0).lastNote, 37);
}

TEST(SetEnvelopePosition, WalksTheSegments) {
  Instrument spec = PlainInstrument();
  spec.volumeEnvelope = {{{15, 64}, {98, 32}, {0, 0}}};
  spec.panningEnvelope = {{{10, 32}, {0, 64}}};
  Song song = Module();
  song.instruments.push_back(spec);
  Harness h(song);
  h.Row({Effect(0x15, 20)});  // no instrument yet: nothing happens
  EXPECT_EQ(h.channel(0).volumeEnvelopePoint, 0u);
  h.Row({Entry{0, 49, 2, -1, -1, 0}});
  h.Row({Effect(0x15, 20)});
  // The row tick's envelope advance already ran after the row action: tick 5 -> 6.
  EXPECT_EQ(h.channel(0).volumeEnvelopePoint, 1u);
  EXPECT_EQ(h.channel(0).volumeEnvelopeTick, 6);
  EXPECT_EQ(h.channel(0).panningEnvelopePoint, 1u);  // its last point
  EXPECT_EQ(h.channel(0).panningEnvelopeTick, 0);

  Channel& ch = h.channel(0);
  h.player.entryParameter = 20;
  SetEnvelopePositionRow(h.player, ch);
  EXPECT_EQ(ch.volumeEnvelopePoint, 1u);
  EXPECT_EQ(ch.volumeEnvelopeTick, 5);
  h.player.entryParameter = 200;
  SetEnvelopePositionRow(h.player, ch);
  EXPECT_EQ(ch.volumeEnvelopePoint, 2u);
  EXPECT_EQ(ch.volumeEnvelopeTick, 0);
}

}  // namespace
}  // namespace brackleton::test
