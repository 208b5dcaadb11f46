/*
 * Checks the order in which the replayer visits orders and rows, and what a row tick leaves in the
 * channels. Each test builds a Song in memory; load() turns it into a module image, hands it to
 * the player and starts playback, and run() or positions() then ticks the player and records the
 * rows read. Many songs use speed 1, so that one tick is one row and the expected list also gives
 * the number of ticks to run. Some tests write player fields between ticks to reach states that
 * would take long songs to produce.
 */
#include "modplayer/sequencer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/loader.h"
#include "modplayer/module_format.h"

namespace brackleton {
namespace {

using modfile::Entry;
using modfile::Pattern;
using modfile::Row;
using modfile::Song;

constexpr int kPositionJump = effect::kPositionJump;
constexpr int kPatternBreak = effect::kPatternBreak;
constexpr int kSetSpeed = effect::kSetSpeedOrTempo;
constexpr int kPatternDelay = effect::kPatternDelay;

// A place in the song as the player reports it: an index into the order list, not a pattern
// number, and a row counted from 0.
struct Position {
  std::uint32_t order;
  std::uint32_t row;
  bool operator==(const Position&) const = default;
};

// Found by googletest through the namespace of Position, so a failed comparison prints pairs such
// as (1, 2) instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Position& p) {
  return os << "(" << p.order << ", " << p.row << ")";
}

// The player is shared by the whole suite while the image belongs to one test, so a test must call
// load() before its first tick.
class Sequencer : public ::testing::Test {
 protected:
  // A test may call this again in a loop without stopping first. A start while playing changes
  // nothing, so those loops rely on LoadModule ending the earlier playback. The image stays in a
  // member because rows are read from it as the song plays.
  void load(const Song& song, std::uint32_t order = 0) {
    image_ = modfile::Write(song);
    const LoadResult result = LoadModule(player_, image_.data(), image_.size());
    ASSERT_TRUE(result.accepted) << result.reason;
    StartPlayback(player_, order);
  }

  // Runs `ticks` ticks; returns the position read on each row tick, with its tick number. The
  // position the main thread reads is that pair, whatever the tick.
  std::vector<std::pair<int, Position>> run(int ticks) {
    std::vector<std::pair<int, Position>> rows;
    // Tick numbers start at 0 in each call, not at load(), so a second call in the same test
    // counts afresh.
    for (int t = 0; t < ticks; ++t) {
      ProcessTick(player_);
      if (player_.newRow) rows.push_back({t, {player_.orderPosition, player_.row}});
      // The order is in the upper 16 bits and the row in the lower 16: order 2, row 3 reads as
      // 0x20003. Checked on ticks between rows too, where the pair must hold still.
      EXPECT_EQ(player_.playPosition, player_.orderPosition << 16 | player_.row) << "tick " << t;
    }
    return rows;
  }

  // For tests that care about the path and not the timing. The argument is still a number of
  // ticks, which equals the number of rows only at speed 1 without delays.
  std::vector<Position> positions(int ticks) {
    std::vector<Position> result;
    for (const auto& [tick, position] : run(ticks)) result.push_back(position);
    return result;
  }

  // Being static, it carries channel state from one test to the next, so a test can depend only on
  // what loading and starting reset.
  static ModulePlayer player_;
  std::vector<std::uint8_t> image_;
};

ModulePlayer Sequencer::player_;

TEST_F(Sequencer, RowsComeEverySpeedTicksFromTheFirstTick) {
  Song song;
  song.speed = 5;
  song.patterns = {Pattern{.rowCount = 4}};
  load(song);
  // The counter starts one short of the speed, so the very first tick completes a row's worth and
  // reads row 0 at tick 0, not at tick 5.
  EXPECT_EQ(player_.tickCounter, 4);
  const auto rows = run(20);
  // Fatal on a mismatch, since the loop below indexes four elements.
  ASSERT_EQ(rows.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].first, 5 * i);
    EXPECT_EQ(rows[i].second, (Position{0, static_cast<std::uint32_t>(i)}));
  }
}

