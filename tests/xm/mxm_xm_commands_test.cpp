// mxm import and mxm export as a person runs them: files in, files out, warnings and errors
// on standard error, exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "tests/support/command_folder.h"
#include "tests/support/xm_modules/generated_modules.h"
#include "xm/xm_import.h"
#include "xm/xm_writer.h"

namespace brackleton {
namespace {

using test::Outcome;

// Runs the mxm program at MXM_PATH; the tests keep their files in dir_, the folder whose contents
// listing() reports.
class MxmXm : public test::CommandFolder {
 protected:
  MxmXm() : CommandFolder(MXM_PATH) {}
  static std::vector<std::uint8_t> Read(const std::string& path) { return ReadBytes(path); }
};

// A generated module as FastTracker 2 saves it (whose square-root pan law the replayer plays
// XM's rules by), which mxm import takes without a word.
xm::Module AsSavedByFastTracker(xm::Module module) {
  module.tracker = "FastTracker v2.00";
  return module;
}

xm::Module Quiet() {
  for (const xm::GeneratedModule& g : xm::ComparisonModules()) {
    if (g.name == "envelopes") return AsSavedByFastTracker(g.module);
  }
  return {};
}

TEST_F(MxmXm, ImportThenExportThenImportGivesTheSameModule) {
  const xm::Module module = AsSavedByFastTracker(xm::ComparisonModules().front().module);
  const std::string song = write("song.xm", xm::WriteXm(module));
  Outcome r = run("import '" + song + "' -o '" + dir_ + "/song.mxm'");
  ASSERT_EQ(r.status, 0) << r.err;
  // Every generated command plays as in XM players.
  EXPECT_EQ(r.err, "");
  xm::Warnings warnings;
  EXPECT_EQ(Read(dir_ + "/song.mxm"), modfile::Write(xm::ImportXm(module, warnings)));
  r = run("export '" + dir_ + "/song.mxm' -o '" + dir_ + "/back.xm'");
  ASSERT_EQ(r.status, 0) << r.err;
  // XM players pan the file export writes straight, the replayer XM's rules by the square root.
  EXPECT_EQ(r.err.rfind("mxm: warning: pans off the centre: XM players pan a file mxm export", 0),
            0u)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  r = run("import '" + dir_ + "/back.xm' -o '" + dir_ + "/back.mxm'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read(dir_ + "/back.mxm"), Read(dir_ + "/song.mxm"));
}

// The game's song in a tracker: XM players play its odd vibrato speeds, its pans beside
// effects and its arpeggios at speed 5 otherwise, which export says once each; imported back
// and exported again it gives the same file.
TEST_F(MxmXm, TheGamesSongGoesToXmWithAWordForWhatXmPlayersPlayOtherwise) {
  Outcome r = run("export '" + std::string(SONG_PATH) + "' -o '" + dir_ + "/song.xm'");
  ASSERT_EQ(r.status, 0) << r.err;
  // Each warning ends in a newline, so three newlines mean these three texts and no fourth
  // warning.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
  for (const char* text :
       {"odd vibrato speeds", "volume column pans (Cx) beside an effect", "arpeggio at speed 5"})
    EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
  r = run("import '" + dir_ + "/song.xm' -o '" + dir_ + "/song.mxm'");
  ASSERT_EQ(r.status, 0) << r.err;
  r = run("export '" + dir_ + "/song.mxm' -o '" + dir_ + "/again.xm'");
  ASSERT_EQ(r.status, 0) << r.err;
  // The comparison starts from the first exported XM file, not from the game's song: what XM
  // players play otherwise is settled in that first export, and a second pass must change nothing
  // more.
  EXPECT_EQ(Read(dir_ + "/again.xm"), Read(dir_ + "/song.xm"));
}

TEST_F(MxmXm, WarningsGoToStandardErrorOneLineEach) {
  xm::Module module = Quiet();
  module.patterns[0].cells[0] = {49, 1, 0, 0x22, 0x11};  // Y: not in MXM
  module.patterns[0].cells[4] = {0, 0, 0, 0x22, 0x12};
  module.patterns[0].cells[5] = {0, 0, 0, 0x0E, 0x52};  // E5x: the replayer keeps the fine tune
  const Outcome r =
      run("import '" + write("song.xm", xm::WriteXm(module)) + "' -o '" + dir_ + "/song.mxm'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "mxm: warning: command Y is not supported: dropped (order 0, row 0, channel 1; 2 "
            "places)\n"
            "mxm: warning: E5x (set fine tune) is not supported: ignored (order 0, row 1, channel "
            "2)\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"song.mxm", "song.xm"}));
}

TEST_F(MxmXm, BadFilesGiveAOneLineErrorAndWriteNothing) {
  std::vector<std::uint8_t> truncated = xm::WriteXm(xm::ComparisonModules().front().module);
  truncated.resize(truncated.size() / 2);
  xm::Module wide = xm::ComparisonModules().front().module;
  wide.channels = 33;
  for (xm::Pattern& p : wide.patterns) {
    std::vector<xm::Cell> cells;
    for (int r = 0; r < p.rowCount; ++r) {
      for (int c = 0; c < 33; ++c)
        cells.push_back(c < 4 ? p.cells[static_cast<std::size_t>(r * 4 + c)]
                              : (c == 32 ? xm::Cell{49, 1, 0, 0, 0} : xm::Cell{}));
    }
    p.cells = cells;
  }
  const struct {
    std::string arguments;
    std::string says;
  } cases[] = {
      {"import '" + write("half.xm", truncated) + "' -o '" + dir_ + "/out.mxm'", "truncated"},
      {"import '" + write("wide.xm", xm::WriteXm(wide)) + "' -o '" + dir_ + "/out.mxm'",
       "channel 33 is in use"},
      {"import '" + write("text.xm", {'h', 'i', '\n'}) + "' -o '" + dir_ + "/out.mxm'",
       "mxm import reads XM, MOD and S3M"},
      {"import '" + dir_ + "/missing.xm' -o '" + dir_ + "/out.mxm'", "No such file"},
      {"export '" + write("text.mxm", {'h', 'i', '\n'}) + "' -o '" + dir_ + "/out.xm'", "magic"},
      {"export '" + dir_ + "/missing.mxm' -o '" + dir_ + "/out.xm'", "No such file"},
  };
  const std::vector<std::string> before = listing();
  for (const auto& c : cases) {
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.err.rfind("mxm: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(listing(), before) << c.arguments;
  }
}

TEST_F(MxmXm, AnUnwritableTargetIsAnErrorAndLeavesNoPartialFile) {
  const std::string song = write("song.xm", xm::WriteXm(Quiet()));
  // The second target below is an existing directory. The folder inside it shows at the end
  // whether a failed import removed or replaced the target.
  std::filesystem::create_directories(dir_ + "/folder/inside");
  const std::vector<std::string> before = listing();
  // One target has no parent directory and the other cannot be replaced by a file. Both errors
  // must name the target, and the unchanged listing shows that no temporary file stays behind.
  for (const std::string& target : {dir_ + "/no/such/dir/out.mxm", dir_ + "/folder"}) {
    const Outcome r = run("import '" + song + "' -o '" + target + "'");
    EXPECT_EQ(r.status, 1) << target;
    EXPECT_EQ(r.err.rfind("mxm: " + target + ": ", 0), 0u) << r.err;
    EXPECT_EQ(listing(), before) << target;
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/folder/inside"))
        << "the target is left as it was";
  }
}

}  // namespace
}  // namespace brackleton
