// What a pattern entry's note and instrument do to a channel.
#include "modplayer/note_trigger.h"

#include <gtest/gtest.h>

#include "modplayer/module_format.h"
#include "tests/modplayer/replayer_harness.h"

namespace brackleton::test {
namespace {

// Instrument 1: one looped sample, volume 40, pan 30. Instrument 2: two samples (notes from
// 61 up play the second, relative pitch +2 semitones), volume 50, pan 220, a sustained volume
// envelope. Instrument 3: a sample map that points past its one sample for note 60.
Song Module(std::uint16_t flags = 0x0001) {
  Song song;
  song.flags = flags;
  song.speed = 6;
  song.channelCount = 2;

  Instrument first = PlainInstrument(40, 30);
  first.samples[0].loopStart = 8;
  song.instruments.push_back(first);

  Instrument second = PlainInstrument(50, 220);
  second.samples.push_back(
      Sample{.data = std::vector<int>(32, 1), .volume = 60, .pan = 10, .relativePitch = 512});
  for (int n = 60; n < 96; ++n) second.noteToSample[n] = 1;
  second.volumeEnvelope = {{{4, 64}, {4, 32}, {0, 0}}, 1};
  second.fadeout = 1000;
  song.instruments.push_back(second);

  Instrument third = PlainInstrument(20, 128);
  third.noteToSample[59] = 1;  // note 60
  song.instruments.push_back(third);
  return song;
}

struct Trigger {
  int note = 0;
  int instrument = 0;
  int effect = 0;
  int parameter = 0;
  int volume = 0;
};

void Play(Harness& h, const Trigger& t, int c = 0) {
  ModulePlayer& p = h.player;
  p.entryNote = static_cast<std::uint8_t>(t.note);
  p.entryInstrument = static_cast<std::uint8_t>(t.instrument);
  p.entryEffect = static_cast<std::uint8_t>(t.effect);
  p.entryParameter = static_cast<std::uint8_t>(t.parameter);
  p.entryVolume = static_cast<std::uint8_t>(t.volume);
  p.delayedTrigger = 0;
  TriggerNote(p, h.channel(c));
}

const std::uint8_t* RecordOf(Harness& h, int n) {
  return h.player.header.instruments[n - 1];
}

TEST(NoteTrigger, NoteWithInstrumentOnAFreshChannel) {
  struct Case {
    std::uint16_t flags;
    std::int32_t period;
    int pan;
  };
  const Case cases[] = {
      {0x0001, 0, 30},     // linear periods, the sample's pan
      {0x0000, 6848, 30},  // inverse periods
      {0x0003, 0, 77},     // the channel's pan kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Song song = Module(c.flags);
    song.pans[0] = 77;
    Harness h(song);
    Channel& ch = h.channel(0);
    Play(h, {49, 1});
    const std::uint8_t* sampleHeader = RecordOf(h, 1) + instrument::kSampleHeaders;
    EXPECT_EQ(ch.active, 1);
    EXPECT_EQ(ch.pendingStart, 0u);
    EXPECT_EQ(ch.sampleData,
              h.player.header.sampleData[ReadU16(sampleHeader + sample::kDataIndex)]);
    EXPECT_NE(ch.sampleData, nullptr);
    EXPECT_EQ(ch.loopStart, 8u);
    EXPECT_EQ(ch.end, 64u);
    EXPECT_EQ(ch.flags, kForwardLoop);
    EXPECT_EQ(ch.volume, 40);
    EXPECT_EQ(ch.workingVolume, 40);
    EXPECT_EQ(ch.pan, c.pan);
    if (!(c.flags & kKeepChannelPan)) {
      EXPECT_EQ(ch.workingPan, c.pan);  // else left alone
    }
    EXPECT_EQ(ch.fadeLevel, kFullFade);
    EXPECT_EQ(ch.period, c.period);
    EXPECT_EQ(ch.workingPeriod, c.period);
    EXPECT_EQ(ch.tonePortamentoTarget, c.period);
    EXPECT_EQ(ch.keyHeld, 1);
    EXPECT_EQ(ch.lastNote, 49);
    EXPECT_EQ(ch.instrumentNumber, 1);
    EXPECT_EQ(ch.instrument, RecordOf(h, 1));
  }
}

TEST(NoteTrigger, NoteToSampleMapChoosesSampleAndRelativePitch) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  Play(h, {61, 2});
  EXPECT_EQ(ch.end, 32u);
  EXPECT_EQ(ch.flags, 0);
  EXPECT_EQ(ch.relativePitch, 512);
  EXPECT_EQ(ch.period, 12288 - 256 * 60 - 512);
  EXPECT_EQ(ch.volume, 60);
  EXPECT_EQ(ch.pan, 10);
  Play(h, {60, 2});
  EXPECT_EQ(ch.end, 64u);
  EXPECT_EQ(ch.relativePitch, 0);
  EXPECT_EQ(ch.period, 12288 - 256 * 59);
}

TEST(NoteTrigger, SampleOffsetAndItsMemory) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  Play(h, {49, 1, 0x09, 0x10});
  EXPECT_EQ(ch.pendingStart, 4096u);
  Play(h, {49, 1, 0x09, 0x00});
  EXPECT_EQ(ch.pendingStart, 4096u);
  Play(h, {49, 1, 0x0A, 0x10});
  EXPECT_EQ(ch.pendingStart, 0u);
  Play(h, {49, 1, 0x09, 0x00});
  EXPECT_EQ(ch.pendingStart, 4096u);
}