TEST_F(Sequencer, WalksTheOrderListWithARepeatedPatternAndRestarts) {
  for (std::uint32_t restart : {0u, 2u}) {
    Song song;
    song.speed = 1;
    song.orders = {0, 1, 2, 2, 3, 4};
    song.restartPosition = restart;
    // Indexed by pattern number, so the loops below go through the order list first. The full list
    // has 2 + 3 + 1 + 1 + 2 + 1 = 10 rows; restarting at 2 adds 5 more, restarting at 0 adds
    // another 10.
    const std::uint32_t rowCounts[] = {2, 3, 1, 2, 1};
    for (std::uint32_t n : rowCounts) song.patterns.push_back({.rowCount = n});
    load(song);
    std::vector<Position> expected;
    const std::uint8_t orders[] = {0, 1, 2, 2, 3, 4};
    for (std::uint32_t o = 0; o < 6; ++o)
      for (std::uint32_t r = 0; r < rowCounts[orders[o]]; ++r) expected.push_back({o, r});
    for (std::uint32_t o = restart; o < 6; ++o)
      for (std::uint32_t r = 0; r < rowCounts[orders[o]]; ++r) expected.push_back({o, r});
    EXPECT_EQ(positions(static_cast<int>(expected.size())), expected) << "restart " << restart;
    // The last tick stands in the final order, which plays pattern 4.
    EXPECT_EQ(player_.rowCount, rowCounts[4]);
  }
}

TEST_F(Sequencer, PatternDelayRepeatsTheRowWithoutReadingIt) {
  Song song;
  song.speed = 6;
  song.patterns = {{.rowCount = 3,
                    .rows = {{}, {Entry{.channel = 0, .effect = kPatternDelay, .parameter = 2}}}}};
  load(song);
  const auto rows = run(6 + 18 + 6);
  // Row 1 counts once although it is played three times: repeats do not raise newRow.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].first, 6);
  EXPECT_EQ(rows[2].first, 24);  // the delayed row lasts 3 x 6 ticks
  EXPECT_EQ(rows[2].second.row, 2u);
  EXPECT_EQ(player_.patternDelay, 0);
}

TEST_F(Sequencer, SpeedSetOnARowTickTakesEffectAtOnce) {
  Song song;
  song.speed = 6;
  song.patterns = {
      {.rowCount = 3, .rows = {{Entry{.channel = 2, .effect = kSetSpeed, .parameter = 3}}}}};
  load(song);
  // Seven ticks tell the two readings apart: a speed of 3 from the first row gives rows at 0, 3
  // and 6, while the old speed of 6 would give only 0 and 6.
  const auto rows = run(7);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].first, 3);
  EXPECT_EQ(rows[2].first, 6);
}

TEST_F(Sequencer, JumpsAndBreaksThroughTheOrderList) {
  struct Case {
    const char* name;
    Row row;  // row 1 of pattern 0, played at order 0
    std::vector<Position> expected;
  };
  // Channels run in rising order, and a jump sets the target row back to 0 while a break sets only
  // the row. That is why the same two commands end at row 1 or row 0 depending on which channel
  // holds which. The first case also shows that a break row is used once: order 2 starts at row 0
  // again.
  const Case cases[] = {
      {"break to row 2 of the next order",
       {Entry{.channel = 0, .effect = kPatternBreak, .parameter = 0x02}},
       {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 0}}},
      {"break row given in decimal digits: 0x12 is row 12, past the pattern, so row 0",
       {Entry{.channel = 0, .effect = kPatternBreak, .parameter = 0x12}},
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"jump past the song length goes to the restart position",
       {Entry{.channel = 0, .effect = kPositionJump, .parameter = 9}},
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"jump in a lower channel, break in a higher one: the jump's order at the break's row",
       {Entry{.channel = 0, .effect = kPositionJump, .parameter = 2},
        Entry{.channel = 3, .effect = kPatternBreak, .parameter = 1}},
       {{0, 0}, {0, 1}, {2, 1}, {2, 2}}},
      {"break in a lower channel, jump in a higher one: the jump's order at row 0",
       {Entry{.channel = 0, .effect = kPatternBreak, .parameter = 1},
        Entry{.channel = 3, .effect = kPositionJump, .parameter = 2}},
       {{0, 0}, {0, 1}, {2, 0}, {2, 1}}},
  };
  for (const Case& c : cases) {
    Song song;
    song.speed = 1;
    song.orders = {0, 1, 1};
    // Not 0, so that going to the restart position differs from wrapping to the start of the list.
    song.restartPosition = 1;
    // Rows left out of the list are empty. Row 2 of pattern 0 must never show up, since each case
    // leaves the pattern from row 1.
    song.patterns = {{.rowCount = 3, .rows = {{}, c.row}}, {.rowCount = 4}};
    load(song);
    EXPECT_EQ(positions(static_cast<int>(c.expected.size())), c.expected) << c.name;
  }
}

