// What mxm import and export work out from the song's course: the walk through orders, jumps
// and loops in XM players' row order; samples imported at a multiple of their rate, with the
// offsets that count their values; what the replayer now plays by XM's rules left as it is;
// the translations mxm export still makes for songs of MXM's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "modplayer/module_player.h"
#include "xm/sample_rates.h"
#include "xm/song_walk.h"
#include "xm/xm_export.h"
#include "xm/xm_import.h"

namespace brackleton::xm {
namespace {

bool Warned(const Warnings& w, const std::string& text) {
  for (const std::string& line : w.lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// One channel, one instrument with a one-shot sample of `length` values, and one pattern per
// list of rows (every row not given is empty).
Module Song(const std::vector<std::vector<Cell>>& patterns, int length = 4000) {
  Module m;
  m.channels = 1;
  m.tracker = "FastTracker v2.00";
  for (const std::vector<Cell>& rows : patterns)
    m.patterns.push_back({.rowCount = static_cast<int>(rows.size()), .cells = rows});
  Instrument n;
  n.samples = {Sample{.data = std::vector<int>(static_cast<std::size_t>(length), 10)}};
  m.instruments = {n};
  m.orders.clear();
  for (std::size_t p = 0; p < patterns.size(); ++p)
    m.orders.push_back(static_cast<std::uint8_t>(p));
  return m;
}

// F20 is the lowest tempo, not a speed.
TEST(SongWalk, FollowsOrdersJumpsBreaksLoopsAndDelaysOnce) {
  const Module m = Song({{{49, 1, 0, 0x0F, 3},
                          {0, 0, 0, 0x0E, 0x60},
                          {0, 0, 0, 0x0E, 0x61},
                          {0, 0, 0, 0x0D, 0x00},
                          {49, 1, 0, 0, 0}},
                         {{49, 0, 0, 0x0E, 0xE2}, {0, 0, 0, 0x0F, 0x20}, {0, 0, 0, 0x0B, 0x00}}});
  std::vector<std::tuple<int, int, int, int, int, int>> seen;  // order, row, instrument, speed,
                                                               // tempo, delay
  WalkSong(m, [&](const CellVisit& v) {
    seen.emplace_back(v.order, v.row, v.instrument, v.speed, v.tempo, v.delay);
  });
  const std::vector<std::tuple<int, int, int, int, int, int>> expected = {
      {0, 0, 1, 3, 125, 0}, {0, 1, 1, 3, 125, 0}, {0, 2, 1, 3, 125, 0},  // loop back to row 1
      {0, 1, 1, 3, 125, 0}, {0, 2, 1, 3, 125, 0}, {0, 3, 1, 3, 125, 0},  // break: row 4 unplayed
      {1, 0, 1, 3, 125, 2}, {1, 1, 1, 3, 32, 0},  {1, 2, 1, 3, 32, 0}};  // back to order 0: done
  EXPECT_EQ(seen, expected);
}

// Two channels, one pattern per list of rows of two cells each.
Module TwoChannels(const std::vector<std::vector<std::pair<Cell, Cell>>>& patterns) {
  Module m;
  m.channels = 2;
  m.orders.clear();
  for (const auto& rows : patterns) {
    Pattern p{.rowCount = static_cast<int>(rows.size())};
    for (const auto& [left, right] : rows) {
      p.cells.push_back(left);
      p.cells.push_back(right);
    }
    m.orders.push_back(static_cast<std::uint8_t>(m.patterns.size()));
    m.patterns.push_back(p);
  }
  return m;
}

// Where a loop and a break meet in one row, XM players keep one row to go to, the one the later
// channel names, and the next order starts there; a loop's count stays with its channel from
// one order to the next; the rightmost pattern delay counts.
TEST(SongWalk, LoopsAndBreaksInOneRowFollowXmPlayers) {
  const Cell loopStart{0, 0, 0, 0x0E, 0x60}, loopTwice{0, 0, 0, 0x0E, 0x62};
  const Cell loopOnce{0, 0, 0, 0x0E, 0x61}, breakTo2{0, 0, 0, 0x0D, 0x02}, none{};
  const struct {
    const char* what;
    Module module;
    std::vector<std::pair<int, int>> rows;  // order, row
  } cases[] = {
      {"the break is later: the next order starts at its row",
       TwoChannels({{{loopStart, none}, {loopOnce, breakTo2}, {none, none}},
                    {{none, none}, {none, none}, {none, none}}}),
       {{0, 0}, {0, 1}, {1, 2}}},
      {"the loop is later: the next order starts at the loop's row",
       TwoChannels({{{none, loopStart}, {breakTo2, loopOnce}, {none, none}},
                    {{none, none}, {none, none}, {none, none}}}),
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}}},
      {"after a loop the next pattern starts at the loop's row",
       TwoChannels({{{none, none}, {loopStart, none}, {loopOnce, none}},
                    {{none, none}, {none, none}, {none, none}}}),
       {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {1, 1}, {1, 2}}},
      {"a count left running in one order goes on in the next",
       TwoChannels({{{loopStart, none}, {loopTwice, {0, 0, 0, 0x0B, 0x01}}},
                    {{loopStart, none}, {loopTwice, none}}}),
       // Order 0: row 1 loops (count 2) but the jump takes the song on; order 1's loop finds
       // the count at 2 and counts it down: one more pass.
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, int>> seen;
    WalkSong(c.module, [&](const CellVisit& v) {
      if (v.channel == 0) seen.emplace_back(v.order, v.row);
    });
    EXPECT_EQ(seen, c.rows) << c.what;
  }
  const Module delays = TwoChannels(
      {{{{0, 0, 0, 0x0E, 0xE3}, {0, 0, 0, 0x0E, 0xE1}}, {{0, 0, 0, 0x0E, 0xE4}, none}}});
  std::vector<int> seen;
  WalkSong(delays, [&](const CellVisit& v) { seen.push_back(v.delay); });
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 4, 4}));
}

