// Commands whose behaviour depends on the sequencer: pattern loop, pattern delay, note delay
// in a real row, and the harness's one rewritten row checked against a song of many rows.
#include <gtest/gtest.h>

#include <vector>

#include "modplayer/loader.h"
#include "modplayer/sequencer.h"
#include "tests/modplayer/replayer_harness.h"

namespace brackleton::test {
namespace {

// A song written once and played from order 0.
class Playing {
 public:
  explicit Playing(const Song& song)
      : image_(modfile::Write(song)), owner_(std::make_unique<ModulePlayer>()), player(*owner_) {
    const LoadResult result = LoadModule(player, image_.data(), image_.size());
    // ASSERT macros return from the function, which a constructor does not allow, so a rejected
    // song is reported and the test carries on. The reason may be null and is replaced before it
    // is streamed.
    EXPECT_TRUE(result.accepted) << (result.reason ? result.reason : "");
    StartPlayback(player, 0);
  }

  // Rows read over `ticks` ticks.
  std::vector<std::uint32_t> Rows(int ticks) {
    std::vector<std::uint32_t> rows;
    for (int t = 0; t < ticks; ++t) {
      ProcessTick(player);
      // Ticks within a row and repeats from a pattern delay add nothing, so the list can be
      // shorter than the tick count.
      if (player.newRow) rows.push_back(player.row);
    }
    return rows;
  }

 private:
  // The player reads rows from these bytes as it ticks. Declared before owner_, they are also
  // destroyed after the player.
  std::vector<std::uint8_t> image_;
  std::unique_ptr<ModulePlayer> owner_;

