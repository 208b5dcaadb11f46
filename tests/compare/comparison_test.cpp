// Our player against libopenmpt: the generated XM modules and the game's song agree within
// the tolerances, except where a named rule of our player says otherwise; and the comparison
// does catch a difference no rule explains.
#include "tools/compare/comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "modfile/module_reader.h"
#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/module_format.h"
#include "tests/support/xm_modules/generated_modules.h"
#include "tools/compare/measures.h"
#include "tools/compare/renderings.h"
#include "tools/compare/rules.h"
#include "xm/xm_export.h"
#include "xm/xm_writer.h"

namespace brackleton::compare {
namespace {

TEST(Comparison, GeneratedModulesAgreeExceptByNamedRules) {
  for (const xm::GeneratedModule& g : xm::ComparisonModules()) {
    const Report r = Compare(g.name, g.module);
    EXPECT_EQ(r.unexplained(), 0) << Describe(r, true);
    EXPECT_GT(r.rows, 16) << g.name;
    EXPECT_GT(r.pitchesCompared, 8) << g.name;
    EXPECT_LT(r.largestStartFrames, 100) << g.name;
    // Loudness and balance are measured tick by tick, pitch row by row.
    for (const Difference& d : r.differences)
      EXPECT_EQ(d.tick >= 0,
                d.measure == "loudness" || d.measure == "balance" || d.measure == "mix loudness")
          << d.measure;
  }
}

// The game's song, once it is in the tree: ours plays it as it is, by its own rules; the peers
// its export to XM as mxm export does (what XM players play otherwise is one export warning
// each, tested with the mxm command).
TEST(Comparison, TheGamesSongAgreesExceptByNamedRules) {
  const std::filesystem::path music = std::filesystem::path(SOURCE_DIR) / "assets" / "music";
  int songs = 0;
  if (std::filesystem::is_directory(music)) {
    for (const auto& file : std::filesystem::directory_iterator(music)) {
      if (file.path().extension() != ".mxm") continue;
      std::ifstream in(file.path(), std::ios::binary);
      std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
      xm::Warnings warnings;
      const xm::Module module =
          xm::ExportXm(modfile::ReadModule(image.data(), image.size(), warnings), warnings);
      const Report r = Compare(file.path().filename().string(), module, OurModule{image, {}});
      EXPECT_EQ(r.rules, kRulesMxm);
      EXPECT_EQ(r.unexplained(), 0) << Describe(r, true);
      ++songs;
    }
  }
  if (songs == 0) GTEST_SKIP() << "no song under assets/music yet";
}

// One channel at speed 5 playing `sample` as instrument 1 on the given rows of a 32-row pattern.
xm::Module OneChannel(xm::Sample sample, const std::vector<std::pair<int, xm::Cell>>& cells) {
  xm::Module m;
  m.channels = 1;
  m.speed = 5;
  xm::Instrument instrument;
  instrument.samples.push_back(std::move(sample));
  m.instruments.push_back(instrument);
  xm::Pattern p{.rowCount = 32, .cells = std::vector<xm::Cell>(32)};
  for (const auto& [row, cell] : cells) p.cells[static_cast<std::size_t>(row)] = cell;
  m.patterns.push_back(p);
  return m;
}

std::vector<int> Sine(int period, int length, double amplitude, double decay) {
  std::vector<int> data;
  for (int i = 0; i < length; ++i)
    data.push_back(static_cast<int>(std::lround(amplitude * std::exp(-i / decay) *
                                                std::sin(2 * std::numbers::pi * i / period))));
  return data;
}

// The module's import played by the MXM rules: for plain notes, which mean the same under
// both, where the MXM rules' own timing is what is looked at.
OurModule ByMxmRules(const xm::Module& m) {
  OurModule ours = Imported(m);
  modfile::Warnings ignored;
  modfile::Song song = modfile::ReadModule(ours.image.data(), ours.image.size(), ignored);
  song.flags = WithRules(song.flags, kRulesMxm);
  ours.image = modfile::Write(song);
  return ours;
}

// At tempo 120 a tick lasts 918.75 frames under the MXM rules and 918 in libopenmpt: after 64
// rows of 6 ticks the renderings are 288 frames apart. Each player's rows are measured on its
// own timeline, so the notes at the ends of the song agree as well as those at its start.
TEST(Comparison, RowsAreComparedWhereEachPlayerPlaysThem) {
  xm::Sample tone{.data = Sine(32, 256, 100, 1e9), .loopLength = 256, .type = xm::kForwardLoopType};
  std::vector<std::pair<int, xm::Cell>> cells;
  for (int row = 0; row < 32; row += 2)
    cells.push_back({row, {static_cast<std::uint8_t>(37 + row % 12), 1, 0, 0, 0}});
  xm::Module m = OneChannel(tone, cells);
  m.speed = 6;
  m.bpm = 120;
  m.orders = {0, 0};
  const Report r = Compare("drift", m, ByMxmRules(m));
  EXPECT_EQ(r.rules, kRulesMxm);
  EXPECT_GT(r.largestStartFrames, 100);
  EXPECT_EQ(r.differences.size(), 0u) << Describe(r, true);
  EXPECT_GT(r.pitchesCompared, 40);
}

// Our arpeggio steps on from the note's start; XM players take the step from the tick's place
// in the row. At speed 5 the rows hold the same pitches in another order, and each row with
// the command differs; the rule names it and nothing else differs.
TEST(Comparison, ArpeggioOrderIsANamedRule) {
  xm::Sample sine{.data = Sine(32, 256, 100, 1e9), .loopLength = 256, .type = xm::kForwardLoopType};
  std::vector<std::pair<int, xm::Cell>> cells = {{0, {49, 1, 0, 0x0, 0x47}}};
  for (int row = 1; row < 8; ++row) cells.push_back({row, {0, 0, 0, 0x0, 0x47}});
  cells.push_back({8, {49, 1, 0, 0, 0}});
  for (int row = 16; row < 24; ++row) cells.push_back({row, {0, 0, 0, 0x0, 0x37}});
  const xm::Module m = OneChannel(sine, cells);
  const Report r = Compare("arpeggio", m, ByMxmRules(m));
  EXPECT_EQ(r.unexplained(), 0) << Describe(r, true);
  ASSERT_GT(r.differences.size(), 4u) << Describe(r, true);
  for (const Difference& d : r.differences) {
    EXPECT_EQ(d.measure, "pitch");
    if (d.oursToAnswer()) {
      EXPECT_NE(d.rule.find("arpeggio"), std::string::npos) << d.rule;
    }
    EXPECT_TRUE((d.row >= 0 && d.row < 8) || (d.row >= 16 && d.row < 24)) << d.row;
  }
}

// XM players' linear periods wrap round more than 72 semitones below C-4; ours slide on down.
// The rows after the note sinks there differ, named by the rule; a new note ends it.
TEST(Comparison, ANoteSlidBelowXmPlayersPeriodsIsANamedRule) {
  xm::Sample sine{.data = Sine(32, 256, 100, 1e9), .loopLength = 256, .type = xm::kForwardLoopType};
  // 2FF at speed 5 slides 64 semitones a row: C-4 sinks there on row 1.
  std::vector<std::pair<int, xm::Cell>> cells = {{0, {49, 1, 0, 0x02, 0xFF}}};
  for (int row = 1; row < 8; ++row) cells.push_back({row, {0, 0, 0, 0x02, 0}});
  cells.push_back({16, {49, 1, 0, 0, 0}});
  const Report r = Compare("slid down", OneChannel(sine, cells));
  EXPECT_EQ(r.unexplained(), 0) << Describe(r, true);
  ASSERT_GT(r.differences.size(), 0u) << Describe(r, true);
  for (const Difference& d : r.differences) {
    if (d.oursToAnswer()) {
      EXPECT_NE(d.rule.find("72 semitones"), std::string::npos) << d.rule;
    }
    EXPECT_TRUE(d.row >= 1 && d.row < 16) << d.row;
  }
}

// XM players' periods are theirs alone: where the peers play a MOD or an S3M, the same
// difference is not explained by them.
TEST(Comparison, XmPlayersRulesNeedThePeersToPlayXm) {
  xm::Sample sine{.data = Sine(32, 256, 100, 1e9), .loopLength = 256, .type = xm::kForwardLoopType};
  std::vector<std::pair<int, xm::Cell>> cells = {{0, {49, 1, 0, 0x02, 0xFF}}};
  for (int row = 1; row < 8; ++row) cells.push_back({row, {0, 0, 0, 0x02, 0}});
  const xm::Module m = OneChannel(sine, cells);
  for (const bool peersPlayXm : {true, false}) {
    std::vector<Difference> differences = {{"pitch", 0, 2, 0, -1, 100, 200, ""}};
    Explain(m, kRulesXm, {}, differences, peersPlayXm);
    EXPECT_EQ(differences[0].rule.find("72 semitones") != std::string::npos, peersPlayXm)
        << differences[0].rule;
  }
}

// A low square wave whose halves each outlast XM players' glide, its volume slid down every
// tick and reset every other row, as a percussive bass line does: the replayer's steps on it
// thump, which the rule names on the rows that step and nowhere else. The same rows on a wave
// that crosses zero within the glide step too, but with no thump and no rule.
TEST(Comparison, StepsOnAWaveHeldOffZeroAreANamedRule) {
  const auto square = [](int half) {
    std::vector<int> data(static_cast<std::size_t>(2 * half), -100);
    std::fill(data.begin() + half, data.end(), 100);
    return xm::Sample{.data = data,
                      .loopLength = static_cast<std::uint32_t>(2 * half),
                      .type = xm::kForwardLoopType};
  };
  std::vector<std::pair<int, xm::Cell>> cells = {
      {0, {44, 1, 0, 0x0A, 0x0F}}, {1, {0, 0, 0, 0x0A, 0x0F}}, {2, {51, 1, 0xFF, 0x0A, 0x0F}}};
  // Row 3 steps nothing: the note holds its volume.
  const std::vector<std::pair<int, bool>> rows = {{0, true}, {1, true}, {2, true}, {3, false}};
  for (const auto& [half, thumps] : {std::pair{48, true}, std::pair{4, false}}) {
    const xm::Module m = OneChannel(square(half), cells);
    std::vector<Difference> differences;
    for (const auto& r : rows) differences.push_back({"pitch", 0, r.first, 0, -1, 1, 2, ""});
    Explain(m, kRulesMxm, {}, differences);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const bool named = differences[i].rule.find("held off zero") != std::string::npos;
      EXPECT_EQ(named, thumps && rows[i].second) << "half " << half << ", row " << rows[i].first;
    }
  }
}

// Beside an effect, Cx pans here and in XM players apart (x times 17, x times 16) for as long
// as the channel keeps that pan, far beyond the rows a command is looked for, and no longer: an
// instrument number or a set pan (Cx alone is one) ends it.
TEST(Comparison, APanBesideAnEffectIsNamedWhileTheChannelHoldsIt) {
  const std::vector<std::pair<int, xm::Cell>> cells = {
      {0, {49, 1, 0xCC, 0x0A, 0x01}}, {20, {0, 1, 0, 0, 0}},
      {22, {0, 0, 0xCC, 0x0A, 0x01}}, {24, {0, 0, 0xCC, 0, 0}},
      {26, {0, 0, 0xC3, 0x0A, 0x01}}, {28, {0, 0, 0xC3, 0x08, 0x80}}};
  const xm::Module m = OneChannel(xm::Sample{.data = {1, 2, 3}}, cells);
  const std::vector<std::pair<int, bool>> rows = {
      {0, true},   {10, true},  {19, true}, {20, false}, {22, true},
      {24, false}, {25, false}, {27, true}, {28, false}, {31, false}};
  std::vector<Difference> differences;
  for (const auto& r : rows) differences.push_back({"balance", 0, r.first, 0, 1, 0.6, 0.5, ""});
  Explain(m, kRulesMxm, {}, differences);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool named = differences[i].rule.find("Cx sets the pan") != std::string::npos;
    EXPECT_EQ(named, rows[i].second) << "row " << rows[i].first;
  }
}