// A slowly played sample is imported at a multiple of its rate, as far as its highest notes,
// its sample offsets and the tracker allow. With linear periods its relative pitch rises an
// octave per doubling and a note's offset counts the values imported; with inverse periods
// (where a slide moves a period by a fixed amount) the relative pitch and the cells stay XM's
// and the sample's rate shift tells the replayer.
TEST(SongTranslation, SamplesPlayedSlowlyAreImportedAtAMultipleOfTheirRate) {
  const struct {
    const char* what;
    Cell cell;
    std::uint16_t flags;
    const char* tracker;
    int factor;
  } cases[] = {
      {"C-4", {49, 1, 0, 0, 0}, kLinearFrequencies, "", 8},
      {"C-4 slid up a little", {49, 1, 0, 0x0E, 0x1F}, kLinearFrequencies, "", 8},
      {"C-4 slid up 80 semitones", {49, 1, 0, 0x01, 0xFF}, kLinearFrequencies, "", 1},
      {"C-2", {25, 1, 0, 0, 0}, kLinearFrequencies, "", 16},
      {"C-6", {73, 1, 0, 0, 0}, kLinearFrequencies, "", 2},
      {"B-7", {96, 1, 0, 0, 0}, kLinearFrequencies, "", 1},
      {"offset 0x40", {49, 1, 0, 0x09, 0x40}, kLinearFrequencies, "", 2},
      {"offset 0x90", {49, 1, 0, 0x09, 0x90}, kLinearFrequencies, "", 1},
      {"inverse periods", {49, 1, 0, 0, 0}, 0, "", 8},
      {"inverse periods, offset 0x90", {49, 1, 0, 0x09, 0x90}, 0, "", 8},
      {"inverse periods, C-6", {73, 1, 0, 0, 0}, 0, "", 2},
      {"inverse periods, written by mxm export", {49, 1, 0, 0, 0}, 0, kExportTracker, 8},
      {"written by mxm export", {49, 1, 0, 0, 0}, kLinearFrequencies, kExportTracker, 1},
      {"not played", {0, 0, 0, 0, 0}, kLinearFrequencies, "", 1},
  };
  for (const auto& c : cases) {
    Module m = Song({{c.cell}});
    m.flags = c.flags;
    m.tracker = c.tracker;
    m.instruments[0].samples[0] = Sample{
        .data = {0, 100, -100, 50}, .loopStart = 1, .loopLength = 3, .type = kForwardLoopType};
    Warnings w;
    EXPECT_EQ(RateFactors(m, w)[0][0].factor, c.factor) << c.what;
    const modfile::Song song = ImportXm(m, w);
    const modfile::Sample& s = song.instruments[0].samples[0];
    EXPECT_EQ(s.data.size(), 4u * static_cast<std::size_t>(c.factor)) << c.what;
    EXPECT_EQ(s.loopStart, static_cast<std::uint32_t>(c.factor)) << c.what;
    int octaves = 0;
    for (int f = c.factor; f > 1; f /= 2) ++octaves;
    const bool linear = c.flags & kLinearFrequencies;
    EXPECT_EQ(s.relativePitch, linear ? 12 * 256 * octaves : 0) << c.what;
    EXPECT_EQ(s.rateShift, linear ? 0 : octaves) << c.what;
    if (c.cell.effect == 0x09) {
      EXPECT_EQ(song.patterns[0].rows[0][0].parameter, c.cell.parameter * (linear ? c.factor : 1))
          << c.what;
    }
  }
  // The values linear interpolation puts between them, the loop start's after the last.
  EXPECT_EQ(RaiseRate({1, 3}, false, 0, 2), (std::vector<int>{256, 512, 768, 384}));
  EXPECT_EQ(RaiseRate({1000, -1000}, true, 1000, 4),
            (std::vector<int>{1000, 500, 0, -500, -1000, -500, 0, 500}));
}

