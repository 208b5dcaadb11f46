// Songs whose header asks for XM's rules: each cell means what it means in XM players, and
// the same song under the MXM rules keeps the format's own behaviour where the two differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "tests/modplayer/replayer_harness.h"

namespace brackleton::test {
namespace {

using modfile::kAbsent;

constexpr int kKeyOff = kKeyOffNote;
constexpr int kNoteDelay = 0x31;     // EDx
constexpr int kKeyOffAtTick = 0x14;  // Kxx
constexpr int kSampleOffset = 0x09;

// Speed 4. Instrument 1: no volume envelope, fadeout 2048, sample volume 64, pan 64.
// Instrument 2: volume 32, pan 200, fadeout 1024. Instrument 3: instrument 1 with a volume
// envelope falling from 64 to 32 over 40 ticks. Instrument 4: a one-shot sample of 1,000
// values and a looped one of 1,000 (notes from 61 up) looping from 600.
Song XmSong(std::uint8_t rules = kRulesXm) {
  Song song;
  song.flags = WithRules(kLinearPeriods, rules);
  song.speed = 4;
  song.channelCount = 2;
  Instrument first = PlainInstrument(64, 64);
  first.fadeout = 2048;
  Instrument second = PlainInstrument(32, 200);
  second.samples[0].data.assign(64, 5);  // other values: a data item of its own
  second.fadeout = 1024;
  Instrument third = first;
  third.samples[0].data.assign(64, 9);
  third.volumeEnvelope = {{{40, 64}, {0, 32}}};
  Instrument fourth;
  fourth.samples = {
      Sample{.data = std::vector<int>(1000, 1)},
      Sample{.data = std::vector<int>(1000, 2), .loopStart = 600, .flags = kForwardLoop}};
  for (int n = 60; n < 96; ++n) fourth.noteToSample[n] = 1;
  song.instruments = {first, second, third, fourth};
  return song;
}

const std::uint8_t* SampleDataOf(Harness& h, int instrument) {
  const std::uint8_t* header =
      h.player.header.instruments[instrument - 1] + instrument::kSampleHeaders;
  return h.player.header.sampleData[ReadU16(header + sample::kDataIndex)];
}

Entry Note(int note, int instrument = 0, int volume = kAbsent, int effect = kAbsent,
           int parameter = 0) {
  return Entry{.channel = 0,
               .note = note,
               .instrument = instrument,
               .volume = volume,
               .effect = effect,
               .parameter = parameter};
}
Entry Cell(int volume, int effect = kAbsent, int parameter = 0) {
  return Entry{.channel = 0, .volume = volume, .effect = effect, .parameter = parameter};
}
Entry Effect(int effect, int parameter) {
  return Entry{.channel = 0, .effect = effect, .parameter = parameter};
}

// Rows of one channel, then what its record holds right after the last row's first tick.
struct KeyCase {
  const char* name;
  std::vector<Entry> rows;
  int volume;
  int keyHeld;
  int fadeLevel;
  int instrumentNumber;
  int playing;  // the instrument whose sample the voice plays
  int pan = 64;
};

void PlayRows(Harness& h, const std::vector<Entry>& rows) {
  for (const Entry& e : rows) h.Row({e});
}

TEST(XmRules, KeyOffSilencesByVolumeAndTheFadeRunsOn) {
  // A row is 4 ticks; a key-off row and the next row's first tick make 5 fade steps.
  const KeyCase cases[] = {
      {"=== then a volume",
       {Note(49, 1), Note(kKeyOff), Cell(0x40)},
       48,
       0,
       32768 - 5 * 2048,
       1,
       1},
      {"=== alone", {Note(49, 1), Note(kKeyOff)}, 0, 0, 32768 - 2048, 1, 1},
      {"=== beside a volume", {Note(49, 1), Note(kKeyOff, 0, 0x30)}, 32, 0, 32768 - 2048, 1, 1},
      {"=== beside set volume",
       {Note(49, 1), Note(kKeyOff, 0, kAbsent, 0x0C, 0x20)},
       32,
       0,
       32768 - 2048,
       1,
       1},
      {"=== ins restores the playing sample's volume and pan",
       {Note(49, 1, 0x20), Effect(0x08, 10), Note(kKeyOff, 2)},
       64,
       0,
       32768 - 2048,
       2,
       1},
      {"a lone instrument after === holds the key again",
       {Note(49, 1), Note(kKeyOff), Note(0, 2)},
       64,
       1,
       32768,
       2,
       1},
      {"then a note without one plays the instrument named",
       {Note(49, 1), Note(kKeyOff), Note(0, 2), Note(49)},
       64,
       1,
       32768,
       2,
       2},
      {"K00 beside a note and instrument: no note, the volume restored, the number kept",
       {Note(49, 1), Note(61, 2, kAbsent, kKeyOffAtTick, 0)},
       64,
       0,
       32768 - 2048,
       2,
       1},
      {"K00 beside a note alone",
       {Note(49, 1), Note(61, 0, kAbsent, kKeyOffAtTick, 0)},
       0,
       0,
       32768 - 2048,
       1,
       1},
      {"a note after K00 ins takes that instrument and holds the key",
       {Note(49, 1), Note(61, 2, kAbsent, kKeyOffAtTick, 0), Note(49)},
       64,
       1,
       32768,
       2,
       2},
      {"a note without an instrument after === stays released",
       {Note(49, 1), Note(kKeyOff), Note(49)},
       0,
       0,
       32768 - 5 * 2048,
       1,
       1},
      {"a volume envelope keeps the volume at key-off",
       {Note(49, 3, 0x30), Note(kKeyOff)},
       32,
       0,
       32768 - 2048,
       3,
       3},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(XmSong());
    PlayRows(h, c.rows);
    const Channel& ch = h.channel(0);
    EXPECT_EQ(ch.volume, c.volume);
    EXPECT_EQ(ch.keyHeld, c.keyHeld);
    EXPECT_EQ(ch.fadeLevel, c.fadeLevel);
    EXPECT_EQ(ch.instrumentNumber, c.instrumentNumber);
    EXPECT_EQ(ch.sampleData, SampleDataOf(h, c.playing));
    EXPECT_EQ(ch.pan, c.pan);
    EXPECT_EQ(ch.period, 0) << "no note but the first changed the pitch";
  }
}

// A note without an instrument number that the note map sends to another sample: a lone
// instrument number then restores that sample's volume and pan, not the earlier one's.
TEST(XmRules, ALoneInstrumentRestoresTheDefaultsOfTheSampleLastPlayed) {
  Song song = XmSong();
  song.instruments[3].samples[0].volume = 48;
  song.instruments[3].samples[0].pan = 60;
  song.instruments[3].samples[1].volume = 20;
  song.instruments[3].samples[1].pan = 200;
  Harness h(song);
  PlayRows(h, {Note(61, 4), Note(49), Cell(0x10 + 30), Note(0, 4)});
  EXPECT_EQ(h.channel(0).sampleData, SampleDataOf(h, 4));
  EXPECT_EQ(h.channel(0).volume, 48);
  EXPECT_EQ(h.channel(0).pan, 60);
}

TEST(XmRules, KeyOffAtATickSilencesThereAndAVolumeBringsItBack) {
  Harness h(XmSong());
  Channel& ch = h.channel(0);
  h.Row({Note(49, 1)});
  h.Row({Effect(kKeyOffAtTick, 2)});
  h.Tick();
  EXPECT_EQ(ch.keyHeld, 1);
  EXPECT_EQ(ch.volume, 64);
  h.Tick();
  EXPECT_EQ(ch.keyHeld, 0);
  EXPECT_EQ(ch.volume, 0);
  EXPECT_EQ(ch.fadeLevel, 32768 - 2048);
  h.Row({Cell(0x50)});
  EXPECT_EQ(ch.volume, 64);
  EXPECT_EQ(ch.fadeLevel, 32768 - 3 * 2048);  // ticks 2 and 3, then the row's first
  EXPECT_GT(ch.finalVolume, 0);
}

// The same cells under the MXM rules: the key-off drops the fade level, which no volume
// brings back, and an instrument number after it changes only the instrument.
TEST(XmRules, TheMxmRulesKeepTheirKeyOff) {
  Harness h(XmSong(kRulesMxm));
  Channel& ch = h.channel(0);
  h.Row({Note(49, 1)});
  h.Row({Note(kKeyOff)});
  h.Row({Cell(0x40)});
  EXPECT_EQ(ch.volume, 48);
  EXPECT_EQ(ch.fadeLevel, 0);
  EXPECT_EQ(ch.finalVolume, 0);
  h.Row({Note(0, 2)});
  EXPECT_EQ(ch.keyHeld, 0);
  EXPECT_EQ(ch.fadeLevel, 0);
}

// A channel whose first instrument number stands without a note: the later notes play at
// the sample's own volume under XM's rules; the MXM rules play the row's volume as it is.
TEST(XmRules, ANoteAfterALoneFirstInstrumentPlaysAtFullVolume) {
  struct Case {
    std::uint8_t rules;
    int volumeByte;
    int volume;
    int finalVolume;
  };
  const Case cases[] = {
      {kRulesXm, 0x30, 64, 128},
      {kRulesXm, kAbsent, 64, 128},
      {kRulesMxm, 0x30, 32, 32},
      {kRulesMxm, kAbsent, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rules " << int{c.rules} << ", volume " << c.volumeByte);
    Harness h(XmSong(c.rules));
    h.Row({Note(0, 1, c.volumeByte)});
    h.Row({Note(49)});
    h.Tick();
    const Channel& ch = h.channel(0);
    EXPECT_EQ(ch.volume, c.volume);
    EXPECT_EQ(ch.finalVolume, c.finalVolume);
    EXPECT_EQ(ch.sampleData, SampleDataOf(h, 1));
  }
}

// Ticks 0..3 of a delayed row after "C-4 01 v20": volume, pan, sample played, key held.
struct DelayCase {
  const char* name;
  Entry cell;
  int volumeBefore, volumeAfter;
  int panAfter;
  int playingAfter;
  int keyHeldAfter;
  int envelopePointAfter = 0;
};

TEST(XmRules, ANoteDelayHoldsTheWholeCellBackUntilItsTick) {
  const DelayCase cases[] = {
      {"note, instrument and volume", Note(49, 2, 0x20, kNoteDelay, 3), 32, 16, 200, 2, 1},
      {"a volume alone", Cell(0x20, kNoteDelay, 3), 32, 16, 64, 1, 1},
      {"a fine volume slide never acts", Cell(0x82, kNoteDelay, 3), 32, 32, 64, 1, 1},
      {"a pan, x 16", Cell(0xC4, kNoteDelay, 3), 32, 32, 64, 1, 1},
      {"=== on an instrument without an envelope", Note(kKeyOff, 0, kAbsent, kNoteDelay, 3), 32, 0,
       64, 1, 1},
      {"=== beside a volume", Note(kKeyOff, 0, 0x20, kNoteDelay, 3), 32, 16, 64, 1, 1},
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(XmSong());
    Channel& ch = h.channel(0);
    h.Row({Note(49, 1, 0x30)});
    h.Row({c.cell});
    for (int tick = 0; tick < 3; ++tick) {
      if (tick != 0) h.Tick();
      EXPECT_EQ(ch.volume, c.volumeBefore) << "tick " << tick;
      EXPECT_EQ(ch.pan, 64) << "tick " << tick;
      EXPECT_EQ(ch.keyHeld, 1) << "tick " << tick;
      EXPECT_EQ(ch.sampleData, SampleDataOf(h, 1)) << "tick " << tick;
    }
    ch.fadeLevel = 1000;  // the delay's tick starts the fade again
    h.Tick();
    EXPECT_EQ(ch.volume, c.volumeAfter);
    const int pan = (c.cell.volume & 0xF0) == 0xC0 ? 16 * (c.cell.volume & 15) : c.panAfter;
    EXPECT_EQ(ch.pan, pan);
    EXPECT_EQ(ch.sampleData, SampleDataOf(h, c.playingAfter));
    EXPECT_EQ(ch.keyHeld, c.keyHeldAfter);
    EXPECT_EQ(ch.fadeLevel, 32768);
  }
}

TEST(XmRules, ADelayedKeyOffOnAnEnvelopeRestartsItAtTheSampleVolume) {
  Harness h(XmSong());
  Channel& ch = h.channel(0);
  h.Row({Note(49, 3, 0x30)});
  h.Row({Note(kKeyOff, 0, kAbsent, kNoteDelay, 2)});
  EXPECT_NE(ch.volumeEnvelopeTick, 0);
  h.Tick();
  h.Tick();
  EXPECT_EQ(ch.volume, 64);
  EXPECT_EQ(ch.keyHeld, 1);
  // Restarted on this tick, and this tick's envelope step already taken.
  EXPECT_EQ(ch.volumeEnvelopePoint, 0u);
  EXPECT_EQ(ch.volumeEnvelopeTick, 1);
}

TEST(XmRules, NoteDelayZeroOrPastTheRowIsNoDelay) {
  {
    Harness h(XmSong());
    h.Row({Note(49, 1)});
    h.Row({Note(49, 2, 0x20, kNoteDelay, 0)});
    EXPECT_EQ(h.channel(0).sampleData, SampleDataOf(h, 2));
    EXPECT_EQ(h.channel(0).volume, 16);
  }
  {
    Harness h(XmSong());
    h.Row({Note(49, 1)});
    h.Row({Note(49, 2, 0x20, kNoteDelay, 9)});
    for (int tick = 0; tick < 3; ++tick) h.Tick();
    EXPECT_EQ(h.channel(0).sampleData, SampleDataOf(h, 1)) << "a delay past the row plays nothing";
    EXPECT_EQ(h.channel(0).volume, 64);
  }
  {
    // A pattern delay repeats the row's first tick without a row; ED0 still plays nothing
    // there, not even the cell an earlier delay held.
    Harness h(XmSong());
    h.Row({Note(49, 2, kAbsent, kNoteDelay, 1)});
    h.Tick();
    ASSERT_EQ(h.channel(0).sampleData, SampleDataOf(h, 2));
    h.Row(
        {Note(49, 1, kAbsent, kNoteDelay, 0), Entry{.channel = 1, .effect = 0x32, .parameter = 1}});
    for (int tick = 0; tick < 4; ++tick) h.Tick();
    EXPECT_EQ(h.player.newRow, 0);
    EXPECT_EQ(h.player.tickCounter, 0);
    EXPECT_EQ(h.channel(0).sampleData, SampleDataOf(h, 1));
  }
}

TEST(XmRules, TheMxmRulesActOnADelayedRowsVolumeAtOnce) {
  Harness h(XmSong(kRulesMxm));
  h.Row({Note(49, 1, 0x30)});
  h.Row({Note(49, 2, 0x20, kNoteDelay, 3)});
  EXPECT_EQ(h.channel(0).volume, 16);
}

// A sample offset at or past the end (a looped sample's loop end) stops the voice under XM's
// rules; under the MXM rules only a one-shot sample stops (in the mixer), a looped one wraps.
TEST(XmRules, ASampleOffsetPastTheEndStopsTheVoice) {
  struct Case {
    std::uint8_t rules;
    int note;       // below 61 the one-shot sample, from 61 the looped one
    int parameter;  // x 256 values
    int active;
  };
  const Case cases[] = {
      {kRulesXm, 49, 3, 1}, {kRulesXm, 49, 4, 0},  {kRulesXm, 61, 3, 1},
      {kRulesXm, 61, 4, 0}, {kRulesMxm, 61, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "rules " << int{c.rules} << ", note " << c.note << ", offset " << c.parameter);
    Harness h(XmSong(c.rules));
    h.Row({Note(c.note, 4, kAbsent, kSampleOffset, c.parameter)});
    EXPECT_EQ(h.channel(0).active, c.active);
    EXPECT_EQ(h.channel(0).pendingStart, 256u * c.parameter);
  }
}

constexpr int kTremor = 0x1D;
constexpr int kMultiRetrigger = 0x1B;
constexpr int kRetrigger = 0x2D;  // E9x

// Plays `rows` at speed 6 from a first row "C-4 01" merged into rows[0], calling `seen` after
// every tick with the tick's number.
template <typename Seen>
void PlayTicks(Harness& h, std::vector<Entry> rows, Seen seen) {
  h.player.speed = 6;
  int tick = 0;
  for (const Entry& e : rows) {
    h.channel(0).pendingStart = kNoPendingStart;
    h.Row({e});
    seen(tick++);
    for (int t = 1; t < 6; ++t) {
      h.channel(0).pendingStart = kNoPendingStart;
      h.Tick();
      seen(tick++);
    }
  }
}

Entry WithFirstNote(Entry e) {
  e.note = 49;
  e.instrument = 1;
  return e;
}

// Which ticks sound ('x') and which the tremor mutes ('.').
std::string Sounding(Harness& h, const std::vector<Entry>& rows) {
  std::string ticks;
  PlayTicks(h, rows, [&](int) { ticks += h.channel(0).finalVolume > 0 ? 'x' : '.'; });
  return ticks;
}

TEST(XmRules, TremorCountsOnAcrossRowsAndKeepsTheMuteAfterItEnds) {
  struct Case {
    const char* name;
    std::vector<Entry> rows;
    const char* ticks;
  };
  const Case cases[] = {
      {"a new parameter goes on from the count",
       {WithFirstNote(Effect(kTremor, 0x21)), Effect(kTremor, 0), Effect(kTremor, 0x10),
        Cell(kAbsent)},
       "xxxx.."
       ".xxx.."
       ".xx.xx"
       "xxxxxx"},
      {"T00 with no memory, and a note beside it resets nothing",
       {WithFirstNote(Effect(kTremor, 0)), Note(49, 0, kAbsent, kTremor, 0), Cell(kAbsent)},
       "xx.x.x"
       "x.x.x."
       "......"},
      {"a set volume leaves the mute",
       {WithFirstNote(Effect(kTremor, 0x12)), Cell(kAbsent), Effect(0x0C, 0x20)},
       "xxx..."
       "......"
       "......"},
      {"an instrument number ends it",
       {WithFirstNote(Effect(kTremor, 0x12)), Cell(kAbsent), Note(0, 1)},
       "xxx..."
       "......"
       "xxxxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(XmSong());
    EXPECT_EQ(Sounding(h, c.rows), c.ticks);
  }
}

TEST(XmRules, TheMxmRulesTremorMutesOnlyItsOffTicks) {
  Harness h(XmSong(kRulesMxm));
  EXPECT_EQ(Sounding(h, {WithFirstNote(Effect(kTremor, 0x12)), Cell(kAbsent)}),
            "xxx..."
            "xxxxxx");
}

// The ticks on which the voice starts again from the sample's start.
std::vector<int> Restarts(Harness& h, const std::vector<Entry>& rows) {
  std::vector<int> ticks;
  PlayTicks(h, rows, [&](int tick) {
    if (h.channel(0).pendingStart == 0) ticks.push_back(tick);
  });
  return ticks;
}

TEST(XmRules, RetriggersCountAsXmDoes) {
  struct Case {
    const char* name;
    std::vector<Entry> rows;
    std::vector<int> restarts;
  };
  const Case cases[] = {
      {"Rxy counts on across rows, the row's first tick included",
       {WithFirstNote(Effect(kMultiRetrigger, 0x03)), Effect(kMultiRetrigger, 0), Cell(kAbsent)},
       {0, 2, 5, 8, 11}},
      {"a volume command on the row keeps its first tick out of the count",
       {WithFirstNote(Cell(0x40, kMultiRetrigger, 0x03)), Cell(0x40, kMultiRetrigger, 0)},
       {0, 3, 7, 10}},
      {"an instrument number starts the count again",
       {WithFirstNote(Effect(kMultiRetrigger, 0x04)), Note(0, 1, kAbsent, kMultiRetrigger, 0)},
       {0, 3, 9}},
      {"a note does not",
       {WithFirstNote(Effect(kMultiRetrigger, 0x84)), Note(49, 0, kAbsent, kMultiRetrigger, 0)},
       {0, 3, 6, 7, 11}},
      {"E9x skips the row's first tick",
       {WithFirstNote(Effect(kRetrigger, 2)), Effect(kRetrigger, 3)},
       {0, 2, 4, 9}},
      {"E94", {WithFirstNote(Effect(kRetrigger, 4))}, {0, 4}},
      {"E90", {WithFirstNote(Effect(kRetrigger, 0))}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(XmSong());
    EXPECT_EQ(Restarts(h, c.rows), c.restarts);
  }
  Harness mxm(XmSong(kRulesMxm));
  EXPECT_EQ(
      Restarts(mxm, {WithFirstNote(Effect(kMultiRetrigger, 0x03)), Effect(kMultiRetrigger, 0)}),
      (std::vector<int>{0, 3, 7, 11}))
      << "the MXM rules restart every y + 1 ticks";
}

TEST(XmRules, AMultiRetriggerChangesTheVolumeThenAppliesTheRowsVolumeAgain) {
  Harness h(XmSong());
  std::vector<int> volumes;
  PlayTicks(h, {WithFirstNote(Cell(0x50, kMultiRetrigger, 0x72)), Effect(kMultiRetrigger, 0)},
            [&](int) { volumes.push_back(h.channel(0).volume); });
  // Restarts at ticks 2 and 4 halve the volume and set it back to 64; from tick 6 nothing does.
  EXPECT_EQ(volumes, (std::vector<int>{64, 64, 64, 64, 64, 64, 32, 32, 16, 16, 8, 8}));
}

TEST(XmRules, AnE9xRestartsAOneShotSampleThatHasEnded) {
  Harness h(XmSong());
  Channel& ch = h.channel(0);
  h.Row({Note(49, 4)});
  ch.active = 0;  // as the mixer leaves a one-shot sample at its end
  ch.keyHeld = 0;
  h.Row({Effect(kRetrigger, 1)});
  EXPECT_EQ(ch.active, 0);
  h.Tick();
  EXPECT_EQ(ch.active, 1);
  EXPECT_EQ(ch.pendingStart, 0u);
  EXPECT_EQ(ch.keyHeld, 1) << "the instrument starts again too";
}

TEST(XmRules, APlainNoteLeavesTheTonePortamentoTarget) {
  for (const std::uint8_t rules : {kRulesXm, kRulesMxm}) {
    SCOPED_TRACE(testing::Message() << "rules " << int{rules});
    Harness h(XmSong(rules));
    Channel& ch = h.channel(0);
    h.Row({Note(49, 1)});
    h.Row({Note(61, 0, kAbsent, 0x03, 0x10)});  // target C-5
    const std::int32_t target = ch.tonePortamentoTarget;
    EXPECT_EQ(target, -12 * 256);
    h.Row({Note(37)});  // a plain C-3
    EXPECT_EQ(ch.period, 12 * 256);
    EXPECT_EQ(ch.tonePortamentoTarget, rules == kRulesXm ? target : 12 * 256);
  }
}

// Semitones above the note of each tick's working period, rows of speed 5 and 6.
TEST(XmRules, ArpeggioStepsFromTheTicksPlaceInTheRow) {
  struct Case {
    std::uint8_t rules;
    int speed;
    std::vector<int> semitones;
  };
  const Case cases[] = {
      {kRulesXm, 5, {0, 12, 0, 7, 12, 0, 12, 0, 7, 12}},
      {kRulesXm, 6, {0, 7, 12, 0, 7, 12, 0, 7, 12, 0, 7, 12}},
      {kRulesMxm, 5, {0, 12, 7, 0, 12, 7, 0, 12, 7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rules " << int{c.rules} << ", speed " << c.speed);
    Song song = XmSong(c.rules);
    song.speed = static_cast<std::uint8_t>(c.speed);
    Harness h(song);
    std::vector<int> semitones;
    for (int row = 0; row < 2; ++row) {
      h.Row({row == 0 ? Note(49, 1, kAbsent, 0x00, 0xC7) : Effect(0x00, 0xC7)});
      for (int t = 0; t < c.speed; ++t) {
        if (t != 0) h.Tick();
        semitones.push_back(-h.channel(0).workingPeriod / 256);
      }
    }
    EXPECT_EQ(semitones, c.semitones);
  }
}

TEST(XmRules, VibratoMovesByTheWholeSpeedATick) {
  for (const std::uint8_t rules : {kRulesXm, kRulesMxm}) {
    Harness h(XmSong(rules));
    h.Row({Note(49, 1, kAbsent, 0x04, 0x31)});
    h.Tick();
    h.Tick();
    EXPECT_EQ(h.channel(0).vibratoPosition, rules == kRulesXm ? 2 * 12 : 2 * 6)
        << "rules " << int{rules};
  }
  // A note starts the vibrato again, unless E4x asked for a continuous wave; a lone
  // instrument number does not.
  struct Case {
    int waveform;  // E4x
    Entry cell;
    int position;
  };
  const Case cases[] = {
      {0, Note(49, 0, kAbsent, 0x04, 0), 0},
      {0, Note(49, 1, kAbsent, 0x04, 0), 0},
      {4, Note(49, 0, kAbsent, 0x04, 0), 12 * 3},
      {0, Note(0, 1, kAbsent, 0x04, 0), 12 * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "E4" << c.waveform << ", note " << c.cell.note);
    Harness h(XmSong());
    h.Row({Note(0, 0, kAbsent, 0x28, c.waveform)});
    h.Row({Note(49, 1, kAbsent, 0x04, 0x31)});
    h.Tick();
    h.Row({c.cell});
    EXPECT_EQ(h.channel(0).vibratoPosition, c.position);
  }
  Harness column(XmSong());
  column.Row({Note(49, 1, 0xA3)});
  column.Row({Cell(0xB1)});
  column.Tick();
  EXPECT_EQ(column.channel(0).vibratoPosition, 12) << "the volume column's vibrato too";
}

TEST(XmRules, NoteCutAtTickZeroCutsOnTheRowsFirstTick) {
  for (const std::uint8_t rules : {kRulesXm, kRulesMxm}) {
    Harness h(XmSong(rules));
    h.Row({Note(49, 1)});
    h.Row({Effect(0x30, 0)});
    EXPECT_EQ(h.channel(0).volume, rules == kRulesXm ? 0 : 64) << "rules " << int{rules};
  }
}

// Pans after one row of four ticks from the centre (128).
TEST(XmRules, PansAsXmHasThem) {
  struct Case {
    const char* name;
    Entry cell;
    int xm, mxm;
  };
  const Case cases[] = {
      {"volume column Cx is x x 16", Cell(0xCF), 240, 255},
      {"volume column C8", Cell(0xC8), 128, 136},
      {"a volume-column slide left by 0 pans hard left", Cell(0xD0), 0, 128},
      {"a volume-column slide left by 2", Cell(0xD2), 122, 122},
      {"Pxy: x slides right", Effect(0x19, 0x40), 140, 116},
      {"Pxy: y slides left", Effect(0x19, 0x04), 116, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::uint8_t rules : {kRulesXm, kRulesMxm}) {
      Song song = XmSong(rules);
      song.instruments[0].samples[0].pan = 128;
      Harness h(song);
      h.Row({Note(49, 1)});
      h.Row({c.cell});
      for (int t = 1; t < 4; ++t) h.Tick();
      EXPECT_EQ(h.channel(0).pan, rules == kRulesXm ? c.xm : c.mxm) << "rules " << int{rules};
    }
  }
}

// A panning envelope 32 -> 0 over 4 ticks, sustained at point 1, then to 64 over 4 ticks.
Song PanningEnvelopeSong(std::uint8_t rules, std::uint8_t volumeSustain) {
  Song song = XmSong(rules);
  Instrument& i = song.instruments[0];
  i.panningEnvelope = {{{4, 32}, {4, 0}, {0, 64}}, 1};
  i.volumeEnvelope = {{{100, 64}, {0, 64}}, volumeSustain};
  i.samples[0].pan = 128;
  return song;
}

TEST(XmRules, APanningEnvelopeHeldAtItsSustainStaysThereAfterKeyOff) {
  for (const std::uint8_t rules : {kRulesXm, kRulesMxm}) {
    Harness h(PanningEnvelopeSong(rules, modfile::kNoPoint));
    h.Row({Note(49, 1)});
    h.Row({Cell(kAbsent)});
    h.Row({Note(kKeyOff)});
    for (int t = 1; t < 8; ++t) h.Tick();
    // The envelope's 0 takes the centre to 1, its 64 to 255.
    EXPECT_EQ(h.channel(0).finalPan, rules == kRulesXm ? 1 : 255) << "rules " << int{rules};
  }
}

TEST(XmRules, SetEnvelopePositionMovesThePanningEnvelopeOnlyBesideAVolumeSustain) {
  struct Case {
    std::uint8_t rules;
    std::uint8_t volumeSustain;
    std::uint32_t panningPoint;
  };
  const Case cases[] = {
      {kRulesXm, modfile::kNoPoint, 0},
      {kRulesXm, 0, 1},
      {kRulesMxm, modfile::kNoPoint, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "rules " << int{c.rules} << ", sustain " << int{c.volumeSustain});
    Harness h(PanningEnvelopeSong(c.rules, c.volumeSustain));
    h.Row({Note(49, 1, kAbsent, 0x15, 6)});
    EXPECT_EQ(h.channel(0).volumeEnvelopeTick, 7);  // moved to 6, then this tick's step
    EXPECT_EQ(h.channel(0).panningEnvelopePoint, c.panningPoint);
  }
}

// Once held at its sustain point the panning envelope stays at the place it is moved to,
// by a lone instrument number (its start) or by Lxx, until a note with an instrument.
TEST(XmRules, APanningEnvelopeHeldAtItsSustainRunsAgainOnlyFromANote) {
  struct Case {
    const char* name;
    std::uint8_t volumeSustain;
    std::vector<Entry> rows;
    int finalPan;
  };
  const Case cases[] = {
      {"a lone instrument after key-off",
       modfile::kNoPoint,
       {Note(49, 1), Cell(kAbsent), Note(kKeyOff), Note(0, 1)},
       128},
      {"a lone instrument with the key held",
       modfile::kNoPoint,
       {Note(49, 1), Cell(kAbsent), Note(0, 1)},
       128},
      {"Lxx into the sustain's segment", 0, {Note(49, 1), Cell(kAbsent), Effect(0x15, 6)}, 128},
      {"a note with its instrument after a lone one",
       modfile::kNoPoint,
       {Note(49, 1), Cell(kAbsent), Note(kKeyOff), Note(0, 1), Note(49, 1)},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(PanningEnvelopeSong(kRulesXm, c.volumeSustain));
    PlayRows(h, c.rows);
    for (int t = 1; t < 8; ++t) h.Tick();
    EXPECT_EQ(h.channel(0).finalPan, c.finalPan);
  }
}

// Frames from one tick to the next at tempo 100 (a tick of 1,102.5 frames).
TEST(XmRules, TicksLastWholeFrames) {
  for (const std::uint8_t rules : {kRulesXm, kRulesMxm}) {
    Song song = XmSong(rules);
    song.tempo = 100;
    Harness h(song);
    std::vector<int> lengths;
    std::int32_t frame[2];
    int since = 0;
    while (lengths.size() < 4) {
      const std::uint32_t before = h.player.tickSampleCounter;
      RenderFrames(h.player, 1, frame);
      if (h.player.tickSampleCounter > before && since != 0) {
        lengths.push_back(since);
        since = 0;
      }
      ++since;
    }
    const std::vector<int> expected = rules == kRulesXm ? std::vector<int>{1102, 1102, 1102, 1102}
                                                        : std::vector<int>{1102, 1103, 1102, 1103};
    EXPECT_EQ(lengths, expected) << "rules " << int{rules};
  }
}

}  // namespace
}  // namespace brackleton::test