TEST(NoteTrigger, NewNoteResetsWaveformAndCounterPositions) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  Play(h, {49, 1});
  ch.vibratoPosition = ch.tremoloPosition = ch.retriggerCounter = ch.tremorPosition = 9;
  ch.arpeggioStep = 2;
  Play(h, {50, 0, 0x03, 0});  // a tone-portamento target leaves them
  EXPECT_EQ(ch.vibratoPosition, 9);
  EXPECT_EQ(ch.arpeggioStep, 2);
  Play(h, {50});
  EXPECT_EQ(ch.vibratoPosition, 0);
  EXPECT_EQ(ch.tremoloPosition, 0);
  EXPECT_EQ(ch.retriggerCounter, 0);
  EXPECT_EQ(ch.tremorPosition, 0);
  EXPECT_EQ(ch.arpeggioStep, 0);
}

TEST(NoteTrigger, TonePortamentoNoteOnlyMovesTheTarget) {
  // Effects 0x03 and 0x05 and volume bytes from 0xF0 make a target of the note.
  const Trigger targets[] = {
      {37, 0, 0x03, 0, 0}, {37, 0, 0x05, 0, 0}, {37, 0, 0, 0, 0xF0}, {37, 0, 0, 0, 0xFF}};
  for (const Trigger& t : targets) {
    Harness h(Module());
    Channel& ch = h.channel(0);
    Play(h, {61, 2});
    ch.position = 17;
    ch.volume = 5;
    ch.pendingStart = kNoPendingStart;
    Play(h, t);
    EXPECT_EQ(ch.tonePortamentoTarget, 12288 - 256 * 36 - 512);  // the playing sample's pitch
    EXPECT_EQ(ch.period, 12288 - 256 * 60 - 512);
    EXPECT_EQ(ch.relativePitch, 512);
    EXPECT_EQ(ch.end, 32u);
    EXPECT_EQ(ch.position, 17u);
    EXPECT_EQ(ch.pendingStart, kNoPendingStart);
    EXPECT_EQ(ch.volume, 5);
    EXPECT_EQ(ch.lastNote, 37);
  }
}

TEST(NoteTrigger, TonePortamentoNoteWithInstrumentResetsFromTheChannelsSample) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  Play(h, {49, 1});
  ch.volume = ch.workingVolume = 3;
  ch.pan = 99;
  ch.fadeLevel = 7;
  ch.volumeEnvelopePoint = 1;
  ch.panningEnvelopeTick = 5;
  ch.autoVibratoPosition = 12;
  ch.autoVibratoSweepCounter = 2;
  Play(h, {37, 2, 0x03, 0});
  EXPECT_EQ(ch.tonePortamentoTarget, 3072);
  EXPECT_EQ(ch.instrumentNumber, 2);
  EXPECT_EQ(ch.instrument, RecordOf(h, 1));  // the old sample keeps sounding
  EXPECT_EQ(ch.end, 64u);
  EXPECT_EQ(ch.volume, 40);  // instrument 1's sample, the last started with an instrument
  EXPECT_EQ(ch.pan, 30);
  EXPECT_EQ(ch.fadeLevel, kFullFade);
  EXPECT_EQ(ch.volumeEnvelopePoint, 0u);
  EXPECT_EQ(ch.panningEnvelopeTick, 0);
  EXPECT_EQ(ch.autoVibratoPosition, 0);
  EXPECT_EQ(ch.autoVibratoSweepCounter, 0);
}

