// MXM -> XM -> MXM comes back as the XM cells the export wrote, under XM's rules, and
// XM -> MXM -> XM -> MXM gives the same image; what XM lacks is one warning per case.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "modfile/module_reader.h"
#include "modfile/module_writer.h"
#include "tests/support/xm_modules/generated_modules.h"
#include "xm/xm_export.h"
#include "xm/xm_import.h"
#include "xm/xm_reader.h"
#include "xm/xm_writer.h"

namespace brackleton::xm {
namespace {

using modfile::Entry;

// The XM file mxm export writes for an image, and its warnings.
std::vector<std::uint8_t> Export(const std::vector<std::uint8_t>& image, Warnings& warnings) {
  // Reading and exporting add to the same list, so a test that expects no warnings covers both
  // steps.
  return WriteXm(ExportXm(modfile::ReadModule(image.data(), image.size(), warnings), warnings));
}

std::vector<std::uint8_t> Import(const std::vector<std::uint8_t>& file, Warnings& warnings) {
  return modfile::Write(ImportXm(ReadXm(file.data(), file.size()), warnings));
}

// A rising sawtooth from -amplitude to just below +amplitude, in whole numbers. Wave(64, 90, 16)
// starts -90, -79, -68, reaches 78 at index 15 and falls back to -90 at index 16.
std::vector<int> Wave(int length, int amplitude, int period) {
  std::vector<int> v;
  for (int i = 0; i < length; ++i)
    v.push_back(((i * 2 * amplitude / period) % (2 * amplitude)) - amplitude);
  return v;
}

// Every effect number and volume command on rows of three channels, instruments with every
// envelope shape XM can hold, both sample widths and loop kinds, a note map, auto-vibrato.
modfile::Song FullSong(bool linear) {
  modfile::Song song;
  song.channelCount = 3;
  song.speed = 4;
  song.tempo = 140;
  song.flags = static_cast<std::uint16_t>((linear ? kLinearPeriods : 0) | kDeltaCoded);
  // Export accepts these bounds without a word, which the first test depends on; -1000 .. 24576
  // further down brings a warning.
  song.lowestPeriod = linear ? -18432 : 100;
  song.highestPeriod = linear ? 24576 : 131072;
  // Relative pitch counts 1/256 semitones: -704 is 2.75 semitones down and 1040 is 4 1/16 up. Both
  // lie on steps XM can hold, unlike the 301 and -5 set in the warning test.
  modfile::Instrument lead{.samples = {modfile::Sample{.data = Wave(64, 90, 16),
                                                       .loopStart = 8,
                                                       .flags = kForwardLoop,
                                                       .volume = 50,
                                                       .pan = 90,
                                                       .relativePitch = -704},
                                       modfile::Sample{.data = Wave(40, 20000, 10),
                                                       .loopStart = 3,
                                                       .flags = kSample16Bit | kPingPongLoop,
                                                       .relativePitch = 1040}}};
  // The rows below play notes 30 to 79, so both samples of this instrument are heard.
  for (int n = 50; n < 96; ++n) lead.noteToSample[static_cast<std::size_t>(n)] = 1;
  lead.volumeEnvelope = {{{3, 64}, {5, 20}, {4, 50}, {6, 10}, {0, 30}}, 1, 1, 3};
  lead.panningEnvelope = {
      {{4, 10}, {2, 60}, {0, 60}}, modfile::kNoPoint, 1, 1};  // one-point loop that holds
  lead.fadeout = 900;
  lead.autoVibratoWaveform = 3;
  lead.autoVibratoDepth = 12;
  lead.autoVibratoRate = 20;
  lead.autoVibratoSweep = 5;
  modfile::Instrument drum{
      .samples = {modfile::Sample{.data = Wave(3000, 30000, 50), .flags = kSample16Bit}}};
  drum.volumeEnvelope = {{{2, 64}, {9, 30}, {0, 0}},
                         modfile::kNoPoint,
                         0,
                         2};  // loop end on the last point: never repeats
  drum.autoVibratoWaveform = 1;
  drum.autoVibratoDepth = 4;
  modfile::Instrument plain{
      .samples = {modfile::Sample{.data = Wave(32, 100, 32), .flags = kForwardLoop, .pan = 200}}};
  song.instruments = {lead, drum, plain};

  modfile::Pattern a{.rowCount = 0x34};
  for (int e = 0; e < 0x34; ++e) {
    // A skipped number adds no row, so the effects after it move up: 0x0C is on row 11 and 0x0E on
    // row 12. The pattern still has 52 rows, and the last two are left empty.
    if (e == 0x0B || e == 0x0D) continue;  // jumps and breaks would cut the pattern short
    // From 0x24 on the parameter stays within four bits, since export warns about extended
    // commands above 15. The other values matter too: effect 0 gets 0x11, whose equal nibbles
    // sound the same in either order, and effect 4 gets 0xA5, an even vibrato speed that export
    // can halve. Check these when changing the multipliers.
    const int parameter = e >= 0x24 ? (e * 7) % 16 : (e * 37 + 0x11) % 256;
    // Volume bytes of every kind, but for those XM players would play otherwise: odd vibrato
    // speeds and pans beside an effect.
    int volume = (e * 23) % 256;
    // For example, effect 7 gives 0xA1, which becomes 0xA0, and effect 9 gives 0xCF, which becomes
    // 0x9F.
    if ((volume >> 4) == 0xA) volume &= ~1;
    if ((volume >> 4) == 0xC) volume = 0x90 | (volume & 0x0F);
    modfile::Row row{Entry{.channel = 0,
                           .note = 30 + e % 50,
                           .instrument = 1 + e % 3,
                           .volume = volume,
                           .effect = e,
                           .parameter = parameter}};
    // Alternates a key-off (note 97, without an instrument) with a note of the drum, so that
    // envelopes are also released in the middle of the pattern.
    if (e % 4 == 0)
      row.push_back(
          Entry{.channel = 1, .note = e % 8 == 0 ? 97 : 55, .instrument = e % 8 == 0 ? 0 : 2});
    if (e % 5 == 0)
      row.push_back(Entry{.channel = 2, .note = 40 + e % 20, .instrument = 3, .volume = 0x10 + e});
    a.rows.push_back(row);
  }
  // Effect 0x2A is the pattern loop: parameter 0 marks row 2 and parameter 1 on row 4 goes back
  // once, so rows 2 to 4 play twice. The break on row 5 then continues at row 2 of the next order,
  // and rows 6 to 11 are not reached.
  modfile::Pattern b{
      .rowCount = 12,
      .rows = {{Entry{.channel = 0, .note = 61, .instrument = 1, .effect = 0x0F, .parameter = 3}},
               {Entry{.channel = 1, .note = 97}},
               {Entry{.channel = 2, .effect = 0x2A, .parameter = 0}},
               {Entry{.channel = 1, .volume = 0xC5}},
               {Entry{.channel = 2, .effect = 0x2A, .parameter = 1}},
               {Entry{.channel = 0, .effect = 0x0D, .parameter = 0x02}}}};
  song.patterns = {a, b};
  song.orders = {1, 0, 1};
  song.restartPosition = 1;
  return song;
}

// A song of MXM's rules goes to XM as the cells XM players play the same; imported, those cells
// are the song's under XM's rules, and they go back to XM byte for byte.
TEST(RoundTrip, MxmRulesThroughXmComeBackAsTheCellsWritten) {
  for (const bool linear : {true, false}) {
    const std::vector<std::uint8_t> original = modfile::Write(FullSong(linear));
    Warnings warnings;
    const std::vector<std::uint8_t> xm = Export(original, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.lines().front();
    Warnings back;
    const std::vector<std::uint8_t> image = Import(xm, back);
    const modfile::Song song = modfile::ReadModule(image.data(), image.size(), back);
    EXPECT_EQ(RulesOf(song.flags), kRulesXm);
    EXPECT_EQ(song.flags & kLinearPeriods, linear ? kLinearPeriods : 0);
    Warnings again;
    EXPECT_EQ(Export(image, again), xm) << (linear ? "linear" : "inverse");
    // XM players pan the file straight, as the MXM rules do, and so does its import: neither
    // way has anything to say of pans.
    EXPECT_EQ(song.flags & kSquareRootMixing, 0) << (linear ? "linear" : "inverse");
    for (const Warnings* w : {&back, &again}) {
      const std::vector<std::string> lines = w->lines();
      EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("pans off the centre", 0) == 0;
      })) << (linear ? "linear" : "inverse");
    }
  }
}

