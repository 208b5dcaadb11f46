// Runs brackleton-shot on the scripts in golden/ and compares what it writes with the pictures
// and state files kept there: a moment of play with actors and HUD, and the game lost and over.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/frame_file.h"

namespace brackleton {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = BRACKLETON_GOLDEN_DIR;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::uint32_t> picture(const fs::path& path) {
  return test::readFramePng(path.string());
}

// Pixels with a channel more than 24 apart: filtering may differ a little between renderers,
// a missing or misplaced picture differs by hundreds of pixels.
int differingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int ca = static_cast<int>(a[i] >> shift & 0xFF);
      const int cb = static_cast<int>(b[i] >> shift & 0xFF);
      if (ca - cb > 24 || cb - ca > 24) {
        ++count;
        break;
      }
    }
  }
  return count;
}

class GoldenFrames : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("brackleton-golden-" + std::string(GetParam()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

TEST_P(GoldenFrames, ScriptWritesThePicturesAndStatesKept) {
  const fs::path script = kGolden / (std::string(GetParam()) + ".shot");
  const std::string command = "cd " + dir.string() + " && " + BRACKLETON_SHOT + " " +
                              script.string() + " 2>" + (dir / "stderr.txt").string();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read(dir / "stderr.txt");
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const fs::path name = entry.path().filename();
    if (name == "stderr.txt") continue;
    ASSERT_TRUE(fs::exists(kGolden / name)) << name << " has no kept copy";
    ++compared;
    if (name.extension() == ".txt") {
      EXPECT_EQ(read(entry.path()), read(kGolden / name)) << name;
    } else {
      const std::vector<std::uint32_t> written = picture(entry.path());
      const std::vector<std::uint32_t> kept = picture(kGolden / name);
      ASSERT_FALSE(written.empty()) << name;
      ASSERT_FALSE(kept.empty()) << name;
      EXPECT_LE(differingPixels(written, kept), 64) << name;
    }
  }
  EXPECT_GE(compared, 2);
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenFrames, ::testing::Values("play", "game_over"));

}  // namespace
}  // namespace brackleton
