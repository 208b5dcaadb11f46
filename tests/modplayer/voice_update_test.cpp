// The per-tick voice update: volume scaling, fade-out, envelopes, auto-vibrato, voice fields.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "modplayer/envelope.h"
#include "modplayer/module_format.h"
#include "modplayer/pitch.h"
#include "tests/modplayer/replayer_harness.h"

namespace brackleton::test {
namespace {

constexpr std::uint8_t kLongRows = 255;  // ticks per row, so tests run ticks without new rows

Song WithInstrument(const Instrument& instrument) {
  Song song;
  song.speed = kLongRows;
  song.channelCount = 2;
  song.instruments.push_back(instrument);
  return song;
}

Instrument WithVolumeEnvelope(Envelope envelope) {
  Instrument spec = PlainInstrument();
  spec.volumeEnvelope = std::move(envelope);
  return spec;
}

// An envelope for a table of cases. Made by a call rather than nested braces, which GCC 12 at
// -O3 takes for fields used uninitialized (-Wmaybe-uninitialized).
Envelope MakeEnvelope(std::vector<EnvelopePoint> points,
                      std::uint8_t sustainPoint = modfile::kNoPoint, std::uint8_t loopStart = 0,
                      std::uint8_t loopEnd = modfile::kNoPoint) {
  return {std::move(points), sustainPoint, loopStart, loopEnd};
}

Entry NoteOn() {
  return Entry{0, 49, 1, -1, -1, 0};
}
Entry KeyOff() {
  return Entry{0, 97, 0, -1, -1, 0};
}

// Envelope value heard on each tick: at volume 64 and full scaling the final volume is 2e.
int Heard(Harness& h) {
  return h.channel(0).finalVolume / 2;
}

std::vector<int> Ticks(Harness& h, int count) {
  std::vector<int> heard;
  for (int t = 0; t < count; ++t) {
    h.Tick();
    heard.push_back(Heard(h));
  }
  return heard;
}

TEST(VolumeScaling, MasterGlobalAndFadeScaleTheWorkingVolume) {
  struct Case {
    int volume;
    int master;
    int global;
    std::uint16_t fade;
    int envelope;
    int final;
  };
  const Case cases[] = {
      {64, 64, 64, kFullFade, 64, 128},  // full everywhere
      {64, 32, 64, kFullFade, 64, 64},   //
      {40, 64, 64, kFullFade, 64, 80},   // (((40 x 64) >> 6) x 64 x 32,768) >> 20
      {40, 64, 64, kFullFade, 48, 60},   // (48 x 80) >> 6
      {40, 64, 32, 16384, 64, 20},       //
      {63, 1, 64, kFullFade, 64, 0},     // 63 x 1 >> 6 is 0 before the rest
      {64, 64, 64, 0, 64, 0},            // fade level 0 silences
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.final);
    Instrument spec = PlainInstrument(static_cast<std::uint8_t>(c.volume));
    spec.volumeEnvelope.points = {{1, static_cast<std::uint16_t>(c.envelope)}};
    Harness h(WithInstrument(spec));
    h.player.masterVolume = static_cast<std::uint8_t>(c.master);
    h.player.globalVolume = static_cast<std::uint8_t>(c.global);
    h.Row({NoteOn()});
    h.channel(0).fadeLevel = c.fade;
    h.Tick();
    EXPECT_EQ(h.channel(0).finalVolume, c.final);
  }
}

TEST(VolumeScaling, ChannelWithoutInstrumentAddressPlaysItsVolumeUnscaled) {
  Harness h(WithInstrument(PlainInstrument()));
  h.player.masterVolume = 32;
  h.player.globalVolume = 20;
  h.Row({Entry{0, 0, 1, 0x30, -1, 0}});  // an instrument number, no note
  h.Row({Entry{0, 61, 0, -1, 0x08, 0x50}});
  const Channel& ch = h.channel(0);
  EXPECT_EQ(ch.instrument, nullptr);
  EXPECT_EQ(ch.active, 1);
  EXPECT_EQ(ch.finalVolume, 32);
  EXPECT_EQ(ch.finalPan, 0x50);
  EXPECT_EQ(ch.step, PeriodToStep(h.player, 12288 - 256 * 60));
}

TEST(VoiceFields, StepFollowsTheWorkingPeriod) {
  Harness h(WithInstrument(PlainInstrument()));
  h.Row({NoteOn()});
  EXPECT_EQ(h.channel(0).step, 194);
  h.Row({Entry{0, 37, 1, -1, -1, 0}});  // an octave down
  EXPECT_EQ(h.channel(0).step, 96);
}

TEST(FadeOut, FallsByTheFadeoutEveryTickAfterKeyOff) {
  Instrument spec = PlainInstrument();
  spec.volumeEnvelope = {{{1, 64}, {0, 64}}, 255, 0, 255};  // a real envelope, flat
  spec.fadeout = 128;
  Harness h(WithInstrument(spec));
  h.Row({NoteOn()});
  h.Tick();
  EXPECT_EQ(h.channel(0).fadeLevel, kFullFade);  // held: no fade
  h.Row({KeyOff()});
  EXPECT_EQ(h.channel(0).finalVolume, 128);  // scaled with the level before the fade
  EXPECT_EQ(h.channel(0).fadeLevel, 32640);
  h.Tick();
  EXPECT_EQ(h.channel(0).finalVolume, 127);  // 64 x 64 x 32,640 >> 20
  EXPECT_EQ(h.channel(0).fadeLevel, 32512);
  for (int t = 2; t < 256; ++t) h.Tick();
  EXPECT_EQ(h.channel(0).fadeLevel, 0);
  h.Tick();
  EXPECT_EQ(h.channel(0).fadeLevel, 0);
  EXPECT_EQ(h.channel(0).finalVolume, 0);
  EXPECT_EQ(h.channel(0).active, 1);  // silent, not ended
}

TEST(FadeOut, LargestFadeoutSilencesOnTheTickAfterKeyOff) {
  Instrument spec = PlainInstrument();
  spec.volumeEnvelope = {{{1, 64}, {0, 64}}, 255, 0, 255};
  spec.fadeout = 65535;
  Harness h(WithInstrument(spec));
  h.Row({NoteOn()});
  h.Row({KeyOff()});
  EXPECT_EQ(h.channel(0).finalVolume, 128);
  EXPECT_EQ(h.channel(0).fadeLevel, 0);
  h.Tick();
  EXPECT_EQ(h.channel(0).finalVolume, 0);
}

TEST(VolumeEnvelope, SustainThenKeyOffSequence) {
  Harness h(WithInstrument(
      WithVolumeEnvelope({{{2, 64}, {2, 64}, {7, 13}, {23, 6}, {9, 0}, {0, 0}}, 1, 0, 255})));
  h.Row({NoteOn()});
  EXPECT_EQ(Heard(h), 64);
  EXPECT_EQ(Ticks(h, 10), std::vector<int>(10, 64));
  EXPECT_EQ(h.channel(0).volumeEnvelopePoint, 1u);  // waiting on the sustain point
  h.Row({KeyOff()});
  std::vector<int> heard{Heard(h)};
  for (int v : Ticks(h, 45)) heard.push_back(v);
  // Key-off tick, then 64 -> 13 over 2 ticks, 13 -> 6 over 7, 6 -> 0 over 23, 0 for 9 and
  // the last point for ever.
  const std::vector<int> expected = {64, 39, 13, 12, 11, 10, 9, 8, 7,  //
                                     6,  6,  6,  6,  5,  5,  5, 5, 4, 4, 4, 4, 3, 3,
                                     3,  3,  2,  2,  2,  2,  1, 1, 1,  //
                                     0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(h.channel(0).volumeEnvelopePoint, 5u);
  EXPECT_EQ(h.channel(0).volumeEnvelopeTick, 0);
}

TEST(VolumeEnvelope, FifteenTickRamp) {
  Harness h(WithInstrument(WithVolumeEnvelope({{{15, 64}, {0, 0}}, 255, 0, 255})));
  h.Row({NoteOn()});
  std::vector<int> heard{Heard(h)};
  for (int v : Ticks(h, 16)) heard.push_back(v);
  EXPECT_EQ(heard,
            (std::vector<int>{64, 60, 56, 52, 47, 43, 39, 35, 30, 26, 22, 18, 13, 9, 5, 0, 0}));
}

TEST(VolumeEnvelope, LoopPassLastsFromLoopStartToLoopEnd) {
  // Loop from point 1 to point 2: the loop end shows for one tick, then tick 1 of point 1.
  Harness h(WithInstrument(WithVolumeEnvelope({{{2, 0}, {2, 64}, {2, 32}, {0, 16}}, 255, 1, 2})));
  h.Row({NoteOn()});
  std::vector<int> heard{Heard(h)};
  for (int v : Ticks(h, 8)) heard.push_back(v);
  EXPECT_EQ(heard, (std::vector<int>{0, 32, 64, 48, 32, 48, 32, 48, 32}));
}

TEST(VolumeEnvelope, LoopEndAtTheLastPointOrWithOneTickNeverRepeats) {
  struct Case {
    Envelope envelope;
    std::vector<int> heard;
  };
  const Case cases[] = {
      {MakeEnvelope({{2, 64}, {2, 32}, {0, 0}}, 255, 0, 2), {64, 48, 32, 16, 0, 0, 0}},
      {MakeEnvelope({{2, 64}, {1, 32}, {0, 0}}, 255, 0, 1), {64, 48, 32, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Harness h(WithInstrument(WithVolumeEnvelope(c.envelope)));
    h.Row({NoteOn()});
    std::vector<int> heard{Heard(h)};
    for (int v : Ticks(h, 6)) heard.push_back(v);
    EXPECT_EQ(heard, c.heard);
  }
}

TEST(VolumeEnvelope, SustainInsideALoopHoldsUntilKeyOff) {
  Harness h(WithInstrument(WithVolumeEnvelope({{{2, 64}, {2, 0}, {2, 32}, {0, 32}}, 1, 0, 2})));
  h.Row({NoteOn()});
  EXPECT_EQ(Ticks(h, 4), (std::vector<int>{32, 0, 0, 0}));
  h.Row({KeyOff()});
  std::vector<int> heard{Heard(h)};
  for (int v : Ticks(h, 5)) heard.push_back(v);
  // Released: on to the loop end, then back to tick 1 of point 0 and through the sustain.
  EXPECT_EQ(heard, (std::vector<int>{0, 16, 32, 32, 0, 16}));
}

// Envelopes a valid module never has: they must neither divide by zero nor read past the
// twelve points. The loader refuses some of them, so those are changed in the record after
// loading.
TEST(VolumeEnvelope, MalformedEnvelopesStayInsideTheRecord) {
  constexpr int kKeep = -1;
  struct Case {
    const char* what;
    Envelope envelope;
    int lastPoint;  // written over the record's after loading, unless kKeep
    int loopStart;
    std::vector<int> heard;
  };
  std::vector<EnvelopePoint> twelve;
  for (std::uint16_t i = 0; i < 12; ++i) twelve.push_back({1, static_cast<std::uint16_t>(5 * i)});
  const Case cases[] = {
      {"0-tick point before the last passes in one tick",
       MakeEnvelope({{2, 64}, {0, 0}, {2, 32}, {0, 32}}),
       kKeep,
       kKeep,
       {64, 32, 0, 32, 32, 32}},
      {"loop back into a 1-tick segment moves on",
       MakeEnvelope({{1, 10}, {1, 20}, {2, 30}, {0, 0}}, 255, 0, 2),
       kKeep,
       kKeep,
       {10, 20, 30, 20, 20, 30}},
      {"loop start beyond the last point holds the last value",
       MakeEnvelope({{2, 64}, {0, 16}}, 255, 0, 0),
       kKeep,
       9,
       {64, 16, 16, 16, 16, 16}},
      {"no loop start at all",
       MakeEnvelope({{2, 64}, {0, 16}}, 255, 0, 0),
       kKeep,
       255,
       {64, 16, 16, 16, 16, 16}},
      {"last point beyond the twelve points stops at the twelfth",
       MakeEnvelope(twelve),
       255,
       kKeep,
       {0, 5, 10, 15, 20, 25}},
  };
  const auto patch = [](Harness& h, int lastPoint, int loopStart) {
    std::uint8_t* envelope = h.instrumentRecord(1) + instrument::kVolumeEnvelope;
    if (lastPoint != kKeep) envelope[envelope::kLastPoint] = static_cast<std::uint8_t>(lastPoint);
    if (loopStart != kKeep) envelope[envelope::kLoopStart] = static_cast<std::uint8_t>(loopStart);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(WithInstrument(WithVolumeEnvelope(c.envelope)));
    patch(h, c.lastPoint, c.loopStart);
    h.Row({NoteOn()});
    std::vector<int> heard{Heard(h)};
    for (int v : Ticks(h, 5)) heard.push_back(v);
    EXPECT_EQ(heard, c.heard);
  }

  Harness h(WithInstrument(WithVolumeEnvelope({twelve})));
  patch(h, 255, kKeep);
  h.Row({NoteOn()});
  for (int t = 0; t < 20; ++t) h.Tick();
  EXPECT_EQ(Heard(h), 55);
  EXPECT_EQ(h.channel(0).volumeEnvelopePoint, 11u);
  h.Row({Entry{0, -1, -1, -1, 0x15, 255}});
  EXPECT_EQ(h.channel(0).volumeEnvelopePoint, 11u);
}

TEST(VolumeEnvelope, OutOfRangeValuesWrapLikeAnyEightBitVolume) {
  // 65,535 x 128 >> 6 = 131,070, of which the low byte (254) is kept; no overflow on the way.
  Harness h(WithInstrument(WithVolumeEnvelope({{{65535, 65535}, {0, 0}}, 255, 0, 255})));
  h.Row({NoteOn()});
  EXPECT_EQ(h.channel(0).finalVolume, 254);
  for (int t = 0; t < 3; ++t) h.Tick();
  // 65,535 - 65,535 x 3 / 65,535 = 65,532: x 128 >> 6 = 131,064, low byte 248.
  EXPECT_EQ(h.channel(0).finalVolume, 248);
}

TEST(PanningEnvelope, MovesThePanTowardsTheNearerEdge) {
  struct Case {
    std::uint16_t value;
    std::uint8_t pan;
    int final;
  };
  const Case cases[] = {
      {32, 77, 77},    // no change
      {64, 128, 255},  // pan + 127
      {0, 64, 0},      // pan - 64
      {48, 200, 227},  // 200 + floor(16 x 55 / 32)
      {0, 200, 145},   // 200 - 55
      {31, 100, 96},   // floor(-100 / 32) = -4
      {64, 0, 0},      // at the edge nothing moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.final);
    Instrument spec = PlainInstrument(64, c.pan);
    spec.panningEnvelope.points = {{1, c.value}};
    Harness h(WithInstrument(spec));
    h.Row({NoteOn()});
    EXPECT_EQ(h.channel(0).finalPan, c.final);
    EXPECT_EQ(h.channel(0).pan, c.pan);
  }
}

TEST(PanningEnvelope, FollowsItsOwnPointsAndSustain) {
  Instrument spec = PlainInstrument(64, 128);
  spec.panningEnvelope = {{{2, 32}, {2, 64}, {0, 0}}, 1, 0, 255};
  Harness h(WithInstrument(spec));
  std::vector<int> pans;
  h.Row({NoteOn()});
  pans.push_back(h.channel(0).finalPan);
  for (int t = 0; t < 3; ++t) {
    h.Tick();
    pans.push_back(h.channel(0).finalPan);
  }
  h.Row({KeyOff()});
  pans.push_back(h.channel(0).finalPan);
  for (int t = 0; t < 3; ++t) {
    h.Tick();
    pans.push_back(h.channel(0).finalPan);
  }
  // 32, 48, then 64 held on the sustain point; released: 64, 32, 0 held.
  EXPECT_EQ(pans, (std::vector<int>{128, 191, 255, 255, 255, 128, 1, 1}));
}

struct AutoVibratoCase {
  std::uint8_t waveform;
  std::uint8_t sweep;
  std::uint8_t depth;
  std::uint8_t rate;
  std::uint8_t startPosition;
  std::vector<std::int32_t> periods;  // working period of note 49 (period 0), tick by tick
};

TEST(AutoVibrato, WaveformDepthRateAndSweep) {
  const AutoVibratoCase cases[] = {
      // Sine, depth 15, rate 64: positions 0, 64, 128, 192.
      {0, 0, 15, 64, 0, {0, -60, 0, 60, 0, -60}},
      // Sweep 4, rate 0, standing at 64 (v = 60): a quarter more each tick.
      {0, 4, 15, 0, 64, {0, -15, -30, -45, -60, -60}},
      // Square at position 0 is -64: floor(-64 x 3 / 16) = -12 lowers the period... by -12.
      {2, 0, 3, 0, 0, {12, 12, 12}},
      // Sweep truncates towards zero: -12 x 1 / 5 = -2.
      {2, 5, 3, 0, 0, {0, 2, 4, 7, 9, 12, 12}},
      // Floor, not truncation: sine -11 x 1 / 16 is -1.
      {0, 0, 1, 0, 135, {1, 1}},
      // A waveform number beyond 3 is taken modulo 4: 7 is ramp down, +63 at 129.
      {7, 0, 16, 0, 129, {-63, -63}},
      // Depths the format allows beyond 31 wrap in 8 bits: 64 x 40 / 16 = 160 -> -96.
      {0, 0, 40, 0, 64, {96, 96}},
  };
  for (const AutoVibratoCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << int{c.waveform} << " " << int{c.sweep} << " " << int{c.depth});
    Instrument spec = PlainInstrument();
    spec.autoVibratoSweep = c.sweep;
    spec.autoVibratoDepth = c.depth;
    spec.autoVibratoRate = c.rate;
    Harness h(WithInstrument(spec));
    // Set in the loaded record: the loader refuses waveforms above 3.
    h.instrumentRecord(1)[instrument::kAutoVibratoWaveform] = c.waveform;
    std::vector<std::int32_t> periods;
    // The note starts the vibrato at position 0; the cases start it elsewhere.
    h.Row({NoteOn()});
    h.channel(0).autoVibratoPosition = c.startPosition;
    h.channel(0).autoVibratoSweepCounter = 0;
    while (periods.size() < c.periods.size()) {
      h.Tick();
      periods.push_back(h.channel(0).workingPeriod);
    }
    EXPECT_EQ(periods, c.periods);
    EXPECT_EQ(h.channel(0).period, 0);
  }
}

TEST(AutoVibrato, ClampsEveryTickEvenWithoutDepth) {
  Song song = WithInstrument(PlainInstrument());
  song.lowestPeriod = -1000;
  song.highestPeriod = 10000;
  Harness h(song);
  h.Row({Entry{0, 1, 1, -1, -1, 0}});  // note 1: period 12,288, not clamped by the trigger
  EXPECT_EQ(h.channel(0).period, 12288);
  EXPECT_EQ(h.channel(0).workingPeriod, 10000);
  EXPECT_EQ(h.channel(0).step, PeriodToStep(h.player, 10000));
}

TEST(AutoVibrato, InstrumentResetRestartsPositionAndSweep) {
  Instrument spec = PlainInstrument();
  spec.autoVibratoSweep = 2;
  spec.autoVibratoDepth = 15;
  spec.autoVibratoRate = 64;
  Harness h(WithInstrument(spec));
  h.Row({NoteOn()});
  h.Tick();
  h.Tick();
  EXPECT_EQ(h.channel(0).autoVibratoSweepCounter, 2);
  EXPECT_EQ(h.channel(0).autoVibratoPosition, 192);
  h.Row({Entry{0, 0, 1, -1, -1, 0}});  // instrument alone, key held
  EXPECT_EQ(h.channel(0).autoVibratoSweepCounter, 1);
  EXPECT_EQ(h.channel(0).autoVibratoPosition, 64);
}

TEST(UpdateOrder, TickActionsRunBeforeScalingAndEnvelopes) {
  // Tremor silences the working volume before scaling; the panning envelope then moves the
  // pan a pan slide has set on the same tick.
  Instrument spec = PlainInstrument(64, 100);
  spec.panningEnvelope.points = {{1, 64}};
  Song song = WithInstrument(spec);
  song.speed = 3;
  Harness h(song);
  h.Row({Entry{0, 49, 1, -1, 0x1D, 0x00}});  // on-time 0: silent from the first tick
  EXPECT_EQ(h.channel(0).finalVolume, 0);
  h.Row({Entry{0, -1, -1, 0xE4, -1, 0}});
  EXPECT_EQ(h.channel(0).finalPan, 100 + 100);
  h.Tick();
  EXPECT_EQ(h.channel(0).finalPan, 104 + 104);
  EXPECT_EQ(h.channel(0).finalVolume, 128);
}

TEST(UpdateVoices, CoversOnlyTheModulesChannels) {
  Song song = WithInstrument(PlainInstrument());
  song.channelCount = 1;
  Harness h(song);
  h.channel(1).volume = h.channel(1).workingVolume = 33;
  h.Row({NoteOn()});
  EXPECT_EQ(h.channel(0).finalVolume, 128);
  EXPECT_EQ(h.channel(1).finalVolume, 0);
}

}  // namespace
}  // namespace brackleton::test