TEST(RoundTrip, XmThroughMxmGivesTheSameImage) {
  std::vector<GeneratedModule> modules = ComparisonModules();
  modules.push_back({"bench", BenchmarkModule(8)});
  for (const GeneratedModule& g : modules) {
    Warnings w1, w2, w3;
    const std::vector<std::uint8_t> first = Import(WriteXm(g.module), w1);
    const std::vector<std::uint8_t> xm = Export(first, w2);
    // The one thing XM players play otherwise: a file of this tracker name panned straight.
    for (const std::string& line : w2.lines())
      EXPECT_EQ(line.rfind("pans off the centre: XM players pan a file mxm export wrote", 0), 0u)
          << g.name << ": " << line;
    EXPECT_EQ(Import(xm, w3), first) << g.name;
    // Every cell comes back as it was, but for a note's sample offset on a sample imported at
    // a raised rate, which counts the values imported.
    const Module back = ReadXm(xm.data(), xm.size());
    ASSERT_EQ(back.patterns.size(), g.module.patterns.size()) << g.name;
    for (std::size_t p = 0; p < back.patterns.size(); ++p) {
      for (int row = 0; row < g.module.patterns[p].rowCount; ++row) {
        for (int c = 0; c < g.module.channels; ++c) {
          const Cell& a = g.module.patterns[p].at(row, c, g.module.channels);
          const Cell& b = back.patterns[p].at(row, c, back.channels);
          const std::string where = g.name + ", pattern " + std::to_string(p) + ", row " +
                                    std::to_string(row) + ", channel " + std::to_string(c);
          EXPECT_EQ(std::tie(a.note, a.instrument, a.volume, a.effect),
                    std::tie(b.note, b.instrument, b.volume, b.effect))
              << where;
          if (a.parameter == b.parameter) continue;
          EXPECT_TRUE(a.effect == 0x09 && a.note != 0 && a.parameter != 0 &&
                      b.parameter % a.parameter == 0)
              << where << ": parameter " << int{a.parameter} << " came back as "
              << int{b.parameter};
        }
      }
    }
  }
}