// The boundary case: a pattern of 4 rows has rows 0 to 3, so 4 is the first row number that must
// fall back to 0.
TEST_F(Sequencer, BreakToTheRowCountOfTheNextPatternEntersItAtRow0) {
  Song song;
  song.speed = 1;
  song.orders = {0, 1};
  song.patterns = {
      {.rowCount = 2, .rows = {{Entry{.channel = 0, .effect = kPatternBreak, .parameter = 0x04}}}},
      {.rowCount = 4,
       .rows = {{Entry{.channel = 1, .effect = effect::kSetSyncValue, .parameter = 0x42}}}}};
  load(song);
  // No sample data: pattern 1 ends the image, so skipping 4 of its rows would read past it.
  ASSERT_EQ(ReadU32(image_.data() + header::kSampleDataOffset), image_.size());
  EXPECT_EQ(positions(3), (std::vector<Position>{{0, 0}, {1, 0}, {1, 1}}));
  // The position alone could be right while the data pointer is wrong; the sync value shows that
  // the row's own bytes were decoded.
  EXPECT_EQ(player_.syncValue, 0x42) << "row 0 of pattern 1 was read";
}

TEST_F(Sequencer, BreakInTheLastOrderContinuesAtTheRestartAtTheBreakRow) {
  Song song;
  song.speed = 1;
  song.orders = {0, 1};
  song.restartPosition = 1;
  song.patterns = {
      {.rowCount = 1},
      {.rowCount = 4, .rows = {{Entry{.channel = 1, .effect = kPatternBreak, .parameter = 3}}}}};
  load(song);
  // From the last order the break leads to the restart, here the same order, at row 3. The pattern
  // then ends and the restart is entered at row 0, as the break row has been used up.
  EXPECT_EQ(positions(4), (std::vector<Position>{{0, 0}, {1, 0}, {1, 3}, {1, 0}}));
}

TEST_F(Sequencer, EnteringAnotherOrderClearsPatternLoopsButAJumpToTheSameOrderDoesNot) {
  Song song;
  song.speed = 1;
  song.channelCount = 4;
  song.orders = {0, 1};
  song.patterns = {
      {.rowCount = 2, .rows = {{}, {Entry{.channel = 0, .effect = kPositionJump, .parameter = 0}}}},
      {.rowCount = 1}};
  load(song);
  run(2);  // rows 0 and 1 of order 0; row 1 jumps to order 0
  // Planted in every channel, including those above the song's four, so the checks below can tell
  // cleared channels from untouched ones.
  for (int c = 0; c < kChannelCount; ++c) {
    player_.channels[c].patternLoopCount = 2;
    player_.channels[c].patternLoopRow = 1;
  }
  run(1);  // order 0 again
  EXPECT_EQ(player_.orderPosition, 0u);
  EXPECT_EQ(player_.channels[3].patternLoopCount, 2);
  EXPECT_EQ(player_.channels[3].patternLoopRow, 1);
  run(1);  // row 1 asks for order 0 again: send the jump to order 1 instead
  // The jump is carried out on the next row tick, so changing its target between ticks redirects
  // it.
  player_.jumpTarget = 1;
  run(1);
  EXPECT_EQ(player_.orderPosition, 1u);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(player_.channels[c].patternLoopCount, 0) << c;
    EXPECT_EQ(player_.channels[c].patternLoopRow, 0) << c;
  }
  // Only channels below the channel count are cleared.
  EXPECT_EQ(player_.channels[4].patternLoopCount, 2);
}