// At sixteen times its rate every note of XM's range plays within 5 cents (C-0 of a sample
// tuned to C-4 within 4.5), in either period system; a sample that also plays high notes
// cannot be raised so far, and says how flat its lowest note plays, where it first plays.
TEST(SongTranslation, SamplesLeftFlatAreWarnedAbout) {
  for (const std::uint16_t flags : {kLinearFrequencies, std::uint16_t{0}}) {
    for (const auto& [high, flat] : {std::pair{0, false}, std::pair{85, true}}) {
      Module m = Song({{{}, {1, 1, 0, 0, 0}, {static_cast<std::uint8_t>(high), 1, 0, 0, 0}}});
      m.flags = flags;
      Warnings w;
      ImportXm(m, w);
      EXPECT_EQ(w.empty(), !flat) << flags << " " << high;
      EXPECT_EQ(Warned(w,
                       "instrument 1, sample 0: notes down to C-0 play up to 18 cents flat, "
                       "the replayer's steps being the nearest 1/1024 sample per frame; its "
                       "rate is not raised further (it also plays high notes) (order 0, row 1, "
                       "channel 1)"),
                flat)
          << flags << " " << high;
    }
  }
}

// A one-shot sample of seconds, a phrase with attacks late in it, heard for seconds drifts a
// millisecond or more from XM players' where the replayer's step rounds its note's pitch: said
// once for the sample, with the note's first place and count. A short sound, one the next note
// or a key-off cuts short, or a loop has no such warning.
TEST(SongTranslation, ALongOneShotSampleThatDriftsInTimeIsWarnedAbout) {
  const char* const kDrift = "instrument 1, sample 0: a long one-shot sample drifts in time";
  // Note 70 plays about 28,000 values a second at a step 0.02 % slow; a row lasts 0.12 s.
  // A note on the first row, `after` every `played` rows from there.
  const auto rows = [](int played, Cell after) {
    std::vector<Cell> pattern(64);
    pattern[0] = {70, 1, 0, 0, 0};
    for (int r = played; r < 64; r += played) pattern[static_cast<std::size_t>(r)] = after;
    return pattern;
  };
  const Cell again{70, 1, 0, 0, 0};
  const Cell keyOff{kKeyOff, 0, 0, 0, 0};
  const struct {
    const char* what;
    int length;  // values
    bool looped;
    std::vector<std::vector<Cell>> patterns;
    bool warned;
  } cases[] = {
      {"7.8 seconds heard for 7.7", 220500, false, {rows(63, {}), rows(63, {})}, true},
      {"0.7 seconds", 20000, false, {rows(63, {}), rows(63, {})}, false},
      {"cut by the next note after 2 rows", 220500, false, {rows(2, again), rows(2, again)}, false},
      {"cut by a key-off after 2 rows", 220500, false, {rows(2, keyOff), rows(2, keyOff)}, false},
      {"7.8 seconds looped", 220500, true, {rows(63, {}), rows(63, {})}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Module m = Song(c.patterns, c.length);
    if (c.looped) {
      m.instruments[0].samples[0].type = kForwardLoopType;
      m.instruments[0].samples[0].loopLength = 1000;
    }
    Warnings w;
    ImportXm(m, w);
    EXPECT_EQ(Warned(w, kDrift), c.warned);
    if (c.warned) {
      EXPECT_TRUE(Warned(w, "(order 0, row 0, channel 1; 2 places)"));
    }
  }
}

// Portamento that takes a note more than 72 semitones below C-4, where XM players' periods wrap
// round, is warned about where each note sinks there; every cell it then plays is a place the
// comparison names.
TEST(SongTranslation, NotesSlidBelowXmPlayersPeriodsAreWarnedAbout) {
  const struct {
    const char* what;
    std::vector<Cell> rows;  // at speed 6: 2FF slides 80 semitones a row, 280 40
    const char* warning;     // nullptr: none
    std::size_t places;
  } cases[] = {
      {"C-1 slid 80 down", {{13, 1, 0, 0x02, 0xFF}, {}}, "(order 0, row 0, channel 1)", 2},
      {"C-3 slid 40 down, then on from memory",
       {{37, 1, 0, 0x02, 0x80}, {0, 0, 0, 0x02, 0}, {}},
       "(order 0, row 1, channel 1)",
       2},
      {"a new note ends it, and sinks again",
       {{13, 1, 0, 0x02, 0xFF}, {13, 1, 0, 0, 0}, {0, 0, 0, 0x02, 0}},
       "(order 0, row 0, channel 1; 2 places)",
       2},
      {"tone portamento takes it back up",
       {{13, 1, 0, 0x02, 0xFF}, {49, 1, 0, 0x03, 0xFF}},
       "(order 0, row 0, channel 1)",
       1},
      {"C-2 slid 40 down", {{25, 1, 0, 0x02, 0x80}}, nullptr, 0},
      {"slid up", {{13, 1, 0, 0x01, 0xFF}}, nullptr, 0},
  };
  for (const auto& c : cases) {
    const Module m = Song({c.rows});
    Warnings w;
    RateFactors(m, w);
    if (c.warning == nullptr) {
      EXPECT_FALSE(Warned(w, "72 semitones below C-4")) << c.what;
    } else {
      EXPECT_TRUE(Warned(w, std::string("72 semitones below C-4"))) << c.what;
      EXPECT_TRUE(Warned(w, c.warning)) << c.what << ": " << (w.empty() ? "" : w.lines().back());
    }
    EXPECT_EQ(WrappedSlides(m).size(), c.places) << c.what;
  }
}

// Sample offsets that start notes of a sample imported at a raised rate count the values
// imported, written out where the channel's memory would not hold that count; under the rate
// the sample had, a cell keeps its parameter, 900 included. A cell the song comes back to
// with another memory keeps the first and says so.
TEST(SongTranslation, SampleOffsetsCountTheValuesImported) {
  const struct {
    const char* what;
    std::vector<Cell> rows;
    std::uint16_t flags;
    std::vector<int> parameters;  // of the rows' offsets
    const char* warning;          // nullptr: none
  } cases[] = {
      {"raised four times",
       {{49, 1, 0, 0x09, 0x20}, {0, 0, 0, 0x09, 0x30}, {49, 1, 0, 0x09, 0}},
       kLinearFrequencies,
       {0x80, 0x30, 0xC0},
       nullptr},
      {"raised four times, memory from a note",
       {{49, 1, 0, 0x09, 0x20}, {49, 1, 0, 0x09, 0}},
       kLinearFrequencies,
       {0x80, 0},
       nullptr},
      {"inverse periods keep the rate",
       {{49, 1, 0, 0x09, 0x20}, {0, 0, 0, 0x09, 0x30}, {49, 1, 0, 0x09, 0}},
       0,
       {0x20, 0x30, 0},
       nullptr},
      {"a loop back with another memory",
       {{0, 0, 0, 0x0E, 0x60}, {49, 1, 0, 0x09, 0}, {0, 0, 0, 0x09, 0x30}, {0, 0, 0, 0x0E, 0x61}},
       kLinearFrequencies,
       {0, 0, 0x30, 0},
       "a sample offset that means something else when the song comes back to it: played as the "
       "first time (order 0, row 1, channel 1)"},
  };
  for (const auto& c : cases) {
    Module m = Song({c.rows});
    m.flags = c.flags;
    Warnings w;
    const modfile::Song song = ImportXm(m, w);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      if (c.rows[r].effect != 0x09) continue;
      ASSERT_EQ(song.patterns[0].rows[r].size(), 1u) << c.what << ", row " << r;
      EXPECT_EQ(song.patterns[0].rows[r][0].parameter, c.parameters[r]) << c.what << ", row " << r;
    }
    if (c.warning == nullptr) {
      EXPECT_FALSE(Warned(w, "sample offset")) << c.what;
    } else {
      EXPECT_TRUE(Warned(w, c.warning)) << c.what << ": " << (w.empty() ? "" : w.lines().back());
    }
  }
}

