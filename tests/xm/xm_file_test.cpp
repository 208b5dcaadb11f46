// The XM reader and writer: what one writes the other reads back, and hostile or truncated
// files are refused with a reason instead of being read past their end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/xm_modules/generated_modules.h"
#include "xm/xm_reader.h"
#include "xm/xm_writer.h"

namespace brackleton::xm {
namespace {

// One channel, one 2-row pattern, one instrument with an 8-bit and a 16-bit sample.
Module Small() {
  Module m;
  m.channels = 2;
  m.orders = {0, 0};
  Pattern p{.rowCount = 2};
  p.cells = {{49, 1, 0x40, 0x0E, 0x12}, {}, {}, {97, 0, 0, 0, 0}};
  m.patterns = {p};
  Instrument n;
  n.samples.push_back(Sample{
      .data = {0, 5, -7, 120, -128}, .loopStart = 1, .loopLength = 3, .type = kForwardLoopType});
  n.samples.push_back(Sample{.data = {0, 32767, -32768, 1000},
                             .type = kSixteenBitType | kPingPongLoopType,
                             .relativeNote = -12});
  n.volume = {{{0, 64}, {5, 20}}, 1, 0, 1, kEnvelopeOn | kEnvelopeSustain};
  n.sampleMap[60] = 1;
  m.instruments = {n};
  return m;
}

TEST(XmFile, WhatIsWrittenReadsBackTheSame) {
  std::vector<Module> modules = {Small()};
  for (const GeneratedModule& g : ComparisonModules()) modules.push_back(g.module);
  for (const Module& m : modules) {
    const std::vector<std::uint8_t> bytes = WriteXm(m);
    const Module back = ReadXm(bytes.data(), bytes.size());
    EXPECT_EQ(WriteXm(back), bytes) << m.name;
    ASSERT_EQ(back.instruments.size(), m.instruments.size());
    for (std::size_t n = 0; n < m.instruments.size(); ++n) {
      for (std::size_t s = 0; s < m.instruments[n].samples.size(); ++s)
        EXPECT_EQ(back.instruments[n].samples[s].data, m.instruments[n].samples[s].data)
            << m.name << " " << n << " " << s;
    }
  }
  const std::vector<std::uint8_t> bytes = WriteXm(Small());
  const Module back = ReadXm(bytes.data(), bytes.size());
  EXPECT_EQ(back.patterns[0].at(0, 0, 2).note, 49);
  EXPECT_EQ(back.patterns[0].at(0, 0, 2).parameter, 0x12);
  EXPECT_EQ(back.patterns[0].at(1, 1, 2).note, kKeyOff);
  EXPECT_EQ(back.instruments[0].samples[1].relativeNote, -12);
  EXPECT_EQ(back.instruments[0].samples[0].loopLength, 3u);
  EXPECT_EQ(back.instruments[0].volume.points[1].x, 5);
}

TEST(XmFile, PacksCellsAsTrackersDo) {
  // Header 60 + 276 bytes; pattern header 9 bytes; then cell by cell.
  const std::vector<std::uint8_t> bytes = WriteXm(Small());
  const std::size_t cells = 60 + 276 + 9;
  EXPECT_EQ(bytes[60 + 276 + 5], 2);  // rows
  // A cell with all five fields is written whole; an empty one is a lone 0x80.
  const std::vector<std::uint8_t> expected = {49, 1, 0x40, 0x0E, 0x12, 0x80, 0x80, 0x81, 97};
  EXPECT_EQ(std::vector<std::uint8_t>(
                bytes.begin() + static_cast<std::ptrdiff_t>(cells),
                bytes.begin() + static_cast<std::ptrdiff_t>(cells + expected.size())),
            expected);
}

// Each case changes a valid file and names the reason the reader must give.
TEST(XmFile, RefusesHostileFilesWithAReason) {
  const std::vector<std::uint8_t> good = WriteXm(Small());
  const std::size_t pattern = 60 + 276;
  const std::size_t instrument = pattern + 9 + 9;  // the pattern's 9 packed bytes follow its header
  const std::size_t sampleHeaders = instrument + 263;
  const auto with = [&good](std::size_t at, std::vector<std::uint8_t> bytes) {
    std::vector<std::uint8_t> b = good;
    for (std::size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
    return b;
  };
  const struct {
    std::vector<std::uint8_t> file;
    std::string says;
  } cases[] = {
      {{}, "not an XM module"},
      {with(0, {'X'}), "not an XM module"},
      {with(58, {0x03, 0x01}), "version 1.03 is not supported"},
      {with(60, {10, 0, 0, 0}), "header size 10"},
      {with(60, {0xFF, 0xFF, 0xFF, 0x7F}), "runs past the end"},
      {with(64, {0, 0}), "song length 0"},
      {with(64, {0x01, 0x01}), "song length 257"},
      {with(68, {0, 0}), "0 channels"},
      {with(68, {65, 0}), "65 channels"},
      {with(70, {0x01, 0x01}), "257 patterns"},
      {with(72, {0x01, 0x01}), "257 instruments"},
      {with(pattern, {8, 0, 0, 0}), "header length 8"},
      {with(pattern + 4, {1}), "packing type 1"},
      {with(pattern + 5, {0, 0}), "row count 0"},
      {with(pattern + 5, {0x01, 0x01}), "row count 257"},
      {with(pattern + 7, {5, 0}), "end in the middle of a row"},
      {with(pattern + 7, {0xFF, 0x7F}), "runs past the end"},
      {with(instrument, {28, 0, 0, 0}), "header size 28"},
      {with(instrument + 225, {13}), "13 envelope points"},
      {with(instrument + 27, {0xFF, 0x0F}), "sample headers: runs past the end"},
      {with(sampleHeaders + 17, {0xAD}), "ADPCM"},
      {with(sampleHeaders + 40, {3, 0, 0, 0}), "odd number of bytes"},
      {with(sampleHeaders, {0xFF, 0xFF, 0, 0}), "data: runs past the end"},
      {std::vector<std::uint8_t>(good.begin(), good.end() - 1), "runs past the end"},
  };
  for (const auto& c : cases) {
    try {
      ReadXm(c.file.data(), c.file.size());
      ADD_FAILURE() << "accepted; expected: " << c.says;
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << e.what() << "; expected: " << c.says;
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
  }
}

TEST(XmFile, EveryTruncationIsRefusedOrReadWithinTheBytes) {
  // Under AddressSanitizer this also shows that no cut makes the reader look past the end.
  const std::vector<std::uint8_t> good = WriteXm(Small());
  for (std::size_t size = 0; size < good.size(); ++size) {
    const std::vector<std::uint8_t> cut(good.begin(),
                                        good.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_THROW(ReadXm(cut.data(), cut.size()), FormatError) << size;
  }
}

TEST(XmFile, LowerCaseSignatureAndEmptyPatternsAreRead) {
  Module m = Small();
  m.patterns.push_back(Pattern{.rowCount = 100});  // no cells: written with packed size 0
  std::vector<std::uint8_t> bytes = WriteXm(m);
  bytes[9] = 'm';  // "Extended module: "
  const Module back = ReadXm(bytes.data(), bytes.size());
  ASSERT_EQ(back.patterns.size(), 2u);
  EXPECT_EQ(back.patterns[1].rowCount, 100);
  EXPECT_TRUE(back.patterns[1].at(99, 1, 2).empty());
}

}  // namespace
}  // namespace brackleton::xm