// The ticks whose row starts an order, however it was reached; a pattern loop's jump back
// repeats rows of the order it is in.
TEST_F(Sequencer, ReportsTheRowsThatEnterAnOrder) {
  Song song;
  song.speed = 1;
  song.channelCount = 2;
  song.orders = {0, 1};
  song.patterns = {{.rowCount = 4,
                    .rows = {{Entry{.channel = 1, .effect = effect::kPatternLoop, .parameter = 0}},
                             {Entry{.channel = 1, .effect = effect::kPatternLoop, .parameter = 1}},
                             {Entry{.channel = 0, .effect = kPositionJump, .parameter = 0}}}},
                   {.rowCount = 1}};
  load(song);
  std::vector<std::pair<Position, bool>> seen;
  for (int t = 0; t < 6; ++t) {
    ProcessTick(player_);
    // At speed 1 every tick reads a row, so the flag is sampled once per row and must drop again
    // on rows that do not enter an order.
    seen.push_back({{player_.orderPosition, player_.row}, player_.enteredOrder == 1});
  }
  const std::vector<std::pair<Position, bool>> expected = {
      {{0, 0}, true},  {{0, 1}, false}, {{0, 0}, false},  // the loop's jump back
      {{0, 1}, false}, {{0, 2}, false}, {{0, 0}, true},   // the jump into the order playing
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(Sequencer, ReadsEntriesIntoTheChannelsAndForgetsVolumeCommands) {
  Song song;
  song.speed = 1;
  song.channelCount = 4;
  // In a packed entry the low five bits of the first byte are the channel, 0x40 announces a volume
  // byte and 0x80 an effect number with its parameter. A zero byte ends the row, so 0xC1 is
  // channel 1 with both fields.
  song.patterns.push_back(
      {.rowCount = 3,
       .packedRows = {
           // row 0: channel 1 volume slide 0x65 and effect 0x0A; channel 3 flag byte alone
           0x41 | 0x80, 0x65, 0x0A, 0x00, 0x03, 0x00,
           // row 1: nothing
           0x00,
           // row 2: channel 2 effect 0x34 (ignored number)
           0x82, 0x34, 0x11, 0x00}});
  load(song);
  run(1);
  // The command is the high digit of the volume byte 0x65.
  EXPECT_EQ(player_.channels[1].volumeCommand, 6);
  EXPECT_EQ(player_.channels[1].effectNumber, 0x0A);
  EXPECT_EQ(player_.channels[0].effectNumber, kNoEffect);
  EXPECT_EQ(player_.channels[3].effectNumber, kNoEffect);
  EXPECT_EQ(player_.channels[3].volumeCommand, 0);
  run(1);
  EXPECT_EQ(player_.channels[1].volumeCommand, 0);
  EXPECT_EQ(player_.channels[1].effectNumber, kNoEffect);
  run(1);
  EXPECT_EQ(player_.row, 2u);
  EXPECT_EQ(player_.channels[2].effectNumber, kNoEffect);
  EXPECT_EQ(player_.entryEffect, 0);  // cleared for the channels after it
}

// Rows that break the format's rules are bounded: the offending entry ends its row, and the
// rows after it are read in step.
TEST_F(Sequencer, EntriesOutOfOrderOrAboveTheChannelCountEndTheirRow) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> row0;
    std::uint8_t channel0Effect;  // expected effect numbers of channels 0, 1 after row 0
    std::uint8_t channel1Effect;
  };
  // With two channels, 0x86 and 0x9F name channels 6 and 31, both out of range. Entries before the
  // offending one keep their effect; those after it are dropped even when valid, as with channel 1
  // in the last three cases.
  const Case cases[] = {
      {"descending channels", {0x81, 0x0A, 1, 0x80, 0x0A, 2, 0}, kNoEffect, 0x0A},
      {"channel above the count",
       {0x80, 0x0A, 1, 0x86, 0x0A, 2, 0x81, 0x0A, 3, 0},
       0x0A,
       kNoEffect},
      {"channel 31", {0x9F, 0x0A, 1, 0x81, 0x0A, 3, 0}, kNoEffect, kNoEffect},
      {"a channel twice", {0x80, 0x0A, 1, 0x80, 0x0A, 2, 0x81, 0x0A, 3, 0}, 0x0A, kNoEffect},
  };
  for (const Case& c : cases) {
    Song song;
    song.speed = 1;
    song.channelCount = 2;
    std::vector<std::uint8_t> rows = c.row0;
    const std::vector<std::uint8_t> row1 = {0x81, 0x0B, 0x00, 0};  // channel 1 position jump to 0
    // Nothing but the zero byte separates the rows, so a reader that stopped at the bad entry
    // without skipping to that zero would take the rest of row 0 for row 1.
    rows.insert(rows.end(), row1.begin(), row1.end());
    song.patterns.push_back({.rowCount = 2, .packedRows = rows});
    load(song);
    run(1);
    EXPECT_EQ(player_.channels[0].effectNumber, c.channel0Effect) << c.name;
    EXPECT_EQ(player_.channels[1].effectNumber, c.channel1Effect) << c.name;
    run(1);
    EXPECT_EQ(player_.channels[0].effectNumber, kNoEffect) << c.name;
    EXPECT_EQ(player_.channels[1].effectNumber, kPositionJump) << c.name;
    EXPECT_EQ(player_.row, 1u) << c.name;
    run(1);
    EXPECT_EQ(player_.row, 0u) << c.name;
  }
}

