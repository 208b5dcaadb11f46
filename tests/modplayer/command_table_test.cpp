// The shape of the command table, and the volume-column commands.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "modplayer/command_handlers.h"
#include "modplayer/commands.h"
#include "tests/modplayer/replayer_harness.h"

namespace brackleton::test {
namespace {

// The table has four sections, a row action and a tick action for each effect and for each volume
// command. An idle slot holds NoAction and not a null pointer.
TEST(CommandTable, IdleCommandsAndPhasesShareTheEmptyHandler) {
  // Effects without a row action, without a tick action, and volume commands likewise.
  const std::set<unsigned> idleRows = {0x09, 0x0E, 0x12, 0x13, 0x16, 0x17, 0x18,
                                       0x1A, 0x1E, 0x1F, 0x22, 0x23, 0x24, 0x29};
  // This set lists the effects that do have a tick action, the reverse of idleRows, which is why
  // the two comparisons below test for 0 and for 1. Effect 0x09 is in neither sense active: it is
  // in idleRows and absent here, so both its slots must be NoAction.
  const std::set<unsigned> activeTicks = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0A,
                                          0x11, 0x14, 0x19, 0x1B, 0x1D, 0x2D, 0x30, 0x31};
  const std::set<unsigned> activeVolumeTicks = {0x6, 0x7, 0xB, 0xD, 0xE, 0xF};
  for (unsigned e = 0; e < 0x34; ++e) {
    SCOPED_TRACE(e);
    ASSERT_NE(CommandTable[kEffectRowAction + e], nullptr);
    ASSERT_NE(CommandTable[kEffectTickAction + e], nullptr);
    EXPECT_EQ(CommandTable[kEffectRowAction + e] == NoAction, idleRows.count(e) == 1);
    EXPECT_EQ(CommandTable[kEffectTickAction + e] == NoAction, activeTicks.count(e) == 0);
  }
  for (unsigned v = 0; v < 16; ++v) {
    SCOPED_TRACE(v);
    ASSERT_NE(CommandTable[kVolumeRowAction + v], nullptr);
    ASSERT_NE(CommandTable[kVolumeTickAction + v], nullptr);
    EXPECT_EQ(CommandTable[kVolumeRowAction + v] == NoAction, v == 0);
    EXPECT_EQ(CommandTable[kVolumeTickAction + v] == NoAction, activeVolumeTicks.count(v) == 0);
  }
}

TEST(CommandTable, SharedActionsAreTheSameHandler) {
  EXPECT_EQ(CommandTable[0x1C], CommandTable[0x20]);  // three sync value numbers
  EXPECT_EQ(CommandTable[0x1C], CommandTable[0x33]);
  EXPECT_EQ(CommandTable[0x05], CommandTable[0x0A]);  // volume slide memory
  // Volume commands 0xB and 0xF run the tick handlers of effects 0x04 and 0x03, so a change to
  // either handler reaches both columns.
  EXPECT_EQ(CommandTable[kVolumeTickAction + 0xB], CommandTable[kEffectTickAction + 0x04]);
  EXPECT_EQ(CommandTable[kVolumeTickAction + 0xF], CommandTable[kEffectTickAction + 0x03]);
}

TEST(CommandTable, DispatchBeyondTheTableDoesNothing) {
  Harness h(Song{});
  Channel before = h.channel(0);
  // kCommandCount is the first index past the table and the next call uses the largest unsigned
  // value; neither may change the channel.
  DispatchCommand(h.player, h.channel(0), kCommandCount);
  DispatchCommand(h.player, h.channel(0), 0xFFFFFFFFu);
  EXPECT_EQ(std::memcmp(&before, &h.channel(0), sizeof(Channel)), 0);
}

// Speed 3 gives one row tick and two ordinary ticks, and volume 40 is the starting value behind
// the expected numbers below.
Song Module() {
  Song song;
  song.speed = 3;
  song.channelCount = 2;
  song.instruments.push_back(PlainInstrument(40));
  return song;
}

TEST(VolumeColumn, SetVolumeAndPanOnTheRow) {
  struct Case {
    int byte;
    int volume;
    int pan;
  };
  // From 0x10 to 0x50 the volume is the byte less 0x10, so 0x2A gives 42 - 16 = 26. 0x83 and 0x9F
  // move the starting 40 by 3 down and 15 up. Pan is the low digit times 17: 0xC8 gives 136 and
  // 0xCF gives 255.
  const Case cases[] = {
      {0x00, 40, 128}, {0x0F, 40, 128},  // no command
      {0x10, 0, 128},  {0x1F, 15, 128}, {0x2A, 26, 128}, {0x3A, 42, 128},
      {0x4F, 63, 128}, {0x50, 64, 128}, {0x5F, 64, 128},  // the argument is ignored
      {0x83, 37, 128}, {0x9F, 55, 128},                   // fine down and up
      {0xC8, 40, 136}, {0xC0, 40, 0},   {0xCF, 40, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    // A new harness for each case, because the volume and pan of the last one would carry over.
    Harness h(Module());
    h.Row({Entry{0, 49, 1, -1, -1, 0}});
    // Set by hand after the note, so that a case which should not touch the pan can be seen to
    // leave it at 128.
    h.channel(0).pan = 128;
    h.Row({Entry{0, -1, -1, c.byte, -1, 0}});
    EXPECT_EQ(h.channel(0).volume, c.volume);
    EXPECT_EQ(h.channel(0).pan, c.pan);
    EXPECT_EQ(h.channel(0).volumeCommand, c.byte >> 4);
  }
}

TEST(VolumeColumn, FineVolumeLimits) {
  Harness h(Module());
  h.Row({Entry{0, 49, 1, 0x4E, -1, 0}});  // 62
  // 62 + 15 would be 77 and stops at 64; below, 3 - 15 stops at 0.
  h.Row({Entry{0, -1, -1, 0x9F, -1, 0}});
  EXPECT_EQ(h.channel(0).volume, 64);
  h.Row({Entry{0, -1, -1, 0x13, -1, 0}});
  h.Row({Entry{0, -1, -1, 0x8F, -1, 0}});
  EXPECT_EQ(h.channel(0).volume, 0);
}

// Volume or pan of channel 0 over a row of 3 ticks.
std::vector<int> Over(Harness& h, int byte, bool pan) {
  std::vector<int> values;
  // Row already runs the row tick, so the first value is taken before any slide and the loop adds
  // the other two ticks.
  h.Row({Entry{0, -1, -1, byte, -1, 0}});
  values.push_back(pan ? h.channel(0).pan : h.channel(0).volume);
  for (int t = 1; t < 3; ++t) {
    h.Tick();
    values.push_back(pan ? h.channel(0).pan : h.channel(0).volume);
  }
  return values;
}

// The calls build on each other: each begins at the value the last one left, so their order
// matters. For example, 0x7F adds 15 a tick and goes 32, 47, 62, and its repeat starts at 62 and
// stops at 64.
TEST(VolumeColumn, SlidesOnOrdinaryTicksWithAnAmountKeptEvenWhenZero) {
  Harness h(Module());
  h.Row({Entry{0, 49, 1, -1, -1, 0}});
  EXPECT_EQ(Over(h, 0x64, false), (std::vector<int>{40, 36, 32}));
  EXPECT_EQ(Over(h, 0x60, false), (std::vector<int>{32, 32, 32}));  // amount 0 stored
  EXPECT_EQ(Over(h, 0x7F, false), (std::vector<int>{32, 47, 62}));
  EXPECT_EQ(Over(h, 0x7F, false), (std::vector<int>{62, 64, 64}));
  EXPECT_EQ(Over(h, 0x6F, false), (std::vector<int>{64, 49, 34}));
  EXPECT_EQ(Over(h, 0x6F, false), (std::vector<int>{34, 19, 4}));
  EXPECT_EQ(Over(h, 0x6F, false), (std::vector<int>{4, 0, 0}));
  h.channel(0).pan = 10;
  EXPECT_EQ(Over(h, 0xD4, true), (std::vector<int>{10, 6, 2}));
  EXPECT_EQ(Over(h, 0xD4, true), (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(Over(h, 0xEF, true), (std::vector<int>{0, 15, 30}));
  EXPECT_EQ(Over(h, 0xE0, true), (std::vector<int>{30, 30, 30}));
  h.channel(0).pan = 250;
  EXPECT_EQ(Over(h, 0xE4, true), (std::vector<int>{250, 254, 255}));
}

// One field holds the amount for both kinds of slide, so a volume slide of 3 replaces the 5 left
// by the pan slide.
TEST(VolumeColumn, SlideAmountIsSharedByVolumeAndPanSlides) {
  Harness h(Module());
  h.Row({Entry{0, 49, 1, -1, -1, 0}});
  h.Row({Entry{0, -1, -1, 0xE5, -1, 0}});
  EXPECT_EQ(h.channel(0).volumeColumnSlideAmount, 5);
  h.Row({Entry{0, -1, -1, 0x63, -1, 0}});
  EXPECT_EQ(h.channel(0).volumeColumnSlideAmount, 3);
}

TEST(VolumeColumn, VibratoSpeedAndDepthKeepTheirLastNonZeroArgument) {
  Harness h(Module());
  Channel& ch = h.channel(0);
  h.Row({Entry{0, -1, -1, 0xA3, -1, 0}});
  h.Row({Entry{0, -1, -1, 0xB5, -1, 0}});
  // The argument is stored times 4: 3 becomes 12 and 5 becomes 20. The tone portamento speed below
  // is stored times 256, so 3 becomes 768.
  EXPECT_EQ(ch.vibratoSpeed, 12);
  EXPECT_EQ(ch.vibratoDepth, 20);
  h.Row({Entry{0, -1, -1, 0xA0, -1, 0}});
  h.Row({Entry{0, -1, -1, 0xB0, -1, 0}});
  EXPECT_EQ(ch.vibratoSpeed, 12);
  EXPECT_EQ(ch.vibratoDepth, 20);
  h.Row({Entry{0, -1, -1, 0xF0, -1, 0}});
  EXPECT_EQ(ch.tonePortamentoSpeed, 0u);
  h.Row({Entry{0, -1, -1, 0xF3, -1, 0}});
  EXPECT_EQ(ch.tonePortamentoSpeed, 768u);
}

TEST(VolumeColumn, ChannelWithoutEntryHasNoVolumeCommandNextRow) {
  Harness h(Module());
  h.Row({Entry{0, 49, 1, 0x62, -1, 0}});
  h.Tick();
  h.Tick();
  EXPECT_EQ(h.channel(0).volume, 36);
  // Only channel 1 has an entry in this row. Channel 0 must still lose its slide command, or the
  // next tick would take its volume from 36 to 34.
  h.Row({Entry{1, -1, -1, 0x10, -1, 0}});
  EXPECT_EQ(h.channel(0).volumeCommand, 0);
  h.Tick();
  EXPECT_EQ(h.channel(0).volume, 36);
}

}  // namespace
}  // namespace brackleton::test