TEST(NoteTrigger, KeyOffSilencesOnlyWithoutAVolumeEnvelope) {
  struct Case {
    int instrument;  // started first
    Trigger keyOff;
    int instrumentNumber;
    std::uint16_t fade;
  };
  const Case cases[] = {
      {1, {97, 0}, 1, 0},                  // no volume envelope: silent at once
      {1, {0, 0, 0x14, 0}, 1, 0},          // the same through effect 0x14 with P = 0
      {2, {97, 0}, 2, kFullFade},          // a real envelope: the fade-out begins
      {1, {97, 2}, 2, kFullFade},          // with an instrument byte: nothing silenced
      {1, {0, 0, 0x14, 3}, 1, kFullFade},  // key-off at a later tick: not on the row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instrument * 100 + c.keyOff.note);
    Harness h(Module());
    Channel& ch = h.channel(0);
    Play(h, {49, c.instrument});
    Play(h, c.keyOff);
    EXPECT_EQ(ch.keyHeld, c.keyOff.effect == 0x14 && c.keyOff.parameter != 0 ? 1 : 0);
    EXPECT_EQ(ch.fadeLevel, c.fade);
    EXPECT_EQ(ch.instrumentNumber, c.instrumentNumber);
    EXPECT_EQ(ch.active, 1);
    EXPECT_EQ(ch.lastNote, 49);
  }
}

TEST(NoteTrigger, KeyOffReleasesTheSustainPointAndFadesOut) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  h.Row({Entry{0, 49, 2, -1, -1, 0}});
  for (int t = 1; t < 6; ++t) h.Tick();
  EXPECT_EQ(ch.volumeEnvelopePoint, 1u);  // waiting on the sustain point
  EXPECT_EQ(ch.volumeEnvelopeTick, 0);
  h.Row({Entry{0, 97, 0, -1, -1, 0}});
  EXPECT_EQ(ch.keyHeld, 0);
  EXPECT_EQ(ch.volumeEnvelopeTick, 1);
  EXPECT_EQ(ch.fadeLevel, kFullFade - 1000);
}

TEST(NoteTrigger, KeyOffBeforeAnyInstrumentAddressOnlyReleasesTheKey) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  Play(h, {0, 1});  // an instrument number, but no note has started
  ch.keyHeld = 1;
  ch.fadeLevel = 1234;
  Play(h, {97, 0});
  EXPECT_EQ(ch.keyHeld, 0);
  EXPECT_EQ(ch.fadeLevel, 1234);
  EXPECT_EQ(ch.instrument, nullptr);
}

TEST(NoteTrigger, InstrumentWithoutNote) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  Play(h, {49, 1});
  ch.position = 40;
  ch.volume = ch.workingVolume = 9;
  ch.pan = ch.workingPan = 200;
  ch.fadeLevel = 5;
  ch.volumeEnvelopeTick = 3;
  ch.autoVibratoPosition = 8;
  ch.pendingStart = kNoPendingStart;
  Play(h, {0, 1});
  EXPECT_EQ(ch.volume, 40);
  EXPECT_EQ(ch.workingVolume, 40);
  EXPECT_EQ(ch.pan, 30);
  EXPECT_EQ(ch.fadeLevel, kFullFade);
  EXPECT_EQ(ch.volumeEnvelopeTick, 0);
  EXPECT_EQ(ch.autoVibratoPosition, 0);
  EXPECT_EQ(ch.position, 40u);  // the sample plays on
  EXPECT_EQ(ch.pendingStart, kNoPendingStart);

  // After a key-off, only the instrument number changes.
  Play(h, {97, 0});
  ch.volume = 9;
  ch.fadeLevel = 5;
  Play(h, {0, 2});
  EXPECT_EQ(ch.instrumentNumber, 2);
  EXPECT_EQ(ch.volume, 9);
  EXPECT_EQ(ch.fadeLevel, 5);
  EXPECT_EQ(ch.keyHeld, 0);
}