TEST_F(Sequencer, StartAndStop) {
  Song song;
  song.speed = 3;
  song.pans[0] = 10;
  song.pans[31] = 200;
  song.orders = {0, 0, 0};
  song.patterns = {{.rowCount = 2}};
  load(song);
  EXPECT_EQ(player_.playing, 1);
  EXPECT_EQ(player_.channels[0].pan, 10);
  EXPECT_EQ(player_.channels[31].pan, 200);
  EXPECT_EQ(player_.globalVolume, 64);
  EXPECT_EQ(player_.tempo, 125u);
  // At speed 3 this reads rows on ticks 0, 3 and 6 and stops inside order 1, so the later start at
  // order 2 cannot pass by standing still.
  run(7);
  player_.channels[5].volume = 33;
  StopPlayback(player_);
  EXPECT_EQ(player_.playing, 0);
  // Stopping leaves the channels as they were; it is the next start that clears them.
  EXPECT_EQ(player_.channels[5].volume, 33);
  StartPlayback(player_, 2);
  EXPECT_EQ(player_.channels[5].volume, 0);
  EXPECT_EQ(positions(1), (std::vector<Position>{{2, 0}}));
  // A second start while playing changes nothing.
  StartPlayback(player_, 1);
  EXPECT_EQ(player_.orderPosition, 2u);
}

TEST_F(Sequencer, StartClearsAPatternDelayLeftFromTheLastSong) {
  Song song;
  song.speed = 2;
  song.patterns = {
      {.rowCount = 2, .rows = {{Entry{.channel = 0, .effect = kPatternDelay, .parameter = 5}}}}};
  load(song);
  run(1);
  EXPECT_EQ(player_.patternDelay, 5);
  StopPlayback(player_);
  StartPlayback(player_, 0);
  // Checked before the next tick, because row 0 sets the delay to 5 again as soon as it is read.
  EXPECT_EQ(player_.patternDelay, 0);
  const auto rows = run(1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, 0);
}

