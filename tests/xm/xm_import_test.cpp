// mxm import's conversion: XM cells, instruments, envelopes and samples as MXM song records,
// with the warnings and refusals for what MXM cannot hold.
#include "xm/xm_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/module_player.h"
#include "xm/off_centre_steps.h"
#include "xm/xm_export.h"
#include "xm/xm_mapping.h"

namespace brackleton::xm {
namespace {

// A song as FastTracker 2 saves it, panned by the square-root law the replayer plays XM's rules by.
Module OneCell(Cell cell) {
  Module m;
  m.tracker = "FastTracker v2.00";
  m.channels = 1;
  Pattern p{.rowCount = 1};
  p.cells = {cell};
  m.patterns = {p};
  return m;
}

bool Warned(const Warnings& w, const std::string& text) {
  for (const std::string& line : w.lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Under XM's rules a cell stays the cell it was, in every command family: only XM's Exy is
// written as MXM's extended command 0x24 + x with y as its parameter. What names nothing in XM
// goes, with a word where the song meant something by it.
TEST(XmImport, CellsStayTheSameCellInEveryCommandFamily) {
  const int absent = modfile::kAbsent;
  const struct {
    Cell cell;
    int note, instrument, volume, effect, parameter;
    const char* warning;  // nullptr: none
  } cases[] = {
      // Notes, key-off and instruments.
      {{1, 3, 0, 0, 0}, 1, 3, absent, absent, 0, nullptr},
      {{96, 0, 0, 0, 0}, 96, absent, absent, absent, 0, nullptr},
      {{97, 0, 0, 0, 0}, 97, absent, absent, absent, 0, nullptr},
      {{97, 5, 0, 0, 0}, 97, 5, absent, absent, 0, nullptr},     // === with an instrument
      {{0, 7, 0, 0, 0}, absent, 7, absent, absent, 0, nullptr},  // a lone instrument number
      {{120, 2, 0, 0, 0}, absent, 2, absent, absent, 0, "note values above 97"},
      // The volume column, byte for byte.
      {{0, 0, 0x10, 0, 0}, absent, absent, 0x10, absent, 0, nullptr},
      {{0, 0, 0x50, 0, 0}, absent, absent, 0x50, absent, 0, nullptr},
      {{0, 0, 0x63, 0, 0}, absent, absent, 0x63, absent, 0, nullptr},
      {{0, 0, 0x73, 0, 0}, absent, absent, 0x73, absent, 0, nullptr},
      {{0, 0, 0x83, 0, 0}, absent, absent, 0x83, absent, 0, nullptr},
      {{0, 0, 0x93, 0, 0}, absent, absent, 0x93, absent, 0, nullptr},
      {{0, 0, 0xAF, 0, 0}, absent, absent, 0xAF, absent, 0, nullptr},  // vibrato speed as XM's
      {{0, 0, 0xB3, 0, 0}, absent, absent, 0xB3, absent, 0, nullptr},
      {{0, 0, 0xC4, 0, 0}, absent, absent, 0xC4, absent, 0, nullptr},  // pans stay x times 16
      {{0, 0, 0xC4, 0x0A, 0x01}, absent, absent, 0xC4, 0x0A, 0x01, nullptr},
      {{0, 0, 0xD3, 0, 0}, absent, absent, 0xD3, absent, 0, nullptr},
      {{0, 0, 0xE3, 0, 0}, absent, absent, 0xE3, absent, 0, nullptr},
      {{0, 0, 0xF3, 0, 0}, absent, absent, 0xF3, absent, 0, nullptr},
      // Bytes that are no command in XM players.
      {{0, 0, 0x0F, 0, 0}, absent, absent, absent, absent, 0, nullptr},
      {{0, 0, 0x55, 0, 0}, absent, absent, absent, absent, 0, nullptr},
      // The effect column: every letter XM has, the parameter as it stands.
      {{0, 0, 0, 0x00, 0x37}, absent, absent, absent, 0x00, 0x37, nullptr},  // arpeggio order
      {{0, 0, 0, 0x01, 0x12}, absent, absent, absent, 0x01, 0x12, nullptr},
      {{0, 0, 0, 0x02, 0x12}, absent, absent, absent, 0x02, 0x12, nullptr},
      {{0, 0, 0, 0x03, 0x20}, absent, absent, absent, 0x03, 0x20, nullptr},
      {{0, 0, 0, 0x04, 0x96}, absent, absent, absent, 0x04, 0x96, nullptr},  // speed not doubled
      {{0, 0, 0, 0x05, 0x03}, absent, absent, absent, 0x05, 0x03, nullptr},
      {{0, 0, 0, 0x06, 0x30}, absent, absent, absent, 0x06, 0x30, nullptr},
      {{0, 0, 0, 0x07, 0x44}, absent, absent, absent, 0x07, 0x44, nullptr},
      {{0, 0, 0, 0x08, 0x40}, absent, absent, absent, 0x08, 0x40, nullptr},
      {{0, 0, 0, 0x09, 0x10}, absent, absent, absent, 0x09, 0x10, nullptr},
      {{0, 0, 0, 0x0A, 0x0F}, absent, absent, absent, 0x0A, 0x0F, nullptr},
      {{0, 0, 0, 0x0B, 0x02}, absent, absent, absent, 0x0B, 0x02, nullptr},
      {{0, 0, 0, 0x0C, 0x20}, absent, absent, absent, 0x0C, 0x20, nullptr},
      {{0, 0, 0, 0x0D, 0x16}, absent, absent, absent, 0x0D, 0x16, nullptr},
      {{0, 0, 0, 0x0F, 0x7D}, absent, absent, absent, 0x0F, 0x7D, nullptr},
      {{0, 0, 0, 0x10, 0x20}, absent, absent, absent, 0x10, 0x20, nullptr},
      {{0, 0, 0, 0x11, 0x02}, absent, absent, absent, 0x11, 0x02, nullptr},
      {{0, 0, 0, 0x14, 0x03}, absent, absent, absent, 0x14, 0x03, nullptr},  // Kxx on its tick
      {{0, 0, 0, 0x15, 0x08}, absent, absent, absent, 0x15, 0x08, nullptr},
      {{0, 0, 0, 0x19, 0x30}, absent, absent, absent, 0x19, 0x30, nullptr},  // XM's Pxy
      {{0, 0, 0, 0x1B, 0x83}, absent, absent, absent, 0x1B, 0x83, nullptr},
      {{0, 0, 0, 0x1D, 0x21}, absent, absent, absent, 0x1D, 0x21, nullptr},
      {{0, 0, 0, 0x21, 0x13}, absent, absent, absent, 0x21, 0x13, nullptr},
      {{0, 0, 0, 0x21, 0x53}, absent, absent, absent, 0x21, 0x53, nullptr},
      // Exy as 0x24 + x, every sub-command.
      {{0, 0, 0, 0x0E, 0x01}, absent, absent, absent, 0x24, 0x01, nullptr},
      {{0, 0, 0, 0x0E, 0x1A}, absent, absent, absent, 0x25, 0x0A, nullptr},
      {{0, 0, 0, 0x0E, 0x2A}, absent, absent, absent, 0x26, 0x0A, nullptr},
      {{0, 0, 0, 0x0E, 0x31}, absent, absent, absent, 0x27, 0x01, nullptr},
      {{0, 0, 0, 0x0E, 0x46}, absent, absent, absent, 0x28, 0x06, nullptr},
      {{0, 0, 0, 0x0E, 0x52}, absent, absent, absent, 0x29, 0x02, "E5x"},
      {{0, 0, 0, 0x0E, 0x63}, absent, absent, absent, 0x2A, 0x03, nullptr},
      {{0, 0, 0, 0x0E, 0x72}, absent, absent, absent, 0x2B, 0x02, nullptr},
      {{0, 0, 0, 0x0E, 0x84}, absent, absent, absent, 0x2C, 0x04, nullptr},
      {{0, 0, 0, 0x0E, 0x90}, absent, absent, absent, 0x2D, 0x00, nullptr},
      {{0, 0, 0, 0x0E, 0xA2}, absent, absent, absent, 0x2E, 0x02, nullptr},
      {{0, 0, 0, 0x0E, 0xB2}, absent, absent, absent, 0x2F, 0x02, nullptr},
      {{0, 0, 0, 0x0E, 0xC0}, absent, absent, absent, 0x30, 0x00, nullptr},  // EC0 stays
      {{0, 0, 0, 0x0E, 0xD3}, absent, absent, absent, 0x31, 0x03, nullptr},
      {{0, 0, 0, 0x0E, 0xE2}, absent, absent, absent, 0x32, 0x02, nullptr},
      {{0, 0, 0, 0x0E, 0xF5}, absent, absent, absent, 0x33, 0x05, nullptr},
      {{0, 0, 0, 0x0E, 0x00}, absent, absent, absent, 0x24, 0x00, nullptr},
      // Letters XM lacks.
      {{0, 0, 0, 0x22, 0x11}, absent, absent, absent, absent, 0, "command Y is not supported"},
      {{0, 0, 0, 0x12, 0x11}, absent, absent, absent, absent, 0, "command I is not supported"},
      {{0, 0, 0, 40, 0x11}, absent, absent, absent, absent, 0, "is not supported"},
  };
  for (const auto& c : cases) {
    Warnings w;
    const modfile::Song song = ImportXm(OneCell(c.cell), w);
    ASSERT_EQ(song.patterns.size(), 1u);
    const std::string what = std::to_string(c.cell.note) + "/" + std::to_string(c.cell.volume) +
                             "/" + std::to_string(c.cell.effect) + "/" +
                             std::to_string(c.cell.parameter);
    const auto& row = song.patterns[0].rows.at(0);
    if (c.note == absent && c.instrument == absent && c.volume == absent && c.effect == absent) {
      EXPECT_TRUE(row.empty()) << what;
    } else {
      ASSERT_EQ(row.size(), 1u) << what;
      const modfile::Entry& e = row[0];
      EXPECT_EQ(e.note, c.note) << what;
      EXPECT_EQ(e.instrument, c.instrument) << what;
      EXPECT_EQ(e.volume, c.volume) << what;
      EXPECT_EQ(e.effect, c.effect) << what;
      if (c.effect != absent) {
        EXPECT_EQ(e.parameter, c.parameter) << what;
      }
    }
    if (c.warning == nullptr) {
      EXPECT_TRUE(w.empty()) << what << ": " << w.lines().front();
    } else {
      EXPECT_TRUE(Warned(w, c.warning)) << what;
    }
  }
}

TEST(XmImport, HeaderSettingsAndPeriodSystems) {
  Module m = OneCell({});
  m.speed = 3;
  m.bpm = 150;
  m.orders = {0, 0, 2};
  m.restart = 1;
  for (const bool linear : {true, false}) {
    m.flags = linear ? kLinearFrequencies : 0;
    Warnings w;
    const modfile::Song song = ImportXm(m, w);
    EXPECT_EQ(song.speed, 3);
    EXPECT_EQ(song.tempo, 150);
    EXPECT_EQ(song.restartPosition, 1u);
    EXPECT_EQ(song.flags, WithRules((linear ? kLinearPeriods : 0) | kDeltaCoded |
                                        (SquareRootPans(m) ? kSquareRootMixing : 0),
                                    kRulesXm));
    EXPECT_EQ(RulesOf(song.flags), kRulesXm);
    EXPECT_EQ(song.lowestPeriod, linear ? -18432 : 100);
    EXPECT_EQ(song.highestPeriod, linear ? 24576 : 131072);
    // Pattern 2 is missing: trackers play it as 64 empty rows.
    ASSERT_EQ(song.patterns.size(), 3u);
    EXPECT_EQ(song.patterns[2].rowCount, 64u);
    EXPECT_TRUE(Warned(w, "names patterns the file lacks"));
    for (std::uint8_t pan : song.pans) EXPECT_EQ(pan, 128);
  }
}

TEST(XmImport, WhatWouldMakeTheSongWrongIsRefused) {
  Module wide = OneCell({});
  wide.channels = 40;
  wide.patterns[0].cells.assign(40, Cell{});
  wide.patterns[0].cells[35] = {49, 1, 0, 0, 0};
  Module many = OneCell({49, 130, 0, 0, 0});
  many.instruments.resize(140);
  Module still = OneCell({});
  still.speed = 0;
  Module silent = OneCell({});
  silent.bpm = 0;
  const struct {
    Module module;
    const char* says;
  } cases[] = {{wide, "channel 36 is in use"},
               {many, "instrument 130 is in use"},
               {still, "speed"},
               {silent, "tempo is 0"}};
  for (const auto& c : cases) {
    Warnings w;
    try {
      ImportXm(c.module, w);
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(XmImport, UnusedChannelsAndInstrumentsBeyondMxmAreDroppedWithOneWarningEach) {
  Module m = OneCell({});
  m.channels = 40;
  m.patterns[0].cells.assign(40, Cell{});
  m.patterns[0].cells[3] = {49, 1, 0, 0, 0};
  m.instruments.resize(200);
  Warnings w;
  const modfile::Song song = ImportXm(m, w);
  EXPECT_EQ(song.channelCount, 32u);
  EXPECT_EQ(song.instruments.size(), 128u);
  EXPECT_EQ(w.lines().size(), 2u);
  EXPECT_TRUE(Warned(w, "channels 33 to 40 are empty"));
  EXPECT_TRUE(Warned(w, "instruments 129 to 200 are not used"));
}

Module WithInstrument(Instrument n) {
  Module m = OneCell({});
  m.instruments = {std::move(n)};
  return m;
}

modfile::Instrument ImportOne(Instrument n, Warnings& w) {
  return ImportXm(WithInstrument(std::move(n)), w).instruments.at(0);
}

TEST(XmImport, EnvelopesCountTicksToTheNextPoint) {
  Instrument n;
  n.volume = {{{0, 64}, {4, 32}, {20, 48}, {30, 0}}, 1, 0, 0, kEnvelopeOn | kEnvelopeSustain};
  n.panning = {{{0, 0}, {10, 64}}, 0, 0, 0, 0};  // off
  Warnings w;
  const modfile::Instrument i = ImportOne(n, w);
  const std::vector<std::pair<int, int>> expected = {{4, 64}, {16, 32}, {10, 48}, {0, 0}};
  ASSERT_EQ(i.volumeEnvelope.points.size(), expected.size());
  for (std::size_t p = 0; p < expected.size(); ++p) {
    EXPECT_EQ(i.volumeEnvelope.points[p].ticks, expected[p].first) << p;
    EXPECT_EQ(i.volumeEnvelope.points[p].value, expected[p].second) << p;
  }
  EXPECT_EQ(i.volumeEnvelope.sustainPoint, 1);
  EXPECT_EQ(i.volumeEnvelope.loopEnd, modfile::kNoPoint);
  EXPECT_TRUE(i.panningEnvelope.points.empty());
  EXPECT_TRUE(w.empty());
}

// XM loops repeat where MXM's would not (a loop ending on the last point or on a point one
// tick long, a loop of one point): the points past the loop end, never reached in XM, make
// way for one of the loop end's value two ticks on.
TEST(XmImport, EnvelopeLoopsAreReshapedToLoopAsInXm) {
  using Points = std::vector<EnvelopePoint>;
  using Ticks = std::vector<std::pair<int, int>>;
  const struct {
    Points points;
    std::uint8_t loopStart, loopEnd;
    Ticks expected;
    std::uint8_t expectedLoopEnd;
  } cases[] = {
      // Loop 1..3 where point 3 is the last: a point after it.
      {{{0, 10}, {5, 60}, {9, 20}, {15, 40}},
       1,
       3,
       {{5, 10}, {4, 60}, {6, 20}, {2, 40}, {0, 40}},
       3},
      // Loop end one tick before the next point: that point goes.
      {{{0, 10}, {5, 60}, {6, 20}, {15, 40}}, 0, 1, {{5, 10}, {2, 60}, {0, 60}}, 1},
      // A loop of one point holds it.
      {{{0, 10}, {5, 60}, {9, 20}}, 1, 1, {{5, 10}, {2, 60}, {0, 60}}, 1},
      // An ordinary loop stays as it is.
      {{{0, 10}, {5, 60}, {9, 20}, {15, 40}}, 0, 2, {{5, 10}, {4, 60}, {6, 20}, {0, 40}}, 2},
  };
  for (const auto& c : cases) {
    Instrument n;
    n.volume = {c.points, 0, c.loopStart, c.loopEnd, kEnvelopeOn | kEnvelopeLoop};
    Warnings w;
    const modfile::Envelope e = ImportOne(n, w).volumeEnvelope;
    ASSERT_EQ(e.points.size(), c.expected.size()) << int{c.loopEnd};
    for (std::size_t p = 0; p < c.expected.size(); ++p) {
      EXPECT_EQ(e.points[p].ticks, c.expected[p].first) << p;
      EXPECT_EQ(e.points[p].value, c.expected[p].second) << p;
    }
    EXPECT_EQ(e.loopStart, c.loopStart);
    EXPECT_EQ(e.loopEnd, c.expectedLoopEnd);
  }
}

TEST(XmImport, EnvelopesMxmCannotHoldAreWarnedAbout) {
  Instrument twelve;
  for (std::uint16_t p = 0; p < 12; ++p)
    twelve.volume.points.push_back(
        {static_cast<std::uint16_t>(4 * p), static_cast<std::uint16_t>(p * 5)});
  twelve.volume.loopStart = 2;
  twelve.volume.loopEnd = 11;
  twelve.volume.type = kEnvelopeOn | kEnvelopeLoop;
  Instrument one;
  one.volume = {{{0, 40}}, 0, 0, 0, kEnvelopeOn};
  Instrument outside;
  outside.panning = {{{0, 10}, {5, 20}}, 7, 1, 9, kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop};
  Instrument backwards;
  // The fourth point counts from tick 5, the latest reached, not from the third point's 3.
  backwards.volume = {{{0, 10}, {5, 20}, {3, 30}, {7, 40}}, 0, 0, 0, kEnvelopeOn};

  Warnings w1;
  const modfile::Envelope t = ImportOne(twelve, w1).volumeEnvelope;
  EXPECT_TRUE(Warned(w1, "twelfth point")) << "loop that cannot repeat";
  EXPECT_EQ(t.loopEnd, modfile::kNoPoint);
  Warnings w2;
  const modfile::Envelope o = ImportOne(one, w2).volumeEnvelope;
  ASSERT_EQ(o.points.size(), 2u) << "one point stays an envelope, so key-off fades";
  EXPECT_EQ(o.points[0].value, 40);
  EXPECT_TRUE(w2.empty());
  Warnings w3;
  const modfile::Envelope p = ImportOne(outside, w3).panningEnvelope;
  EXPECT_EQ(p.sustainPoint, modfile::kNoPoint);
  EXPECT_EQ(p.loopEnd, modfile::kNoPoint);
  EXPECT_TRUE(Warned(w3, "sustain point is not one of its points"));
  EXPECT_TRUE(Warned(w3, "loop is not between its points"));
  Warnings w4;
  const modfile::Envelope b = ImportOne(backwards, w4).volumeEnvelope;
  ASSERT_EQ(b.points.size(), 4u);
  EXPECT_EQ(b.points[0].ticks, 5);
  EXPECT_EQ(b.points[1].ticks, 0);
  EXPECT_EQ(b.points[2].ticks, 2);
  EXPECT_TRUE(Warned(w4, "not in time order"));
}

TEST(XmImport, SamplesKeepWhatCanBePlayed) {
  Instrument n;
  n.samples = {
      Sample{.data = {1, 2, 3, 4, 5, 6},
             .loopStart = 1,
             .loopLength = 3,
             .volume = 70,
             .finetune = -3,
             .type = kForwardLoopType,
             .pan = 7,
             .relativeNote = 2},
      Sample{.data = {100, -100, 200},
             .loopStart = 1,
             .loopLength = 9,
             .type = kPingPongLoopType | kSixteenBitType},
      Sample{.data = {9, 9}, .loopStart = 5, .loopLength = 1, .type = kForwardLoopType},
      Sample{.data = {9, 9},
             .loopLength = 0,
             .finetune = -128,
             .type = kForwardLoopType,
             .relativeNote = -128},
  };
  n.vibratoType = 1;
  n.vibratoDepth = 7;
  n.fadeout = 0x123;
  n.sampleMap[10] = 3;
  Warnings w;
  const modfile::Instrument i = ImportOne(n, w);
  ASSERT_EQ(i.samples.size(), 4u);
  EXPECT_EQ(i.samples[0].data, (std::vector<int>{1, 2, 3, 4}))
      << "values past the loop end are never played";
  EXPECT_EQ(i.samples[0].loopStart, 1u);
  EXPECT_EQ(i.samples[0].flags, kForwardLoop);
  EXPECT_EQ(i.samples[0].volume, 64);
  EXPECT_EQ(i.samples[0].pan, 7);
  EXPECT_EQ(i.samples[0].relativePitch, 2 * 256 - 16) << "XM players' fine tune steps are 8";
  EXPECT_EQ(i.samples[1].flags, kPingPongLoop | kSample16Bit);
  EXPECT_EQ(i.samples[1].data.size(), 3u) << "a loop past the end ends there";
  EXPECT_EQ(i.samples[2].flags, 0) << "a loop starting past the end is dropped";
  EXPECT_EQ(i.samples[3].flags, 0) << "a loop of length 0 is none";
  EXPECT_EQ(i.samples[3].relativePitch, -32768);
  EXPECT_EQ(i.autoVibratoWaveform, 2) << "XM's square";
  EXPECT_EQ(i.autoVibratoDepth, 7);
  EXPECT_EQ(i.fadeout, 0x123);
  EXPECT_EQ(i.noteToSample[10], 3);
  EXPECT_TRUE(Warned(w, "volume above 64"));
  EXPECT_TRUE(Warned(w, "loop ends past the sample's end"));
  EXPECT_TRUE(Warned(w, "loop starts past the sample's end"));
  EXPECT_TRUE(Warned(w, "below the lowest MXM holds"));
}

// Pans stay XM's: the sample's, the panning envelope's and the commands'. Songs saved by
// FastTracker 2 and the trackers that follow it are mixed by its square-root law, which XM
// players keep for them, other trackers' songs straight: the import marks which, and an export
// of a square-root song names a tracker that keeps it for mxm import.
TEST(XmImport, PansStayXmsAndTheTrackersPanLawIsKept) {
  const struct {
    const char* tracker;
    bool squareRoot;
  } trackers[] = {{"FastTracker v2.00", true},   {"MilkyTracker 1.02.00", true},
                  {"MilkyTracker", false},       {"OpenMPT 1.27.04.00", true},
                  {"OpenMPT 1.20.01.00", false}, {"rst's SoundTracker", false},
                  {kExportTracker, false},       {kExportTrackerSquareRoot, true}};
  for (const auto& t : trackers) {
    Module m = OneCell({});
    m.tracker = t.tracker;
    // Row 0 near the centre, then a pan command, a volume column pan, a pan slide and a note of
    // a sample panned right.
    m.patterns[0].rowCount = 5;
    m.patterns[0].cells = {{49, 1, 0xC8, 0x08, 0x88},
                           {0, 0, 0, 0x08, 0x20},
                           {0, 0, 0xC2, 0, 0},
                           {0, 0, 0, 0x19, 0x04},
                           {49, 2, 0, 0, 0}};
    Instrument centred, right;
    centred.samples = {Sample{.data = {1, 2, 3}, .pan = 136}};
    right.samples = {Sample{.data = {1, 2, 3}, .pan = 240}};
    right.panning = {{{0, 0}, {4, 64}, {8, 40}}, 0, 0, 0, kEnvelopeOn};
    m.instruments = {centred, right};
    Warnings w;
    const modfile::Song song = ImportXm(m, w);
    EXPECT_EQ(SquareRootPans(m), t.squareRoot) << t.tracker;
    // The replayer mixes the song by the same law, and an export of it says so for its import.
    EXPECT_EQ((song.flags & kSquareRootMixing) != 0, t.squareRoot) << t.tracker;
    Warnings exportWarnings;
    const Module exported = ExportXm(song, exportWarnings);
    EXPECT_EQ(exported.tracker, t.squareRoot ? kExportTrackerSquareRoot : kExportTracker);
    Warnings again;
    EXPECT_EQ(ImportXm(exported, again).flags, song.flags) << t.tracker;
    EXPECT_EQ(song.instruments[1].samples[0].pan, 240) << t.tracker;
    const std::vector<modfile::EnvelopePoint>& points = song.instruments[1].panningEnvelope.points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].value, 64) << t.tracker;
    EXPECT_EQ(points[2].value, 40) << t.tracker;
    EXPECT_EQ(song.patterns[0].rows[0][0].volume, 0xC8) << t.tracker;
    EXPECT_EQ(song.patterns[0].rows[0][0].parameter, 0x88) << t.tracker;
    EXPECT_EQ(song.patterns[0].rows[1][0].parameter, 0x20) << t.tracker;
    EXPECT_EQ(song.patterns[0].rows[2][0].volume, 0xC2) << t.tracker;
    EXPECT_EQ(song.patterns[0].rows[3][0].parameter, 0x04) << t.tracker;
    // The import says nothing of pans: the replayer pans as XM players do. Only the export of a
    // square-root song warns, as XM players pan the file it writes straight.
    EXPECT_TRUE(w.empty()) << t.tracker << ": " << w.lines().front();
    if (t.squareRoot) {
      ASSERT_EQ(exportWarnings.lines().size(), 1u) << t.tracker;
      EXPECT_NE(exportWarnings.lines()[0].find("XM players pan a file mxm export wrote by a "
                                               "straight law"),
                std::string::npos)
          << exportWarnings.lines()[0];
      EXPECT_NE(exportWarnings.lines()[0].find("(order 0, row 1, channel 1; 4 places)"),
                std::string::npos)
          << exportWarnings.lines()[0];
    } else {
      EXPECT_TRUE(exportWarnings.empty()) << t.tracker << ": " << exportWarnings.lines().front();
    }
  }
}

TEST(XmImport, ARepeatedCaseIsOneWarningWithItsFirstPlaceAndCount) {
  Module m = OneCell({0, 0, 0, 0x22, 1});
  m.patterns[0].rowCount = 3;
  m.patterns[0].cells = {{0, 0, 0, 0x22, 1}, {0, 0, 0, 0x22, 2}, {0, 0, 0, 0x22, 3}};
  Warnings w;
  ImportXm(m, w);
  ASSERT_EQ(w.lines().size(), 1u);
  EXPECT_EQ(w.lines()[0],
            "command Y is not supported: dropped (order 0, row 0, channel 1; 3 places)");
}

// A low square wave whose halves outlast XM players' glide into a new note or volume: the
// replayer glides there too under XM's rules, so the import says nothing, though the cells
// that would step without a glide are still found (the comparison tool names them).
TEST(XmImport, StepsOnAWaveHeldOffZeroNeedNoWarning) {
  for (const auto& [half, warned] : {std::pair{48, true}, std::pair{4, false}}) {
    std::vector<int> square(static_cast<std::size_t>(2 * half), -100);
    std::fill(square.begin() + half, square.end(), 100);
    Instrument bass;
    bass.samples = {{.data = square,
                     .loopLength = static_cast<std::uint32_t>(2 * half),
                     .type = kForwardLoopType}};
    Module m = OneCell({});
    m.instruments = {bass};
    m.patterns[0].rowCount = 5;
    m.patterns[0].cells = {{}, {44, 1, 0, 0, 0}, {0, 0, 0, 0x0A, 0x0F}, {}, {0, 1, 0, 0, 0}};
    m.tracker = "FastTracker v2.00";
    Warnings w;
    ImportXm(m, w);
    EXPECT_TRUE(w.empty()) << half << ": " << w.lines().front();
    EXPECT_EQ(OffCentreSteps(m).size(), warned ? 3u : 0u) << half;
  }
}

}  // namespace
}  // namespace brackleton::xm

namespace brackleton::xm {
namespace {

// A drum a little over an octave low (relative note -14): XM players start nothing for a note
// more than a semitone below C-0, its relative note counted (the instrument number and volume
// beside it still act), and play one exactly a semitone below as C-0. Where the instrument
// maps C-0's pitch to another sample the note stays, with a word.
TEST(XmImport, NotesBelowTheRangeAreDroppedOrRaisedToC0) {
  const int absent = modfile::kAbsent;
  Instrument drum, split;
  drum.samples = {Sample{.data = {1, 2, 3}, .relativeNote = -14}};
  split.samples = {Sample{.data = {1, 2, 3}, .relativeNote = -14},
                   Sample{.data = {4, 5, 6}, .relativeNote = -14}};
  std::fill(split.sampleMap.begin() + 14, split.sampleMap.end(), 1);  // D-1 up: sample 1
  Module m = OneCell({});
  m.instruments = {drum, split};
  const struct {
    Cell cell;
    int note, instrument, volume;  // the entry; all absent: none
  } rows[] = {
      {{13, 1, 0, 0, 0}, absent, 1, absent},        // C-1: two semitones below C-0
      {{13, 0, 0x30, 0, 0}, absent, absent, 0x30},  // the channel's instrument's sample
      {{14, 1, 0, 0, 0}, 15, 1, absent},            // C#-1: a semitone below, plays as C-0
      {{15, 1, 0, 0, 0}, 15, 1, absent},            // D-1: C-0 itself
      {{14, 2, 0, 0, 0}, 14, 2, absent},            // C-0's pitch is another sample
      {{13, 0, 0, 0, 0}, absent, absent, absent},
      {{1, 1, 0, 0, 0}, absent, 1, absent},  // C-0: fourteen semitones below
  };
  m.patterns[0].rowCount = std::size(rows);
  m.patterns[0].cells.clear();
  for (const auto& r : rows) m.patterns[0].cells.push_back(r.cell);
  m.tracker = "FastTracker v2.00";
  Warnings w;
  const modfile::Song song = ImportXm(m, w);
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    const modfile::Row& row = song.patterns[0].rows[r];
    if (rows[r].note == absent && rows[r].instrument == absent && rows[r].volume == absent) {
      EXPECT_TRUE(row.empty()) << "row " << r;
      continue;
    }
    ASSERT_EQ(row.size(), 1u) << "row " << r;
    EXPECT_EQ(std::tie(row[0].note, row[0].instrument, row[0].volume),
              std::tie(rows[r].note, rows[r].instrument, rows[r].volume))
        << "row " << r;
  }
  ASSERT_EQ(w.lines().size(), 1u);
  EXPECT_NE(w.lines()[0].find("a note a semitone below C-0"), std::string::npos) << w.lines()[0];
  EXPECT_NE(w.lines()[0].find("(order 0, row 4, channel 1)"), std::string::npos) << w.lines()[0];
}

}  // namespace
}  // namespace brackleton::xm

namespace brackleton::xm {
namespace {

// MXM keeps relative note and fine tune as one pitch, which export writes back as the nearest
// note: notes at the bottom of the range, with fine tunes past half a semitone, import the
// same through export, in either period system.
TEST(XmImport, NotesAtTheBottomOfTheRangeComeBackThroughExport) {
  for (const std::uint16_t flags : {kLinearFrequencies, std::uint16_t{0}}) {
    for (const int relativeNote : {-2, -1, 0, 1}) {
      for (const int finetune : {-128, -65, 0, 64, 127}) {
        Module m = OneCell({});
        m.flags = flags;
        m.tracker = "FastTracker v2.00";
        Instrument n;
        n.samples = {Sample{.data = {1, 2, 3, 4},
                            .finetune = static_cast<std::int8_t>(finetune),
                            .relativeNote = static_cast<std::int8_t>(relativeNote)}};
        m.instruments = {n};
        m.patterns[0].rowCount = 4;
        m.patterns[0].cells = {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}, {3, 1, 0, 0, 0}, {4, 1, 0, 0, 0}};
        Warnings w;
        const std::vector<std::uint8_t> image = modfile::Write(ImportXm(m, w));
        const Module back = ExportXm(ImportXm(m, w), w);
        EXPECT_EQ(modfile::Write(ImportXm(back, w)), image)
            << flags << " " << relativeNote << " " << finetune;
      }
    }
  }
}

}  // namespace
}  // namespace brackleton::xm