// A one-shot sample that stops in the middle of a row on a value far from 0: libopenmpt lets
// that value die away over the following frames, which must not pass for a pitch. A low,
// decaying tone like the game's kick, ending within the row after its note.
TEST(Comparison, AVoiceThatStopsInARowKeepsItsPitch) {
  const xm::Sample kick{.data = Sine(150, 1800 + 37, 24000, 900), .type = xm::kSixteenBitType};
  std::vector<std::pair<int, xm::Cell>> cells;
  for (int row = 0; row < 32; row += 4) cells.push_back({row, {49, 1, 0, 0, 0}});
  const Report r = Compare("kick", OneChannel(kick, cells));
  EXPECT_EQ(r.differences.size(), 0u) << Describe(r, true);
  EXPECT_GE(r.pitchesCompared, 16) << Describe(r, true);
}

// A spectrum that only falls from below the measured range has no peak there: the pitch is
// the tone's, not a point made up at the range's edge.
TEST(Comparison, PitchIsATruePeak) {
  std::vector<float> left, right;
  for (int i = 0; i < 4410; ++i) {
    const double tone = 0.01 * std::sin(2 * std::numbers::pi * 440 * i / kRate);
    const double offset = i < 2205 ? 0 : 0.5 * std::exp(-(i - 2205) / 256.0);
    left.push_back(static_cast<float>(offset + tone));
  }
  right = left;
  const double hz = MidSpectrum(left, right, 0, left.size()).peakHz();
  EXPECT_NEAR(1200 * std::log2(hz / 440), 0, kPitchCents) << hz;
}

