// A song of the MOD rules exported to XM: its cells stay XM's, arpeggios at speeds that are
// multiples of 3 swap their steps into ProTracker's order, and each thing XM players play
// otherwise is said once, where it first happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mod/mod_import.h"
#include "tests/support/mod_modules/mod_builder.h"
#include "xm/xm_export.h"

namespace brackleton::mod {
namespace {

using testing::ModBuilder;
using testing::ModCell;

int Count(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

// Sample 1 looped over 64 values, sample 2 a one-shot at volume 20; speed 6.
xm::Module Exported(const std::vector<ModCell>& rows, std::vector<std::string>& lines,
                    const std::string& tag = "M.K.") {
  ModBuilder b(tag, 4);
  b.sample(testing::LoopedSaw(32, 2));
  testing::ModSample quiet = testing::Sweep(600);
  quiet.volume = 20;
  b.sample(quiet);
  for (std::size_t r = 0; r < rows.size(); ++r) b.cell(0, static_cast<int>(r), 0, rows[r]);
  const std::vector<std::uint8_t> bytes = b.bytes();
  modfile::Warnings warnings;
  const modfile::Song song = ImportMod(bytes.data(), bytes.size(), warnings);
  modfile::Warnings exported;
  xm::Module m = xm::ExportXm(song, exported);
  lines = exported.lines();
  return m;
}

TEST(ModExport, WarnsOncePerThingXmPlaysOtherwise) {
  const struct {
    std::vector<ModCell> rows;
    const char* says;
  } cases[] = {
      {{{428, 1, 0xF, 0x05}, {0, 0, 0x0, 0x37}}, "arpeggio at a speed that is no multiple of 3"},
      {{{428, 1, 0xF, 0x40}, {0, 0, 0xF, 0x50}}, "a tempo from Fxx"},
      {{{428, 1, 0x1, 0x10}, {0, 0, 0xE, 0x23}}, "pitch slides"},
      {{{428, 1, 0xE, 0x42}, {0, 0, 0xE, 0x73}}, "square vibrato or tremolo"},
      {{{428, 1, 0, 0}, {0, 2, 0, 0}}, "a sample number without a note"},
      {{{428, 1, 0x9, 0x01}, {428, 2, 0x9, 0x08}}, "a sample offset past a looped sample's end"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    Exported(c.rows, lines);
    EXPECT_EQ(Count(lines, c.says), 1) << c.says;
    EXPECT_EQ(Count(lines, "PAL clock"), 1) << c.says;
  }
  // A song that uses none of them hears only of what every MOD loses.
  std::vector<std::string> plain;
  Exported({{428, 1, 0, 0}, {214, 1, 0xC, 0x20}}, plain);
  EXPECT_EQ(plain.size(), 3u) << plain[0];
}

// Another tracker's file takes its tempos at once and slides past ProTracker's bounds, as XM
// players do: neither is warned of; the rest still is.
TEST(ModExport, AnotherTrackersFileHearsOnlyOfWhatXmPlaysOtherwise) {
  const std::vector<ModCell> rows = {
      {428, 1, 0xF, 0x40}, {0, 0, 0x1, 0x10}, {0, 0, 0xE, 0x23}, {428, 1, 0xE, 0x42}};
  std::vector<std::string> lines;
  Exported(rows, lines, "4CHN");
  EXPECT_EQ(Count(lines, "a tempo from Fxx"), 0);
  EXPECT_EQ(Count(lines, "pitch slides"), 0);
  EXPECT_EQ(Count(lines, "square vibrato or tremolo"), 1);
  Exported(rows, lines);
  EXPECT_EQ(Count(lines, "a tempo from Fxx"), 1);
  EXPECT_EQ(Count(lines, "pitch slides"), 1);
}

TEST(ModExport, ArpeggioAtAMultipleOfThreeSwapsItsSteps) {
  std::vector<std::string> lines;
  const xm::Module m = Exported({{428, 1, 0x0, 0x37}, {0, 0, 0xF, 0x03}, {0, 0, 0x0, 0x47}}, lines);
  EXPECT_EQ(m.patterns[0].cells[0].parameter, 0x73);
  EXPECT_EQ(m.patterns[0].cells[2 * 4].parameter, 0x74);
  EXPECT_EQ(Count(lines, "arpeggio"), 0);
}

}  // namespace
}  // namespace brackleton::mod