bool Warned(const Warnings& w, const std::string& text) {
  for (const std::string& line : w.lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(RoundTrip, WhatXmCannotHoldIsOneWarningPerCase) {
  // The unchanged song exports without warnings, so each expected line comes from one of the
  // changes below.
  modfile::Song song = FullSong(true);
  // Two channels are moved, yet only one line about pans is expected.
  song.pans[1] = 30;
  song.pans[2] = 40;
  song.lowestPeriod = -1000;
  song.flags |= kKeepChannelPan;
  song.instruments[0].samples[0].relativePitch = 301;
  song.instruments[0].samples[1].relativePitch = -5;
  // A single point holds the volume at 32 throughout.
  song.instruments[2].volumeEnvelope = {{{1, 32}}};
  // The loop stays on point 0, but the value there is on its way from 10 to 20. The silent
  // one-point loop in FullSong lies between two equal values, 60 and 60.
  song.instruments[2].panningEnvelope = {{{5, 10}, {4, 20}, {0, 50}}, modfile::kNoPoint, 0, 0};
  // The two parameters above 15 give the count of 2 in the extended command warning; the 0x31
  // beside them is vibrato at the odd speed 3.
  song.patterns[1].rows[3] = {Entry{.channel = 0, .effect = 0x2E, .parameter = 0x31},
                              Entry{.channel = 1, .effect = 0x30, .parameter = 0x20},
                              Entry{.channel = 2, .effect = 0x04, .parameter = 0x31}};
  // The set speed on the third channel already counts for this row, so the arpeggio runs at 4 and
  // not at the 3 set on row 0, a multiple of 3 that XM can match. Orders 0 and 2 both play this
  // pattern, so the single pan beside an effect is reported with 2 places.
  song.patterns[1].rows[4] = {Entry{.channel = 0, .volume = 0xC3, .effect = 0x0A, .parameter = 1},
                              Entry{.channel = 1, .effect = 0x00, .parameter = 0x47},
                              Entry{.channel = 2, .effect = 0x0F, .parameter = 4}};
  Warnings w;
  Export(modfile::Write(song), w);
  const char* expected[] = {
      "channel pans other than the centre",
      "period bounds -1000 .. 24576",
      "notes keep the channel pan",
      "instrument 1, sample 0: relative pitch between XM players' steps",
      "instrument 1, sample 1: relative pitch between XM players' steps",
      "instrument 3, volume envelope is a constant other than 64",
      "instrument 3, panning envelope loops on one point that walks on",
      "extended commands (E) with a parameter above 15: cut to its low four bits (2 times)",
      "odd vibrato speeds",
      "volume column pans (Cx) beside an effect: XM players pan to x times 16, not x times 17, "
      "until the channel's next instrument number or set pan (order 0, row 4, channel 1; 2 places)",
      "arpeggio at speed 4: XM players play its notes in another order (order 0, row 4, "
      "channel 2"};
  for (const char* text : expected) EXPECT_TRUE(Warned(w, text)) << text;
  // With each text found above, the equal count rules out a further warning or a case reported on
  // two lines.
  EXPECT_EQ(w.lines().size(), std::size(expected));
}

TEST(RoundTrip, PatternsLongerThanXmHoldsAreRefused) {
  modfile::Song song = FullSong(true);
  // An XM pattern holds at most 256 rows. Export must throw here, not cut the pattern with a
  // warning.
  song.patterns[0].rowCount = 300;
  Warnings w;
  EXPECT_THROW(Export(modfile::Write(song), w), ConversionError);
}

}  // namespace
}  // namespace brackleton::xm