// Loop rows are kept across orders under XM's rules, so a loop can ask for a row its pattern
// does not have.
TEST_F(Sequencer, XmRulesTakeALoopRowPastThePatternsEndToTheNextOrder) {
  Song song;
  song.flags = WithRules(kLinearPeriods, kRulesXm);
  song.speed = 1;
  song.orders = {0, 1, 0};
  song.patterns = {{.rowCount = 8}, {.rowCount = 4}};
  // Makes row 6 exist so it can be assigned; row 7 is left out and plays as empty.
  song.patterns[0].rows.resize(7);
  song.patterns[0].rows[6] = {Entry{.channel = 0, .effect = effect::kPatternLoop, .parameter = 0}};
  song.patterns[1].rows = {{},
                           {Entry{.channel = 0, .effect = effect::kPatternLoop, .parameter = 1}}};
  load(song);
  std::vector<Position> played;
  for (std::uint32_t r = 0; r < 8; ++r) played.push_back({0, r});
  // E61 in row 1 asks for row 6, remembered from pattern 0, but pattern 1 has only 4 rows.
  // Playback therefore moves on to order 2 at row 0.
  played.insert(played.end(), {{1, 0}, {1, 1}});
  for (std::uint32_t r = 0; r < 8; ++r) played.push_back({2, r});
  // The song's end enters the restart at the loop's row 6; the second E61 ends the loop.
  played.insert(played.end(), {{0, 6}, {0, 7}, {1, 0}, {1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(positions(static_cast<int>(played.size())), played);
}

// Loops, breaks and jumps in one row under XM's rules and under the MXM rules: two channels,
// speed 1, patterns of 8 rows, each order playing its own pattern.
TEST_F(Sequencer, XmRulesShareOneBreakRowAndKeepLoopCountsAcrossOrders) {
  constexpr int kLoop = effect::kPatternLoop;
  struct Cell {
    int row, channel, effect, parameter;
  };
  struct Case {
    const char* name;
    std::uint8_t rules;
    std::vector<std::uint8_t> orders;
    std::vector<Cell> cells;  // in pattern 0
    std::vector<Position> played;
  };
  // Both ends are included: rows(0, 2, 7) is six positions.
  const auto rows = [](std::uint32_t order, std::uint32_t first, std::uint32_t last) {
    std::vector<Position> p;
    for (std::uint32_t r = first; r <= last; ++r) p.push_back({order, r});
    return p;
  };
  const auto join = [](std::initializer_list<std::vector<Position>> parts) {
    std::vector<Position> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // Under XM's rules, loops and breaks write the same target row, so the command in the higher
  // channel decides it. In the fourth case channel 1 has no E60 of its own, so its loop row is 0
  // and replaces the break's 5. In the first, the loop's row 2 is still set when pattern 0 ends,
  // so order 1 begins there; the MXM rules begin it at row 0.
  const Case cases[] = {
      {"the next pattern after a loop starts at the loop's row",
       kRulesXm,
       {0, 1},
       {{2, 0, kLoop, 0}, {4, 0, kLoop, 1}},
       join({rows(0, 0, 4), rows(0, 2, 7), rows(1, 2, 7)})},
      {"the MXM rules enter it at row 0",
       kRulesMxm,
       {0, 1},
       {{2, 0, kLoop, 0}, {4, 0, kLoop, 1}},
       join({rows(0, 0, 4), rows(0, 2, 7), rows(1, 0, 7)})},
      {"a later break wins over a loop",
       kRulesXm,
       {0, 1},
       {{2, 0, kLoop, 0}, {4, 0, kLoop, 1}, {4, 1, kPatternBreak, 0x05}},
       join({rows(0, 0, 4), rows(1, 5, 7), rows(0, 0, 4), rows(1, 5, 7)})},
      {"a later loop gives the next order its own row",
       kRulesXm,
       {0, 1},
       {{2, 0, kLoop, 0}, {4, 0, kPatternBreak, 0x05}, {4, 1, kLoop, 1}},
       join({rows(0, 0, 4), rows(1, 0, 7)})},
      {"a jump beside a loop",
       kRulesXm,
       {0, 1},
       {{2, 0, kLoop, 0}, {4, 0, kLoop, 1}, {4, 1, kPositionJump, 1}},
       join({rows(0, 0, 4), rows(1, 0, 7)})},
      {"a loop count goes on in the next order",
       kRulesXm,
       {0, 0, 1},
       {{0, 0, kLoop, 0}, {1, 0, kLoop, 2}, {1, 1, kPatternBreak, 0}},
       join({rows(0, 0, 1), rows(1, 0, 1), rows(2, 0, 7)})},
      {"a loop without E60 goes back to row 0",
       kRulesXm,
       {0, 1},
       {{3, 0, kLoop, 1}},
       join({rows(0, 0, 3), rows(0, 0, 7), rows(1, 0, 7)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Song song;
    song.flags = WithRules(kLinearPeriods, c.rules);
    song.speed = 1;
    song.channelCount = 2;
    song.orders = c.orders;
    // Pattern 1 stays empty, so the rows seen in it depend only on how it was entered.
    song.patterns = {{.rowCount = 8}, {.rowCount = 8}};
    song.patterns[0].rows.resize(8);
    for (const Cell& cell : c.cells) {
      // Cells sharing a row are listed by rising channel, the order the row format demands.
      song.patterns[0].rows[static_cast<std::size_t>(cell.row)].push_back(
          Entry{.channel = cell.channel, .effect = cell.effect, .parameter = cell.parameter});
    }
    load(song);
    EXPECT_EQ(positions(static_cast<int>(c.played.size())), c.played);
  }
}

}  // namespace
}  // namespace brackleton