TEST(Comparison, FindsADifferenceNoRuleExplains) {
  // E5x sets a note's fine tune in XM players; MXM has no such command, so the pitch differs.
  xm::Module m = xm::ComparisonModules().front().module;
  for (xm::Pattern& p : m.patterns) {
    for (xm::Cell& c : p.cells) {
      if (c.note > 0 && c.note < xm::kKeyOff && c.effect == 0 && c.parameter == 0)
        c = {c.note, c.instrument, c.volume, 0x0E, 0x50};
    }
  }
  const Report r = Compare("fine tune", m);
  EXPECT_GT(r.unexplained(), 0) << Describe(r, true);
}

}  // namespace
}  // namespace brackleton::compare

namespace brackleton::compare {
namespace {

// Noise, looped or not, has no pitch to compare; a tone, alone or under a little noise, has.
TEST(Comparison, OnlyAClearPeakIsAPitch) {
  std::uint32_t seed = 12345;
  const auto noise = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / (1 << 24) - 0.5;
  };
  std::vector<float> white, looped, tone, noisyTone;
  std::vector<double> period(367);
  for (double& v : period) v = noise();
  for (int i = 0; i < 4410; ++i) {
    const double sine = 0.3 * std::sin(2 * std::numbers::pi * 440 * i / kRate);
    white.push_back(static_cast<float>(noise()));
    looped.push_back(static_cast<float>(period[static_cast<std::size_t>(i) % period.size()]));
    tone.push_back(static_cast<float>(sine));
    noisyTone.push_back(static_cast<float>(sine + 0.05 * noise()));
  }
  const std::vector<std::pair<const std::vector<float>*, bool>> cases = {
      {&white, false}, {&looped, false}, {&tone, true}, {&noisyTone, true}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::vector<float>& x = *cases[i].first;
    const Spectrum s = MidSpectrum(x, x, 0, x.size());
    EXPECT_EQ(s.pitched(), cases[i].second) << "case " << i << ", clarity " << s.clarity();
  }
}

}  // namespace
}  // namespace brackleton::compare

