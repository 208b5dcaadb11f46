// What mxm import and export work out from the song's course: the walk through orders, jumps
// and loops; arpeggio in XM players' order at each row's speed; samples imported at a multiple
// of their rate, with the offsets that count their values; retriggers; ticks of whole frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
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

TEST(SongWalk, FollowsOrdersJumpsBreaksLoopsAndDelaysOnce) {
  const Module m = Song({{{49, 1, 0, 0x0F, 3},
                          {0, 0, 0, 0x0E, 0x60},
                          {0, 0, 0, 0x0E, 0x61},
                          {0, 0, 0, 0x0D, 0x00},
                          {49, 1, 0, 0, 0}},
                         {{49, 0, 0, 0x0E, 0xE2}, {0, 0, 0, 0x0F, 0x78}, {0, 0, 0, 0x0B, 0x00}}});
  std::vector<std::tuple<int, int, int, int, int, int>> seen;  // order, row, instrument, speed,
                                                               // tempo, delay
  WalkSong(m, [&](const CellVisit& v) {
    seen.emplace_back(v.order, v.row, v.instrument, v.speed, v.tempo, v.delay);
  });
  const std::vector<std::tuple<int, int, int, int, int, int>> expected = {
      {0, 0, 1, 3, 125, 0}, {0, 1, 1, 3, 125, 0}, {0, 2, 1, 3, 125, 0},   // loop back to row 1
      {0, 1, 1, 3, 125, 0}, {0, 2, 1, 3, 125, 0}, {0, 3, 1, 3, 125, 0},   // break: row 4 unplayed
      {1, 0, 1, 3, 125, 2}, {1, 1, 1, 3, 120, 0}, {1, 2, 1, 3, 120, 0}};  // back to order 0: done
  EXPECT_EQ(seen, expected);
}

// XM players play the note on a row's first tick, then count the offset down from the speed;
// the replayer steps on from where the channel's step stands. Speeds that are multiples of 3
// give the same notes with the nibbles turned round; others only some parameters.
TEST(SongTranslation, ArpeggioPlaysXmPlayersOrder) {
  const int absent = modfile::kAbsent;
  const struct {
    int speed;
    std::vector<Cell> rows;
    std::vector<int> parameters;  // of the rows' arpeggios, absent where none is left
    bool warned;
  } cases[] = {
      {6, {{49, 1, 0, 0, 0x37}, {0, 0, 0, 0, 0x37}}, {0x73, 0x73}, false},
      {3, {{49, 1, 0, 0, 0x47}}, {0x74}, false},
      {5, {{49, 1, 0, 0, 0x30}}, {0x30}, false},  // note, +3, note, note, +3
      {5, {{49, 1, 0, 0, 0x37}}, {0x30}, true},   // + 7 falls where the note must be too
      // The second row starts on the replayer's last step: no nibbles play XM's order there.
      {5, {{49, 1, 0, 0, 0x30}, {0, 0, 0, 0, 0x30}}, {0x30, absent}, true},
      {1, {{49, 1, 0, 0, 0x37}}, {absent}, false},  // a row of one tick plays only the note
  };
  for (const auto& c : cases) {
    Module m = Song({c.rows});
    m.speed = static_cast<std::uint16_t>(c.speed);
    Warnings w;
    const modfile::Song song = ImportXm(m, w);
    for (std::size_t r = 0; r < c.parameters.size(); ++r) {
      const modfile::Row& row = song.patterns[0].rows[r];
      const bool kept = !row.empty() && row[0].effect == 0;
      EXPECT_EQ(kept ? row[0].parameter : absent, c.parameters[r])
          << "speed " << c.speed << ", row " << r;
    }
    EXPECT_EQ(Warned(w, "arpeggio at speed"), c.warned) << "speed " << c.speed;
    // Exported, the replayer's parameters give XM players' back.
    Warnings back;
    const Module xm = ExportXm(song, back);
    for (std::size_t r = 0; r < c.parameters.size(); ++r) {
      if (!c.warned && c.parameters[r] != absent) {
        EXPECT_EQ(xm.patterns[0].cells[r].parameter, c.rows[r].parameter) << c.speed;
      }
    }
  }
}