 public:
  // Members are initialised in declaration order, so this reference has to stay below owner_,
  // whose object it is bound to.
  ModulePlayer& player;
};

Entry Effect(int channel, int effect, int parameter) {
  // -1 means the field is absent from the entry, here note, instrument and volume. It is not the
  // same as 0, which is a value that gets written.
  return Entry{channel, -1, -1, -1, effect, parameter};
}

Song OnePattern(std::uint8_t speed, std::uint32_t channels, std::uint32_t rowCount,
                std::vector<Row> rows) {
  Song song;
  // The order list stays at the Song default unless the caller sets it. Rows beyond those handed
  // in, up to rowCount, play as empty ones.
  song.speed = speed;
  song.channelCount = channels;
  song.patterns.push_back({.rowCount = rowCount, .rows = std::move(rows)});
  return song;
}

TEST(SongCommands, PatternLoopPlaysItsRowsThreeTimes) {
  std::vector<Row> rows(12);
  rows[4] = {Effect(1, 0x2A, 0)};
  // The parameter counts the jumps back, not the plays: 2 gives the first pass and two repeats, so
  // 9 + 5 + 5 + 3 = 22 rows are read in all.
  rows[8] = {Effect(1, 0x2A, 2)};
  Playing song(OnePattern(1, 2, 12, rows));
  const std::vector<std::uint32_t> expected = {0, 1,  2, 3, 4, 5, 6, 7, 8,  //
                                               4, 5,  6, 7, 8,              //
                                               4, 5,  6, 7, 8,              //
                                               9, 10, 11};
  EXPECT_EQ(song.Rows(static_cast<int>(expected.size())), expected);
  // A finished loop moves its start to the row after the command, 8 + 1, so a later loop command
  // without a start of its own would not go back to row 4.
  EXPECT_EQ(song.player.channels[1].patternLoopRow, 9);
  EXPECT_EQ(song.player.channels[1].patternLoopCount, 0);
}

TEST(SongCommands, PatternLoopWithoutAStartRowLoopsFromTheTop) {
  Song written = OnePattern(1, 1, 3, {{}, {Effect(0, 0x2A, 1)}});
  written.orders = {0, 0};
  Playing song(written);
  // Rows 0..1 twice, then row 2; the second order plays the same pattern, and since entering
  // another order position clears the loop, it loops again from row 0.
  EXPECT_EQ(song.Rows(10), (std::vector<std::uint32_t>{0, 1, 0, 1, 2, 0, 1, 0, 1, 2}));
}

TEST(SongCommands, LargestLoopCountStillEnds) {
  Playing song(OnePattern(1, 1, 2, {{Effect(0, 0x2A, 255)}}));
  // Row 0 plays once and is repeated 255 times, 256 in all, and the 257th tick reads row 1.
  std::vector<std::uint32_t> expected(256, 0);
  expected.push_back(1);
  EXPECT_EQ(song.Rows(257), expected);
}

TEST(SongCommands, RepeatedRowsOfAPatternDelayAreOrdinaryTicks) {
  // Note 33 lies 16 semitones below note 49, so its period is 16 x 256 = 4096. The portamento
  // takes 16 off on each tick that is not a row tick: 4096 - 5 x 16 = 4016.
  Song written = OnePattern(3, 2, 4, {{Entry{0, 33, 1, -1, 0x01, 0x01}, Effect(1, 0x32, 1)}});
  written.instruments.push_back(PlainInstrument());
  Playing song(written);
  std::vector<std::int32_t> periods;
  std::vector<int> newRows;
  for (int t = 0; t < 7; ++t) {
    ProcessTick(song.player);
    periods.push_back(song.player.channels[0].period);
    newRows.push_back(song.player.newRow);
  }
  // The row lasts 6 ticks; only its very first is a row tick, so the portamento moves on 5.
  EXPECT_EQ(periods, (std::vector<std::int32_t>{4096, 4080, 4064, 4048, 4032, 4016, 4016}));
  EXPECT_EQ(newRows, (std::vector<int>{1, 0, 0, 0, 0, 0, 1}));
}

TEST(SongCommands, NoteDelayStartsWithTheRowsVolumeCommandApplied) {
  // Both rows last 6 ticks, so index 6 in the lists is the second row's first tick and index 9 its
  // tick 3, where the delayed note starts. Until then the period stays at note 37's 12 x 256 =
  // 3072.
  Song written =
      OnePattern(6, 1, 2, {{Entry{0, 37, 1, -1, -1, 0}}, {Entry{0, 49, 2, 0x14, 0x31, 3}}});
  written.instruments = {PlainInstrument(40), PlainInstrument(50, 200)};
  Playing song(written);
  const Channel& ch = song.player.channels[0];
  std::vector<std::int32_t> periods;
  std::vector<int> volumes;
  for (int t = 0; t < 12; ++t) {
    ProcessTick(song.player);
    periods.push_back(ch.period);
    volumes.push_back(ch.volume);
  }
  EXPECT_EQ(periods, (std::vector<std::int32_t>{3072, 3072, 3072, 3072, 3072, 3072,  //
                                                3072, 3072, 3072, 0, 0, 0}));
  // Volume byte 0x14 sets volume 4 on the row tick, ahead of the note. When the note starts, the
  // second instrument's default volume of 50 must not replace it.
  EXPECT_EQ(volumes, (std::vector<int>{40, 40, 40, 40, 40, 40, 4, 4, 4, 4, 4, 4}));
  // Rows number instruments from 1 and the header from 0. The channel has changed instrument, yet
  // keeps pan 128 instead of taking the new default of 200.
  EXPECT_EQ(ch.instrument, song.player.header.instruments[1]);
  EXPECT_EQ(ch.pan, 128);
}

// The harness the other command tests use rewrites one row of a one-row pattern before each
// row tick: the same rows played from a pattern of many rows must give the same channels.
TEST(SongCommands, HarnessMatchesASongOfManyRowsTickByTick) {
  Song written;
  written.speed = 4;
  written.channelCount = 3;
  Instrument enveloped = PlainInstrument(48, 90);
  enveloped.volumeEnvelope = {{{3, 64}, {4, 40}, {5, 60}, {0, 20}}, 1, 0, 2};
  enveloped.panningEnvelope = {{{6, 10}, {0, 50}}};
  enveloped.fadeout = 900;
  enveloped.autoVibratoDepth = 6;
  enveloped.autoVibratoRate = 40;
  enveloped.autoVibratoSweep = 3;
  written.instruments = {enveloped, PlainInstrument(30, 20, -37)};
  const std::vector<Row> rows = {
      {Entry{0, 49, 1, 0x38, 0x00, 0x47}, Entry{1, 25, 2, -1, 0x04, 0x36},
       Entry{2, 61, 1, 0xC3, 0x1D, 0x12}},
      {Entry{0, -1, -1, 0x62, 0x0A, 0x20}, Entry{1, 30, 0, 0xF2, 0x05, 0x03},
       Entry{2, -1, -1, -1, 0x19, 0x0A}},
      {Entry{0, 97, 0, -1, 0x07, 0x68}, Entry{1, -1, -1, 0xB6, 0x06, 0x01},
       Entry{2, 55, 2, -1, 0x1B, 0x91}},
      {Entry{0, 44, 0, 0xE8, 0x30, 0x03}, Entry{1, 13, 1, -1, 0x31, 0x02},
       Entry{2, -1, -1, 0x74, 0x11, 0x02}},
      {Entry{0, -1, 2, -1, 0x15, 0x05}, Entry{1, -1, -1, 0xDF, 0x02, 0x10},
       Entry{2, 60, 1, -1, 0x2D, 0x02}},
      {},
      {Entry{0, 49, 1, -1, 0x14, 0x02}, Entry{1, -1, -1, -1, 0x21, 0x15},
       Entry{2, -1, -1, 0x9F, 0x1D, 0x00}},
  };
  written.patterns.push_back({.rowCount = static_cast<std::uint32_t>(rows.size()), .rows = rows});
  Playing song(written);
  // The harness works on its own copy and replaces only the patterns, orders and restart position,
  // so both players have the same speed, channel count and instruments.
  Harness harness(written);

  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Counts on every row lasting exactly 4 ticks, so a command that changes the speed or delays
    // the pattern cannot be added to these rows without changing the loop.
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(testing::Message() << "row " << r << " tick " << t);
      ProcessTick(song.player);
      if (t == 0) {
        // Row() ticks until a row is read. After three Tick() calls, or right after the start,
        // that is exactly one tick, which keeps the two players in step.
        harness.Row(rows[r]);
      } else {
        harness.Tick();
      }
      // The row number is left out of the comparison because the harness's only row is row 0.
      for (int c = 0; c < 3; ++c) {
        const Channel& a = song.player.channels[c];
        const Channel& b = harness.channel(c);
        EXPECT_EQ(a.period, b.period) << c;
        EXPECT_EQ(a.workingPeriod, b.workingPeriod) << c;
        EXPECT_EQ(a.volume, b.volume) << c;
        EXPECT_EQ(a.finalVolume, b.finalVolume) << c;
        EXPECT_EQ(a.pan, b.pan) << c;
        EXPECT_EQ(a.finalPan, b.finalPan) << c;
        EXPECT_EQ(a.step, b.step) << c;
        EXPECT_EQ(a.fadeLevel, b.fadeLevel) << c;
        EXPECT_EQ(a.volumeEnvelopePoint, b.volumeEnvelopePoint) << c;
        EXPECT_EQ(a.pendingStart, b.pendingStart) << c;
      }
      EXPECT_EQ(song.player.globalVolume, harness.player.globalVolume);
    }
  }
}

}  // namespace
}  // namespace brackleton::test