TEST(NoteTrigger, NoteWithoutInstrumentKeepsVolumePanFadeAndEnvelopes) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  Play(h, {49, 1});
  Play(h, {0, 2});  // instrument number 2; the address stays instrument 1's
  ch.volume = 9;
  ch.pan = 200;
  ch.fadeLevel = 5;
  ch.volumeEnvelopeTick = 3;
  ch.keyHeld = 0;
  Play(h, {61, 0});
  EXPECT_EQ(ch.end, 32u);  // instrument 2's second sample
  EXPECT_EQ(ch.relativePitch, 512);
  EXPECT_EQ(ch.instrument, RecordOf(h, 1));
  EXPECT_EQ(ch.sampleVolume, 40);
  EXPECT_EQ(ch.volume, 9);
  EXPECT_EQ(ch.pan, 200);
  EXPECT_EQ(ch.fadeLevel, 5);
  EXPECT_EQ(ch.volumeEnvelopeTick, 3);
  EXPECT_EQ(ch.keyHeld, 0);
}

TEST(NoteTrigger, SilentCases) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  // An instrument above the count on a channel that never had one: nothing at all.
  Play(h, {49, 4});
  EXPECT_EQ(ch.instrumentNumber, 0);
  EXPECT_EQ(ch.active, 0);
  EXPECT_EQ(ch.keyHeld, 0);
  EXPECT_EQ(ch.lastNote, 0);
  // A note without instrument on such a channel: nothing either.
  Play(h, {49, 0});
  EXPECT_EQ(ch.active, 0);

  // A note the instrument maps past its samples: the old voice goes on, nothing is reset.
  Play(h, {49, 1});
  ch.volume = 9;
  ch.fadeLevel = 5;
  ch.pendingStart = kNoPendingStart;
  Play(h, {60, 3});
  EXPECT_EQ(ch.instrumentNumber, 3);
  EXPECT_EQ(ch.instrument, RecordOf(h, 1));
  EXPECT_EQ(ch.period, 0);
  EXPECT_EQ(ch.pendingStart, kNoPendingStart);
  EXPECT_EQ(ch.volume, 9);
  EXPECT_EQ(ch.fadeLevel, 5);
  EXPECT_EQ(ch.lastNote, 60);

  // An instrument byte above the count still counts as one for the key, the instrument
  // address and the reset: the current instrument number's record is taken.
  ch.keyHeld = 0;
  Play(h, {49, 200});
  EXPECT_EQ(ch.instrumentNumber, 3);
  EXPECT_EQ(ch.keyHeld, 1);
  EXPECT_EQ(ch.instrument, RecordOf(h, 3));
  EXPECT_EQ(ch.volume, 20);
  EXPECT_EQ(ch.fadeLevel, kFullFade);
}

TEST(NoteTrigger, NoteDelayHoldsTheNoteBack) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  Play(h, {37, 1});
  ch.volume = 9;
  Play(h, {49, 2, 0x31, 3});
  EXPECT_EQ(ch.period, 3072);
  EXPECT_EQ(ch.lastNote, 49);
  EXPECT_EQ(ch.keyHeld, 1);
  EXPECT_EQ(ch.instrumentNumber, 2);
  EXPECT_EQ(ch.volume, 9);  // no reset until the note starts
}

// Entries no valid module has must not reach outside the instrument records.
TEST(NoteTrigger, HostileEntriesAndRecordsStaySafe) {
  Song song = Module();
  song.instruments.push_back(PlainInstrument(200, 128));  // instrument 4
  Harness h(song);
  h.instrumentRecord(4)[instrument::kSampleHeaders + sample::kFlags] |= kBackwards;
  Channel& ch = h.channel(0);

  Play(h, {49, 4});
  EXPECT_EQ(ch.volume, 64);           // default volumes above 64 are limited
  EXPECT_EQ(ch.flags, kForwardLoop);  // and a new note always plays forwards
  ch.volume = 3;
  Play(h, {150, 0});  // no such note: as if there were none
  EXPECT_EQ(ch.lastNote, 49);
  EXPECT_EQ(ch.period, 0);
  EXPECT_EQ(ch.volume, 3);

  // An instrument count beyond the 128 slots, and a slot within the count with no record.
  h.player.header.instrumentCount = 255;
  Play(h, {49, 200});
  EXPECT_EQ(ch.instrumentNumber, 4);
  h.player.header.instrumentCount = 10;
  Play(h, {49, 7});
  EXPECT_EQ(ch.instrumentNumber, 7);
  EXPECT_EQ(ch.instrument, RecordOf(h, 4));
  EXPECT_EQ(ch.volume, 64);
}

}  // namespace
}  // namespace brackleton::test