// A slowly played sample is imported at a multiple of its rate, as far as its highest notes,
// its sample offsets, the period system and the tracker allow.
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
      {"inverse periods", {49, 1, 0, 0, 0}, 0, "", 1},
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
    EXPECT_EQ(s.relativePitch, 12 * 256 * octaves) << c.what;
    if (c.cell.effect == 0x09) {
      EXPECT_EQ(song.patterns[0].rows[0][0].parameter, c.cell.parameter * c.factor) << c.what;
    }
  }
  // The values linear interpolation puts between them, the loop start's after the last.
  EXPECT_EQ(RaiseRate({1, 3}, false, 0, 2), (std::vector<int>{256, 512, 768, 384}));
  EXPECT_EQ(RaiseRate({1000, -1000}, true, 1000, 4),
            (std::vector<int>{1000, 500, 0, -500, -1000, -500, 0, 500}));
}

// A note played too low to be raised enough says how flat it plays, where it first plays.
TEST(SongTranslation, SamplesLeftFlatAreWarnedAbout) {
  Module m = Song({{{}, {13, 1, 0, 0, 0}}});
  m.flags = 0;
  Warnings w;
  ImportXm(m, w);
  EXPECT_TRUE(Warned(w, "instrument 1, sample 0: notes down to C-1 play up to"));
  EXPECT_TRUE(Warned(w, "(inverse periods) (order 0, row 1, channel 1)"));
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

// Sample offsets count the values imported and are always written out: the replayer keeps
// its own memory only of offsets that start notes.
TEST(SongTranslation, SampleOffsetMemoryIsWrittenOut) {
  Module m = Song({{{49, 1, 0, 0x09, 0x20}, {0, 0, 0, 0x09, 0x30}, {49, 1, 0, 0x09, 0}}});
  Warnings w;
  const modfile::Song song = ImportXm(m, w);
  EXPECT_EQ(song.patterns[0].rows[0][0].parameter, 0x20 * 4);
  EXPECT_EQ(song.patterns[0].rows[2][0].parameter, 0x30 * 4);
}

TEST(SongTranslation, RetriggersAndTicks) {
  const struct {
    const char* what;
    std::vector<Cell> rows;
    int speed, tempo;
    int parameter;        // of the first row's retrigger, -1 when not looked at
    const char* warning;  // nullptr: none
  } cases[] = {
      {"E90 restarts once, at once", {{0, 0, 0, 0x0E, 0x90}}, 6, 125, 6, nullptr},
      {"E90 at speed 20", {{0, 0, 0, 0x0E, 0x90}}, 20, 125, 15, "E90 at a speed above 15"},
      {"E93 without a note", {{0, 0, 0, 0x0E, 0x93}}, 6, 125, 3, "on a row without a note"},
      {"E93 on a long sample", {{49, 1, 0, 0x0E, 0x93}}, 6, 125, 3, nullptr},
      {"E95 after a short one ends", {{49, 1, 0, 0x0E, 0x95}}, 6, 125, 5, nullptr},
      {"ED3 with an instrument", {{49, 1, 0, 0x0E, 0xD3}}, 6, 125, 3, "delayed note"},
      {"tempo 125: ticks of 882 frames", {{}}, 6, 125, -1, nullptr},
      {"tempo 120",
       {{}, {}},
       6,
       120,
       -1,
       "tempo 120: a tick lasts 918.75 frames at 44,100 Hz, where XM players round it down to "
       "918: the song runs 0.08% slower than in XM players (order 0, row 0; 2 places)"},
  };
  for (const auto& c : cases) {
    Module m = Song({c.rows}, std::string(c.what).find("short") != std::string::npos ? 400 : 40000);
    m.speed = static_cast<std::uint16_t>(c.speed);
    m.bpm = static_cast<std::uint16_t>(c.tempo);
    Warnings w;
    const modfile::Song song = ImportXm(m, w);
    if (c.parameter >= 0) {
      EXPECT_EQ(song.patterns[0].rows[0][0].parameter, c.parameter) << c.what;
    }
    // A delayed note starts at its sample's volume, which the volume column now says.
    if (c.rows[0].effect == 0x0E && (c.rows[0].parameter >> 4) == 0xD) {
      EXPECT_EQ(song.patterns[0].rows[0][0].volume, 0x10 + 64) << c.what;
    }
    if (c.warning == nullptr) {
      EXPECT_TRUE(w.empty()) << c.what << ": " << w.lines().front();
    } else {
      EXPECT_TRUE(Warned(w, c.warning)) << c.what << ": " << (w.empty() ? "" : w.lines().front());
    }
  }
}

// The replayer cannot restart a voice whose one-shot sample has ended: silence after the
// sample keeps it alive up to the row's last retrigger (tick 5 at 882 frames a tick: 4,410
// frames of a sample played at 8,363 Hz, 837 values).
TEST(SongTranslation, ARetriggeredOneShotSampleLastsUntilItsLastRetrigger) {
  Module m = Song({{{49, 1, 0, 0x0E, 0x95}, {49, 1, 0, 0, 0}}}, 400);
  Warnings w;
  const modfile::Song song = ImportXm(m, w);
  const std::vector<int>& data = song.instruments[0].samples[0].data;
  const std::size_t factor = static_cast<std::size_t>(RateFactors(m, w)[0][0].factor);
  EXPECT_EQ(data.size(), 839 * factor);
  EXPECT_NE(data[400 * factor - 2 * factor], 0);
  EXPECT_EQ(std::count(data.begin() + static_cast<std::ptrdiff_t>(400 * factor), data.end(), 0),
            static_cast<std::ptrdiff_t>(439 * factor));
}

// XM players lower a fading note's volume on its key-off's tick already, the replayer from the
// tick after: key-off at tick x is the replayer's x - 1 where no sustain point is released.
TEST(SongTranslation, KeyOffsFadeOnXmPlayersTick) {
  const struct {
    const char* what;
    Cell cell;
    std::uint8_t envelope;  // the volume envelope's type
    std::uint16_t fadeout;
    int parameter;  // of the replayer's key-off at tick, -1 for none
    bool warned;
  } cases[] = {
      {"K03", {49, 1, 0, 0x14, 3}, kEnvelopeOn, 0x8000, 2, false},
      {"K03, sustain", {49, 1, 0, 0x14, 3}, kEnvelopeOn | kEnvelopeSustain, 0x8000, 3, true},
      {"K03, no fade-out", {49, 1, 0, 0x14, 3}, kEnvelopeOn, 0, 3, false},
      {"K03, no envelope", {49, 1, 0, 0x14, 3}, 0, 0x8000, 3, false},
      {"K07 beyond the row", {49, 1, 0, 0x14, 7}, kEnvelopeOn, 0x8000, 7, false},
      {"key-off note", {kKeyOff, 0, 0, 0, 0}, kEnvelopeOn, 0x8000, -1, true},
      {"key-off note, slow fade-out", {kKeyOff, 0, 0, 0, 0}, kEnvelopeOn, 0x100, -1, false},
  };
  for (const auto& c : cases) {
    Module m = Song({{{49, 1, 0, 0, 0}, c.cell}});
    m.instruments[0].volume = {{{0, 64}, {10, 32}}, 0, 0, 0, c.envelope};
    m.instruments[0].fadeout = c.fadeout;
    Warnings w;
    const modfile::Song song = ImportXm(m, w);
    const modfile::Row& row = song.patterns[0].rows[1];
    if (c.parameter >= 0) {
      ASSERT_EQ(row.size(), 1u) << c.what;
      EXPECT_EQ(row[0].parameter, c.parameter) << c.what;
    }
    EXPECT_EQ(Warned(w, "fade"), c.warned) << c.what;
    // Exported, the key-off is XM's again.
    Warnings back;
    if (c.parameter >= 0) {
      EXPECT_EQ(ExportXm(song, back).patterns[0].cells[1].parameter, c.cell.parameter) << c.what;
    }
  }
}

// Export's side: vibrato speeds halved, pans the volume column cannot set beside an effect
// moved to the effect column, a cut at tick 0 (which does nothing here) left out.
TEST(SongTranslation, ExportWritesWhatXmPlayersPlayTheSame) {
  modfile::Song song;
  song.channelCount = 1;
  song.instruments = {modfile::Instrument{.samples = {modfile::Sample{.data = {1, 2, 3}}}}};
  using modfile::Entry;
  song.patterns = {modfile::Pattern{
      .rowCount = 6,
      .rows = {{Entry{.note = 49, .instrument = 1, .effect = 0x04, .parameter = 0x86}},
               {Entry{.volume = 0xA6}},
               {Entry{.volume = 0xC5}},
               {Entry{.effect = 0x2C, .parameter = 4}},
               {Entry{.effect = 0x30, .parameter = 0}},
               {Entry{.effect = 0x04, .parameter = 0x36}}}}};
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
  ASSERT_EQ(w.lines().size(), 1u);
  EXPECT_TRUE(Warned(w, "odd vibrato speeds"));
}

}  // namespace
}  // namespace brackleton::xm
