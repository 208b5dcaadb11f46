// The S3M import as song records: names, channels, orders, and a warning per cause for what
// MXM cannot hold; the export of its songs to XM, with a warning per thing XM cannot hold.
#include "s3m/s3m_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/module_format.h"
#include "s3m/s3m_reader.h"
#include "tests/support/s3m_modules/s3m_modules.h"
#include "xm/xm_export.h"

namespace brackleton::s3m {
namespace {

using testing::S3mCell;
using testing::S3mNote;
using testing::S3mSpec;

constexpr std::uint8_t kC4 = S3mNote(4, 0);

modfile::Song Import(const S3mSpec& spec, modfile::Warnings& warnings) {
  const std::vector<std::uint8_t> file = testing::WriteS3mFile(spec);
  return ImportS3m(ReadS3m(file.data(), file.size()), warnings);
}

S3mSpec Spec(std::vector<S3mCell> cells) {
  S3mSpec spec;
  spec.samples = {testing::S3mTone("tone")};
  spec.patterns = {std::move(cells)};
  return spec;
}

int Count(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(text) != std::string::npos;
  }));
}

TEST(S3mImport, KeepsTheNamesInTheSong) {
  S3mSpec spec = Spec({{0, 0, kC4, 1}});
  spec.title = "Caf\x82 by A. Composer";  // code page 437's e acute
  spec.samples[0].name = "bass (c) someone";
  spec.samples[0].fileName = "BASS.SMP";
  modfile::Warnings warnings;
  const modfile::Song song = Import(spec, warnings);
  EXPECT_EQ(song.title, "Caf\xC3\xA9 by A. Composer");
  ASSERT_EQ(song.instruments.size(), 1u);
  EXPECT_EQ(song.instruments[0].name, "bass (c) someone");
  ASSERT_EQ(song.instruments[0].samples.size(), 1u);
  EXPECT_EQ(song.instruments[0].samples[0].name, "BASS.SMP");
}

// Channels keep their numbers, so a song's channel 5 is the tracker's channel 5; unused
// channels stay silent and the count ends at the last one in use.
TEST(S3mImport, ChannelsKeepTheirNumbers) {
  S3mSpec spec = Spec({{0, 3, kC4, 1}});
  spec.channelSettings = {0, 255, 255, 9};
  modfile::Warnings warnings;
  const modfile::Song song = Import(spec, warnings);
  EXPECT_EQ(song.channelCount, 4u);
  ASSERT_EQ(song.patterns[0].rows[0].size(), 1u);
  EXPECT_EQ(song.patterns[0].rows[0][0].channel, 3);
  EXPECT_EQ(song.pans[0], 0x33);
  EXPECT_EQ(song.pans[3], 0xCC);
}

// Skip markers leave the list; a jump names the order it meant, the end marker ends the list.
TEST(S3mImport, OrderMarkersLeaveTheListAndJumpsFollow) {
  S3mSpec spec = Spec({{0, 0, kC4, 1, 255, 'B', 3}});
  spec.patterns.push_back({{0, 0, kC4, 1}});
  spec.orders = {0, 254, 1, 1, 255, 0};
  modfile::Warnings warnings;
  const modfile::Song song = Import(spec, warnings);
  EXPECT_EQ(song.orders, (std::vector<std::uint8_t>{0, 1, 1}));
  EXPECT_EQ(song.patterns[0].rows[0][0].effect, effect::kPositionJump);
  EXPECT_EQ(song.patterns[0].rows[0][0].parameter, 2);
}

TEST(S3mImport, AdlibInstrumentsWarnOnceAndPlayNothing) {
  S3mSpec spec = Spec({{0, 0, kC4, 2}, {1, 1, kC4, 2}, {2, 0, kC4, 3}});
  spec.samples.push_back({"organ", "ORGAN.INS", {}, 8363, 64, false, 2});
  spec.samples.push_back({"drum", "DRUM.INS", {}, 8363, 64, false, 3});
  modfile::Warnings warnings;
  const modfile::Song song = Import(spec, warnings);
  EXPECT_TRUE(song.instruments[1].samples.empty());
  EXPECT_TRUE(song.instruments[2].samples.empty());
  EXPECT_EQ(song.instruments[1].name, "organ");
  const std::vector<std::string> lines = warnings.lines();
  EXPECT_EQ(Count(lines, "AdLib"), 1) << ::testing::PrintToString(lines);
}

TEST(S3mImport, DeterministicAndAcceptedByTheLoader) {
  for (const testing::GeneratedFile& f : testing::S3mFamilyModules()) {
    modfile::Warnings a, b;
    const std::vector<std::uint8_t> first =
        modfile::Write(ImportS3m(ReadS3m(f.bytes.data(), f.bytes.size()), a));
    const std::vector<std::uint8_t> second =
        modfile::Write(ImportS3m(ReadS3m(f.bytes.data(), f.bytes.size()), b));
    EXPECT_EQ(first, second) << f.name;
    EXPECT_EQ(RulesOf(ReadU16(first.data() + header::kFlags)), kRulesS3m) << f.name;
  }
}

// What an S3M's commands do that XM's cannot: one warning each, however often; what XM has an
// equal for becomes it.
TEST(S3mExport, WarnsOncePerThingXmCannotHold) {
  S3mSpec spec = Spec({{0, 0, kC4, 1, 255, 'T', 0x05},
                       {1, 0, 255, 0, 255, 'T', 0x12},
                       {2, 0, 255, 0, 255, 'U', 0x48},
                       {3, 0, 255, 0, 255, 'D', 0},
                       {4, 0, 255, 0, 255, 'E', 0},
                       {5, 0, 255, 0, 255, 'A', 0x30},
                       {6, 0, 255, 0, 255, 'D', 0x3F},
                       {7, 0, 255, 0, 255, 'F', 0xE4}});
  modfile::Warnings warnings;
  const modfile::Song song = Import(spec, warnings);
  modfile::Warnings exported;
  const xm::Module m = xm::ExportXm(song, exported);
  const std::vector<std::string> lines = exported.lines();
  for (const char* cause : {"tempo slides", "fine vibrato", "shared by D, E, F", "speeds above 31"})
    EXPECT_EQ(Count(lines, cause), 1) << cause << ": " << ::testing::PrintToString(lines);
  const auto cell = [&](int row) { return m.patterns[0].at(row, 0, m.channels); };
  EXPECT_EQ(cell(0).effect, 0);  // the slide dropped
  EXPECT_EQ(cell(2).effect, 4);  // vibrato a quarter as deep
  EXPECT_EQ(cell(2).parameter, 0x42);
  EXPECT_EQ(cell(5).effect, 0x0F);
  EXPECT_EQ(cell(5).parameter, 0x1F);
  EXPECT_EQ(cell(6).effect, 0x0E);  // EAx, fine volume up
  EXPECT_EQ(cell(6).parameter, 0xA3);
  EXPECT_EQ(cell(7).effect, 0x21);  // X1x, extra-fine portamento up
  EXPECT_EQ(cell(7).parameter, 0x14);
}

}  // namespace
}  // namespace brackleton::s3m
