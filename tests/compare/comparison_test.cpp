// Our player against libopenmpt: the generated XM modules and the game's song agree within
// the tolerances, except where a named rule of our player says otherwise; and the comparison
// does catch a difference no rule explains.
#include "tools/compare/comparison.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "modplayer/loader.h"
#include "tools/xm_generator/generated_modules.h"
#include "xm/song_from_module.h"
#include "xm/xm_export.h"

namespace brackleton::compare {
namespace {

TEST(Comparison, GeneratedModulesAgreeExceptByNamedRules) {
  for (const xm::GeneratedModule& g : xm::ComparisonModules()) {
    const Report r = Compare(g.name, g.module);
    EXPECT_EQ(r.unexplained(), 0) << Describe(r, true);
    EXPECT_GT(r.rows, 16) << g.name;
    EXPECT_GT(r.pitchesCompared, 8) << g.name;
    EXPECT_LT(r.largestStartFrames, 100) << g.name;
  }
}

// The game's song, once it is in the tree: exported to XM as mxm export does (losing nothing,
// or the export says so), then compared.
TEST(Comparison, TheGamesSongAgreesExceptByNamedRules) {
  const std::filesystem::path music = std::filesystem::path(SOURCE_DIR) / "assets" / "music";
  int songs = 0;
  if (std::filesystem::is_directory(music)) {
    for (const auto& file : std::filesystem::directory_iterator(music)) {
      if (file.path().extension() != ".mxm") continue;
      std::ifstream in(file.path(), std::ios::binary);
      std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
      auto player = std::make_unique<ModulePlayer>();
      ASSERT_TRUE(LoadModule(*player, image.data(), image.size()).accepted) << file.path();
      xm::Warnings warnings;
      const xm::Module module = xm::ExportXm(xm::SongFromModule(*player, warnings), warnings);
      EXPECT_TRUE(warnings.empty()) << file.path() << ": " << warnings.lines().front();
      const Report r = Compare(file.path().filename().string(), module);
      EXPECT_EQ(r.unexplained(), 0) << Describe(r, true);
      ++songs;
    }
  }
  if (songs == 0) GTEST_SKIP() << "no song under assets/music yet";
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