// What the old translations bent into MXM's rules (arpeggio order, vibrato speeds, retriggers,
// a one-shot sample's length, key-offs of fading notes, delayed notes, pans beside an effect,
// a cut at tick 0, whole-frame ticks) the replayer plays by XM's rules: the cells stay as they
// are and nothing is warned about.
TEST(SongTranslation, WhatXmRulesPlayStaysAsItIsWithoutAWord) {
  const std::vector<Cell> rows = {
      {49, 1, 0, 0x00, 0x37},     // arpeggio at speed 5
      {0, 0, 0, 0x0E, 0x93},      // retrigger without a note
      {49, 1, 0, 0x0E, 0x95},     // retrigger after a short one-shot sample ends
      {0, 0, 0xAF, 0x04, 0xF6},   // vibrato speeds above MXM's fastest
      {49, 1, 0x30, 0x0E, 0xD3},  // a delayed note with an instrument and a volume
      {0, 0, 0, 0x14, 0x02},      // key-off at a tick of a fading note
      {kKeyOff, 0, 0, 0, 0},      // key-off of a fading note
      {0, 0, 0xC8, 0x0A, 0x01},   // a volume column pan beside an effect
      {0, 0, 0, 0x0E, 0x47},      // vibrato waveform kept across notes
      {0, 0, 0, 0x21, 0x53},      // X other than X1y, X2y
      {0, 0, 0, 0x0E, 0x90},      // E90
      {0, 0, 0, 0x0E, 0xC0},      // EC0
      {0, 0, 0, 0x19, 0x30},      // pan slide
  };
  const int absent = modfile::kAbsent;
  const std::tuple<int, int, int, int, int> entries[] = {{49, 1, absent, 0x00, 0x37},
                                                         {absent, absent, absent, 0x2D, 0x03},
                                                         {49, 1, absent, 0x2D, 0x05},
                                                         {absent, absent, 0xAF, 0x04, 0xF6},
                                                         {49, 1, 0x30, 0x31, 0x03},
                                                         {absent, absent, absent, 0x14, 0x02},
                                                         {kKeyOff, absent, absent, absent, 0},
                                                         {absent, absent, 0xC8, 0x0A, 0x01},
                                                         {absent, absent, absent, 0x28, 0x07},
                                                         {absent, absent, absent, 0x21, 0x53},
                                                         {absent, absent, absent, 0x2D, 0x00},
                                                         {absent, absent, absent, 0x30, 0x00},
                                                         {absent, absent, absent, 0x19, 0x30}};
  Module m = Song({rows}, 400);
  m.tracker = "FastTracker v2.00";  // pans by the square-root law, as the replayer does
  m.speed = 5;
  m.bpm = 137;  // ticks of 804.74 frames
  m.instruments[0].volume = {{{0, 64}, {10, 32}}, 0, 0, 0, kEnvelopeOn};
  m.instruments[0].fadeout = 0x8000;
  Warnings w;
  const modfile::Song song = ImportXm(m, w);
  EXPECT_TRUE(w.empty()) << w.lines().front();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const modfile::Row& row = song.patterns[0].rows[r];
    ASSERT_EQ(row.size(), 1u) << "row " << r;
    EXPECT_EQ(
        std::tie(row[0].note, row[0].instrument, row[0].volume, row[0].effect, row[0].parameter),
        entries[r])
        << "row " << r;
  }
  const std::size_t factor = static_cast<std::size_t>(RateFactors(m, w)[0][0].factor);
  EXPECT_EQ(song.instruments[0].samples[0].data.size(), 400 * factor) << "no silence added";
}

