// Commands whose behaviour depends on the sequencer: pattern loop, pattern delay, note delay
// in a real row, and the row-driving harness checked against ProcessTick itself.
#include <gtest/gtest.h>

#include <vector>

#include "modplayer/loader.h"
#include "modplayer/sequencer.h"
#include "tests/modplayer/replayer_harness.h"

namespace brackleton::test {
namespace {

class Song {
 public:
  explicit Song(const ModuleBuilder& builder)
      : image_(builder.build()), owner_(std::make_unique<ModulePlayer>()), player(*owner_) {
    const LoadResult result = LoadModule(player, image_.data(), image_.size());
    EXPECT_TRUE(result.accepted) << (result.reason ? result.reason : "");
    StartPlayback(player, 0);
  }

  // Rows read over `ticks` ticks.
  std::vector<std::uint32_t> Rows(int ticks) {
    std::vector<std::uint32_t> rows;
    for (int t = 0; t < ticks; ++t) {
      ProcessTick(player);
      if (player.newRow) rows.push_back(player.row);
    }
    return rows;
  }

 private:
  std::vector<std::uint8_t> image_;
  std::unique_ptr<ModulePlayer> owner_;

 public:
  ModulePlayer& player;
};

Entry Effect(int channel, int effect, int parameter) {
  return Entry{channel, -1, -1, -1, effect, parameter};
}

TEST(SongCommands, PatternLoopPlaysItsRowsThreeTimes) {
  ModuleBuilder builder;
  builder.speed(1).channels(2);
  std::vector<Row> rows(12);
  rows[4] = {Effect(1, 0x2A, 0)};
  rows[8] = {Effect(1, 0x2A, 2)};
  builder.addPattern(12, rows);
  Song song(builder);
  const std::vector<std::uint32_t> expected = {0, 1,  2, 3, 4, 5, 6, 7, 8,  //
                                               4, 5,  6, 7, 8,              //
                                               4, 5,  6, 7, 8,              //
                                               9, 10, 11};
  EXPECT_EQ(song.Rows(static_cast<int>(expected.size())), expected);
  EXPECT_EQ(song.player.channels[1].patternLoopRow, 9);
  EXPECT_EQ(song.player.channels[1].patternLoopCount, 0);
}

TEST(SongCommands, PatternLoopWithoutAStartRowLoopsFromTheTop) {
  ModuleBuilder builder;
  builder.speed(1).channels(1).orders({0, 0});
  builder.addPattern(3, {{}, {Effect(0, 0x2A, 1)}});
  Song song(builder);
  // Rows 0..1 twice, then row 2; the second order plays the same pattern, and since entering
  // another order position clears the loop, it loops again from row 0.
  EXPECT_EQ(song.Rows(10), (std::vector<std::uint32_t>{0, 1, 0, 1, 2, 0, 1, 0, 1, 2}));
}

TEST(SongCommands, RepeatedRowsOfAPatternDelayAreOrdinaryTicks) {
  ModuleBuilder builder;
  builder.speed(3).channels(2);
  builder.addInstrument(PlainInstrument());
  builder.addPattern(4, {{Entry{0, 33, 1, -1, 0x01, 0x01}, Effect(1, 0x32, 1)}});
  Song song(builder);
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
  ModuleBuilder builder;
  builder.speed(6).channels(1);
  builder.addInstrument(PlainInstrument(40));
  builder.addInstrument(PlainInstrument(50, 200));
  builder.addPattern(2, {{Entry{0, 37, 1, -1, -1, 0}}, {Entry{0, 49, 2, 0x14, 0x31, 3}}});
  Song song(builder);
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
  EXPECT_EQ(volumes, (std::vector<int>{40, 40, 40, 40, 40, 40, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(ch.instrument, song.player.header.instruments[1]);
  EXPECT_EQ(ch.pan, 128);
}

// The harness the other command tests use must call the note trigger and the command table
// exactly as the row reader does: the same rows through both, compared tick by tick.
TEST(SongCommands, HarnessMatchesTheSequencerTickByTick) {
  ModuleBuilder builder;
  builder.speed(4).channels(3);
  InstrumentSpec enveloped = PlainInstrument(48, 90);
  enveloped.volumeEnvelope = {3, 1, 0, 2, {{3, 64}, {4, 40}, {5, 60}, {0, 20}}};
  enveloped.panningEnvelope = {1, 255, 0, 255, {{6, 10}, {0, 50}}};
  enveloped.fadeout = 900;
  enveloped.autoVibratoDepth = 6;
  enveloped.autoVibratoRate = 40;
  enveloped.autoVibratoSweep = 3;
  builder.addInstrument(enveloped);
  builder.addInstrument(PlainInstrument(30, 20, -37));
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
  builder.addPattern(static_cast<std::uint32_t>(rows.size()), rows);
  Song song(builder);
  Harness harness(builder);

  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(testing::Message() << "row " << r << " tick " << t);
      ProcessTick(song.player);
      if (t == 0) {
        harness.Row(rows[r]);
      } else {
        harness.Tick();
      }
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