namespace brackleton::compare {
namespace {

TEST(Comparison, ReadsTheImportsWarningsWithTheirPlaces) {
  struct Case {
    const char* line;
    ImportWarning expected;
  };
  const std::vector<Case> cases = {
      {"E5x (set fine tune) is not supported: ignored (order 2, row 7, channel 3; 12 places)",
       {"E5x (set fine tune) is not supported: ignored", true, 2, 7, 2, 12}},
      {"tempo 97: a tick lasts 1136.60 frames (order 0, row 0)",
       {"tempo 97: a tick lasts 1136.60 frames", true, 0, 0, -1, 1}},
      {"instrument 3, sample 1: raised (4 times)",
       {"instrument 3, sample 1: raised", false, 0, 0, -1, 0}},
      {"the tempo is above 255: taken as 255", {"the tempo is above 255: taken as 255", false}},
      // Brackets that name no place belong to the text.
      {"loop (order x, row 3)", {"loop (order x, row 3)", false}},
      {"loop (order 1, row 3; many places)", {"loop (order 1, row 3; many places)", false}},
      {"loop (order 1, row 3) and more", {"loop (order 1, row 3) and more", false}},
  };
  for (const Case& c : cases) {
    const ImportWarning w = ParseWarning(c.line);
    EXPECT_EQ(w.text, c.expected.text) << c.line;
    EXPECT_EQ(w.placed, c.expected.placed) << c.line;
    EXPECT_EQ(w.order, c.expected.order) << c.line;
    EXPECT_EQ(w.row, c.expected.row) << c.line;
    EXPECT_EQ(w.channel, c.expected.channel) << c.line;
    EXPECT_EQ(w.places, c.expected.places) << c.line;
  }
}

// A warning explains a difference at its place and the rows after it on that channel; when it
// names several places, also at a cell of the same commands elsewhere; an instrument's warning
// where the channel plays that instrument. Nothing else.
TEST(Comparison, AnImportWarningExplainsWhatItNames) {
  const std::vector<std::pair<int, xm::Cell>> cells = {
      {0, {49, 1, 0, 0x0E, 0x50}}, {10, {49, 1, 0, 0x0E, 0x52}}, {20, {49, 1, 0, 0x0A, 0x01}}};
  xm::Module m = OneChannel(xm::Sample{.data = {1, 2, 3}}, cells);
  m.channels = 2;
  xm::Pattern wide{.rowCount = 32, .cells = std::vector<xm::Cell>(64)};
  for (int row = 0; row < 32; ++row)
    wide.cells[static_cast<std::size_t>(row * 2)] =
        m.patterns[0].cells[static_cast<std::size_t>(row)];
  wide.cells[static_cast<std::size_t>(25 * 2 + 1)] = {49, 2, 0, 0, 0};
  m.patterns[0] = wide;
  m.instruments.push_back(m.instruments[0]);
  struct Case {
    std::vector<std::string> warnings;
    int row;
    int channel;
    bool named;
  };
  const std::string fineTune = "E5x (set fine tune) is not supported: ignored";
  const std::vector<Case> cases = {
      {{fineTune + " (order 0, row 0, channel 1)"}, 0, 0, true},
      {{fineTune + " (order 0, row 0, channel 1)"}, 2, 0, true},    // its command acts on
      {{fineTune + " (order 0, row 0, channel 1)"}, 10, 0, false},  // one place only
      {{fineTune + " (order 0, row 0, channel 1; 2 places)"}, 11, 0, true},
      {{fineTune + " (order 0, row 0, channel 1; 2 places)"}, 22, 0, false},  // another command
      {{fineTune + " (order 0, row 0, channel 1)"}, 0, 1, false},             // another channel
      {{"instrument 2, sample 1: its rate is raised"}, 26, 1, true},
      {{"instrument 2, sample 1: its rate is raised"}, 26, 0, false},
      {{"the tempo is above 255: taken as 255"}, 0, 0, false},
      // The song's timing (channel -1) is no channel's nor instrument's.
      {{fineTune + " (order 0, row 0, channel 1)"}, 0, -1, false},
      {{"instrument 1, sample 0: its rate is raised (order 0, row 0, channel 1; 3 places)"},
       0,
       -1,
       false},
      {{"instrument 1, sample 0: its rate is raised (order 0, row 0, channel 1; 3 places)"},
       12,
       0,
       true},
      {{"tempo 97: a tick lasts 1136.60 frames (order 0, row 0)"}, 2, -1, true},
      {{"tempo 97: a tick lasts 1136.60 frames (order 0, row 0)"}, 12, -1, false},
      {{}, 0, 0, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::vector<Difference> differences = {{"pitch", 0, c.row, c.channel, -1, 1, 2, ""}};
    Explain(m, kRulesXm, c.warnings, differences);
    EXPECT_EQ(differences[0].rule.rfind("mxm import warned: ", 0) == 0, c.named) << "case " << i;
  }
}

// Rules that describe the MXM rules name nothing in a module played by XM's rules; those of
// the mixer and the replayer's precision still do. Nor does any rule name a difference that is
// not ours.
TEST(Comparison, MxmRulesExplainOnlyModulesOfMxmRules) {
  // Arpeggio on row 0 (an MXM-rules difference); a note slid below XM players' periods on
  // row 4 (the replayer's own, under any rules).
  const std::vector<std::pair<int, xm::Cell>> cells = {
      {0, {49, 1, 0, 0x00, 0x47}}, {4, {49, 1, 0, 0x02, 0xFF}}, {5, {0, 0, 0, 0x02, 0}}};
  const xm::Module m = OneChannel(xm::Sample{.data = {1, 2, 3}}, cells);
  struct Case {
    int rules;
    int row;
    Departure departure;
    bool named;
  };
  const std::vector<Case> cases = {
      {kRulesMxm, 0, Departure::kOurs, true},
      {kRulesXm, 0, Departure::kOurs, false},
      {kRulesMxm, 6, Departure::kOurs, true},
      {kRulesXm, 6, Departure::kOurs, true},
      {kRulesMxm, 0, Departure::kOpenMptAlone, false},
      {kRulesMxm, 0, Departure::kPeersApart, false},
      {kRulesMxm, 0, Departure::kOpenMptOnlyHeard, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Difference d{"pitch", 0, cases[i].row, 0, -1, 1, 2, ""};
    d.departure = cases[i].departure;
    std::vector<Difference> differences = {d};
    Explain(m, cases[i].rules, {}, differences);
    EXPECT_EQ(!differences[0].rule.empty(), cases[i].named) << "case " << i;
  }
}

// A rule explains only the measure it is about, and only its own commands: vibrato is fast
// from speed 8 (4xy or the volume column's Ax), where the replayer's rate falls short; at 7
// both play alike, so a difference there is a fault to see, not the rule. The arpeggio's order
// moves the pitch, never the loudness.
TEST(Comparison, ARuleExplainsOnlyItsMeasureAndItsCommands) {
  const std::vector<std::pair<int, xm::Cell>> cells = {{0, {49, 1, 0, 0x04, 0x71}},
                                                       {6, {49, 1, 0, 0x04, 0x81}},
                                                       {12, {49, 1, 0xA7, 0, 0}},
                                                       {18, {49, 1, 0xA8, 0, 0}},
                                                       {24, {49, 1, 0, 0x00, 0x47}}};
  const xm::Module m = OneChannel(xm::Sample{.data = {1, 2, 3}}, cells);
  const char* const kVibrato = "vibrato moves its position";
  const char* const kArpeggio = "arpeggio 0xy steps";
  const struct {
    const char* what;
    const char* measure;
    int row;
    const char* rule;  // the rule's start, or null: no rule
  } cases[] = {
      {"4xy at speed 7", "pitch", 0, nullptr},
      {"4xy at speed 8", "pitch", 6, kVibrato},
      {"Ax at speed 7", "pitch", 12, nullptr},
      {"Ax at speed 8", "pitch", 18, kVibrato},
      {"arpeggio, pitch", "pitch", 24, kArpeggio},
      {"arpeggio, loudness", "loudness", 24, nullptr},
      {"fast vibrato, loudness", "loudness", 6, nullptr},
  };
  for (const auto& c : cases) {
    std::vector<Difference> differences = {{c.measure, 0, c.row, 0, -1, 1, 2, ""}};
    Explain(m, kRulesMxm, {}, differences);
    if (c.rule == nullptr) {
      EXPECT_EQ(differences[0].rule, "") << c.what;
    } else {
      EXPECT_EQ(differences[0].rule.rfind(c.rule, 0), 0u) << c.what << ": " << differences[0].rule;
    }
  }
}

// A difference from libopenmpt that libxmp shares with ours is not ours, and is reported as
// such: a looped voice started past its loop's end, which libopenmpt stops and libxmp and the
// MXM rules play on (the import's cells played by the MXM rules, as a module of them would).
TEST(Comparison, WhereLibOpenMptAloneDepartsItIsNotOurs) {
  xm::Sample sine{.data = Sine(32, 256, 100, 1e9), .loopLength = 256, .type = xm::kForwardLoopType};
  const xm::Module m = OneChannel(sine, {{0, {49, 1, 0, 0x09, 0x02}}});
  OurModule ours = Imported(m);
  const std::uint16_t flags = ReadU16(ours.image.data() + header::kFlags);
  const std::uint16_t mxmRules = WithRules(flags, kRulesMxm);
  ours.image[header::kFlags] = static_cast<std::uint8_t>(mxmRules);
  ours.image[header::kFlags + 1] = static_cast<std::uint8_t>(mxmRules >> 8);
  ASSERT_EQ(RulesOf(ours.image), kRulesMxm);
  const Report r = Compare("offset past the loop", m, ours);
  ASSERT_GT(r.differences.size(), 0u) << Describe(r, true);
  EXPECT_EQ(r.peersDepart(), static_cast<int>(r.differences.size())) << Describe(r, true);
  EXPECT_EQ(r.unexplained(), 0) << Describe(r, true);
  for (const Difference& d : r.differences) {
    EXPECT_EQ(d.departure, Departure::kOpenMptAlone);
    EXPECT_NE(Describe(r, true).find("libopenmpt alone departs"), std::string::npos);
  }
}

// Our player departing from both peers is ours: the module's own notes against peers that play
// another pitch.
TEST(Comparison, WhereBothPeersDepartFromOursItIsOurs) {
  xm::Sample sine{.data = Sine(32, 256, 100, 1e9), .loopLength = 256, .type = xm::kForwardLoopType};
  std::vector<std::pair<int, xm::Cell>> cells, shifted;
  for (int row = 0; row < 32; row += 4) {
    cells.push_back({row, {49, 1, 0, 0, 0}});
    shifted.push_back({row, {row < 16 ? std::uint8_t{49} : std::uint8_t{53}, 1, 0, 0, 0}});
  }
  const Report r = Compare("shifted", OneChannel(sine, cells), Imported(OneChannel(sine, shifted)));
  ASSERT_GT(r.unexplained(), 0) << Describe(r, true);
  for (const Difference& d : r.differences) {
    EXPECT_GE(d.row, 16) << Describe(r, true);
    EXPECT_EQ(d.departure, Departure::kOurs);
  }
}

// Where libxmp plays another row order (pattern loop and break in one row, loop counts across
// orders), so that from there on only libopenmpt is heard.
const std::vector<std::string> kPeersPartOnTheRowOrder = {
    "family_loop_and_break",
    "families_combined",
};

bool Listed(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

void ExpectFamilyAgrees(const xm::GeneratedModule& g) {
  const Report r = Compare(g.name, g.module);
  EXPECT_EQ(r.unexplained(), 0) << Describe(r, true);
  EXPECT_GE(r.rows, 4) << g.name;
  if (!Listed(kPeersPartOnTheRowOrder, g.name)) {
    EXPECT_EQ(r.rowsWithXmp, r.rows) << g.name;
  }
}

// Each behaviour family's module: compared over its rows, nothing unexplained.
TEST(Comparison, EveryBehaviourFamilyAgreesExceptByNamedRules) {
  const std::vector<xm::GeneratedModule> families = xm::FamilyModules();
  EXPECT_EQ(families.size(), 19u);
  for (const std::string& name : kPeersPartOnTheRowOrder) {
    EXPECT_TRUE(std::any_of(families.begin(), families.end(), [&](const xm::GeneratedModule& g) {
      return g.name == name;
    })) << name;
  }
  for (const xm::GeneratedModule& g : families) ExpectFamilyAgrees(g);
}

// mxm import writes XM's cells under XM rules: the families together need no warning.
TEST(Comparison, TheCombinedFamiliesImportWithoutAWarning) {
  const std::vector<xm::GeneratedModule> families = xm::FamilyModules();
  const OurModule ours = Imported(families.back().module);
  ASSERT_EQ(RulesOf(ours.image), kRulesXm);
  std::string lines;
  for (const std::string& w : ours.warnings) lines += w + "\n";
  EXPECT_TRUE(ours.warnings.empty()) << lines;
}

// The generated module with this name, of the comparison set or the families.
xm::Module GeneratedNamed(const std::string& name) {
  std::vector<xm::GeneratedModule> all = xm::ComparisonModules();
  const std::vector<xm::GeneratedModule> families = xm::FamilyModules();
  all.insert(all.end(), families.begin(), families.end());
  const auto g = std::find_if(all.begin(), all.end(),
                              [&](const xm::GeneratedModule& m) { return m.name == name; });
  EXPECT_NE(g, all.end()) << name;
  return g == all.end() ? xm::Module{} : g->module;
}

// A module file measures as its module does: the peers play the file's own bytes and each
// channel alone is heard through the players' channel mutes, where the module's path rewrites
// the other channels' cells. Songs steered from every channel (loops, breaks, delays, speed).
TEST(Comparison, AModuleFileComparesAsItsModuleDoes) {
  for (const char* name : {"flow", "family_loop_and_break", "effects_linear"}) {
    const xm::Module m = GeneratedNamed(name);
    const Report cells = Compare(name, m);
    const Report file = CompareFile(name, xm::WriteXm(m));
    EXPECT_GT(cells.rows, 8) << name;
    EXPECT_EQ(file.rules, cells.rules) << name;
    EXPECT_EQ(file.rows, cells.rows) << name;
    EXPECT_EQ(file.ticks, cells.ticks) << name;
    EXPECT_EQ(file.rowsWithXmp, cells.rowsWithXmp) << name;
    EXPECT_NEAR(file.offsetDb, cells.offsetDb, 0.1) << name;
    EXPECT_NEAR(file.pitchesCompared, cells.pitchesCompared, 2) << name;
    EXPECT_EQ(file.unexplained(), cells.unexplained()) << Describe(file, true);
    const auto places = [](const Report& r) {
      std::vector<std::tuple<std::string, int, int, int>> p;
      for (const Difference& d : r.differences)
        p.emplace_back(d.measure, d.order, d.row, d.channel);
      std::sort(p.begin(), p.end());
      return p;
    };
    EXPECT_EQ(places(file), places(cells)) << Describe(file, true) << Describe(cells, true);
  }
}

// In our player a channel muted plays on silent: the channel alone sounds as in the module
// with the other channels' cells taken out, to the bit.
TEST(Comparison, OurMutesSoloAChannelAsRewritingTheCellsDoes) {
  for (const char* name : {"flow", "family_loop_and_break"}) {
    const xm::Module m = GeneratedNamed(name);
    const OurModule ours = Imported(m);
    constexpr std::size_t kFrames = 4 * kRate;
    int sounding = 0;
    for (int c = 0; c < m.channels; ++c) {
      const Rendering muted = RenderWithOurs(ours.image, kFrames, false, AllChannelsBut(c));
      const Rendering rewritten = RenderWithOurs(Solo(ours.image, c), kFrames, false);
      EXPECT_EQ(muted.left, rewritten.left) << name << " channel " << c;
      EXPECT_EQ(muted.right, rewritten.right) << name << " channel " << c;
      sounding += LoudnessDb(muted.left, muted.right, 0, kFrames) > -60 ? 1 : 0;
    }
    EXPECT_GE(sounding, 1) << name;
  }
}

// A file the import refuses is not compared: the import's own reason comes out.
TEST(Comparison, AFileTheImportRefusesSaysWhy) {
  const std::vector<std::uint8_t> mxm = Imported(GeneratedNamed("flow")).image;
  std::vector<std::uint8_t> impulse(256, 0);
  std::copy_n("IMPM", 4, impulse.begin());
  const std::vector<std::uint8_t> noise(300, 0x55);
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {mxm, "already an MXM module"},
      {impulse, "an Impulse Tracker module: mxm import reads XM, MOD and S3M"},
      {noise, "not a module mxm import knows"},
  };
  for (const auto& [bytes, reason] : cases) {
    try {
      CompareFile("refused", bytes);
      ADD_FAILURE() << reason << ": compared";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace brackleton::compare