// Export's side for a song of MXM's rules: vibrato speeds halved, pans the volume column cannot
// set beside an effect moved to the effect column, a cut at tick 0 (which does nothing there)
// left out, arpeggio in XM players' order at the row's speed, a fading note's key-off at the
// tick after. A song of XM's rules keeps every cell as it is.
TEST(SongTranslation, ExportWritesWhatXmPlayersPlayTheSame) {
  modfile::Song song;
  song.channelCount = 1;
  song.speed = 6;
  modfile::Instrument fading{.samples = {modfile::Sample{.data = {1, 2, 3}}}, .fadeout = 0x8000};
  fading.volumeEnvelope = {{{10, 64}, {0, 32}}};
  song.instruments = {fading};
  using modfile::Entry;
  song.patterns = {modfile::Pattern{
      .rowCount = 8,
      .rows = {{Entry{.note = 49, .instrument = 1, .effect = 0x04, .parameter = 0x86}},
               {Entry{.volume = 0xA6}},
               {Entry{.volume = 0xC5}},
               {Entry{.effect = 0x2C, .parameter = 4}},
               {Entry{.effect = 0x30, .parameter = 0}},
               {Entry{.effect = 0x04, .parameter = 0x36}},
               {Entry{.note = 49, .instrument = 1, .effect = 0x00, .parameter = 0x73}},
               {Entry{.effect = 0x14, .parameter = 2}}}}};
  {
    modfile::Song xmRules = song;
    xmRules.flags = WithRules(song.flags, kRulesXm) | kSquareRootMixing;
    Warnings w;
    const std::vector<Cell> cells = ExportXm(xmRules, w).patterns[0].cells;
    // The C5 pan (80) is 1 dB or more apart under the straight law XM players pan this file by.
    ASSERT_EQ(w.lines().size(), 1u);
    EXPECT_EQ(w.lines()[0],
              "pans off the centre: XM players pan a file mxm export wrote by a straight law, "
              "this song by the square-root one (kept by mxm import), a decibel or more apart "
              "(order 0, row 2, channel 1; 2 places)");
    const std::tuple<int, int, int, int, int> expected[] = {
        {49, 1, 0, 0x04, 0x86}, {0, 0, 0xA6, 0, 0},    {0, 0, 0xC5, 0, 0},
        {0, 0, 0, 0x0E, 0x84},  {0, 0, 0, 0x0E, 0xC0}, {0, 0, 0, 0x04, 0x36},
        {49, 1, 0, 0x00, 0x73}, {0, 0, 0, 0x14, 0x02}};
    for (std::size_t r = 0; r < std::size(expected); ++r) {
      EXPECT_EQ(std::make_tuple(int{cells[r].note}, int{cells[r].instrument}, int{cells[r].volume},
                                int{cells[r].effect}, int{cells[r].parameter}),
                expected[r])
          << "row " << r;
    }
  }
  Warnings w;
  const Module m = ExportXm(song, w);
  const std::vector<Cell>& cells = m.patterns[0].cells;
  EXPECT_EQ(cells[0].parameter, 0x46);
  EXPECT_EQ(cells[1].volume, 0xA3);
  EXPECT_EQ(std::tie(cells[2].volume, cells[2].effect, cells[2].parameter),
            std::make_tuple(std::uint8_t{0}, std::uint8_t{0x08}, std::uint8_t{85}));
  EXPECT_EQ(std::tie(cells[3].effect, cells[3].parameter),
            std::make_tuple(std::uint8_t{0x08}, std::uint8_t{68}));
  EXPECT_TRUE(cells[4].empty());
  EXPECT_EQ(cells[5].parameter, 0x16);
  EXPECT_EQ(cells[6].parameter, 0x37);
  EXPECT_EQ(cells[7].parameter, 3);
  ASSERT_EQ(w.lines().size(), 1u);
  EXPECT_TRUE(Warned(w, "odd vibrato speeds"));
}

// The arpeggio's export at the row's length: at 16 ticks or more to a row's end XM players
// read past their offsets (the 17th tick from the end plays + y, the 16th the note), and a
// pattern delay's repeats move the replayer's step on as far as the ticks they add.
TEST(SongTranslation, ArpeggioExportFollowsSlowRowsAndPatternDelays) {
  using modfile::Entry;
  const struct {
    const char* what;
    int speed;
    std::vector<modfile::Row> rows;
    std::uint8_t parameter;  // the last row's XM parameter
    bool exact;
  } cases[] = {
      {"speed 18: 40 plays as 04 exactly",
       18,
       {{Entry{.note = 49, .instrument = 1, .effect = 0x00, .parameter = 0x40}}},
       0x04,
       true},
      {"speed 4, a row delayed once: eight ticks from the note, the step is at + y",
       4,
       {{Entry{.note = 49, .instrument = 1, .effect = 0x00, .parameter = 0x12},
         Entry{.channel = 1, .effect = 0x32, .parameter = 1}},
        {Entry{.effect = 0x00, .parameter = 0x01}}},
       0x10,
       false},
  };
  for (const auto& c : cases) {
    modfile::Song song;
    song.channelCount = 2;
    song.speed = static_cast<std::uint8_t>(c.speed);
    song.instruments = {modfile::Instrument{.samples = {modfile::Sample{.data = {1, 2, 3}}}}};
    song.patterns = {
        modfile::Pattern{.rowCount = static_cast<std::uint32_t>(c.rows.size()), .rows = c.rows}};
    Warnings w;
    const Module m = ExportXm(song, w);
    const Cell& last = m.patterns[0].cells[2 * (c.rows.size() - 1)];
    EXPECT_EQ(int{last.parameter}, int{c.parameter}) << c.what;
    EXPECT_EQ(Warned(w, "XM players play its notes in another order"), !c.exact) << c.what;
  }
}

}  // namespace
}  // namespace brackleton::xm
