// Runs the real brackleton-shot on scripts written here and reads what it leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/frame_file.h"

namespace brackleton {
namespace {

namespace fs = std::filesystem;

// Script, stderr and outputs of a test share one directory, named after the test and the process,
// so tests running side by side do not overwrite each other.
class ShotTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          (std::string("brackleton-shot-") + info->name() + "-" + std::to_string(::getpid()));
    // Files left under the same name by an earlier process would upset the tests that check a file
    // was not written.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the script; the exit code, and what went to stderr in errors.
  int run(const std::string& script) {
    const fs::path path = dir / "script.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the tool starts.
    std::ofstream(path) << script;
    const std::string command =
        std::string(BRACKLETON_SHOT) + " " + path.string() + " 2>" + (dir / "stderr.txt").string();
    const int status = std::system(command.c_str());
    errors = read(dir / "stderr.txt");
    // std::system returns a wait status, not an exit code. An abnormal end becomes -1, which no
    // real exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A file that cannot be opened reads as an empty string, so a missing state file shows up as a
  // failed comparison.
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string file(const char* name) const { return (dir / name).string(); }

  // The picture as 0xAARRGGBB pixels; empty when it cannot be read.
  static std::vector<std::uint32_t> picture(const std::string& path) {
    return test::readFramePng(path);
  }

  fs::path dir;
  std::string errors;
};

TEST_F(ShotTool, StateFileFollowsTheScriptedClockAndKeys) {
  const std::string script =
      "# title for a while, then play\n"
      "frame 0\n"
      "run 16 160 16\n"
      "state " +
      file("title.txt") +
      "\n"
      "down space\n"
      "down left\n"
      "frame 176\n"
      "frame 192\n"
      "down space\n"
      "activate 0\n"
      "run 200 220 10\n"
      "state " +
      file("playing.txt") + "\n";
  // The 34 clock units from reading 176 to 210 can be traced in the second file: the player's 3000
  // has fallen to 2966, and each enemy's first coordinate by 8.5, which is 0.25 per unit. Reading
  // 220 adds nothing to either.
  ASSERT_EQ(run(script), 0) << errors;
  // Start-up placed the two enemies of level 0 with the clock at 0.
  EXPECT_EQ(read(file("title.txt")),
            "gameState 1\nstateTimer 1184\nframeTime 160\nframeDelta 0\nhorizontalKey 0\n"
            "verticalKey 0\nspaceRepeatCount 0\nthrowCount 0\nkilledCount 0\nmissedCount 0\n"
            "score 0\nlives 1\ndifficulty 100\nnextLifeScore 50\nplayer 0.000 0.000 10 3000 0 -1\n"
            "enemy 20 751.979 305.000 1 0\nenemy 57 1026.846 160.000 2 1\nsounds\n");
  // 176: Space starts play; 192: Left; 200: the second Space counts 1 and throws a banana
  // backwards; 210: inactive, so 220 stands still. The player blinks hidden at 220.
  EXPECT_EQ(read(file("playing.txt")),
            "gameState 0\nstateTimer 0\nframeTime 220\nframeDelta 0\nhorizontalKey -1\n"
            "verticalKey 0\nspaceRepeatCount 1\nthrowCount 1\nkilledCount 0\nmissedCount 0\n"
            "score 0\nlives 1\ndifficulty 100\nnextLifeScore 50\n"
            "player 40.000 232.000 10 2966 200 -1\nenemy 20 743.479 305.000 1 0\n"
            "enemy 57 1018.346 160.000 2 1\nitem 1 23.812 220.474 -1.000 -0.245 3\nsounds 10\n");
}

// A player still throwing when the last life goes: Space held down (a down line a frame, as the
// tool writes a held key) from the first frame on, into the corner where the enemies pass. The
// game-over screen stays for as long as Space is held; let go and press again, and a game
// starts.
TEST_F(ShotTool, SpaceHeldThroughTheLastLifeLeavesTheGameOverScreenUp) {
  std::string script = "frame 0\ndown space\nframe 48\ndown down\ndown left\n";
  for (int t = 96; t <= 40000; t += 48) script += "down space\nframe " + std::to_string(t) + "\n";
  // Each frame takes one message: the last few wait, so a few frames let them through.
  script += "run 40048 40240 48\nstate " + file("held.txt") + "\n";
  script += "up space\nrun 40288 40480 48\ndown space\nrun 40528 40720 48\n";
  script += "state " + file("pressed.txt") + "\n";
  ASSERT_EQ(run(script), 0) << errors;
  const std::string held = read(file("held.txt"));
  ASSERT_EQ(held.rfind("gameState -1\n", 0), 0u) << held;
  const int timer = std::stoi(held.substr(held.find("stateTimer ") + 11));
  EXPECT_GT(timer, 1000) << "the game-over screen has been up for a while, Space held all along";
  const std::string pressed = read(file("pressed.txt"));
  EXPECT_EQ(pressed.rfind("gameState 0\n", 0), 0u) << pressed;
}

// The readings are 0, 30, 60 and 90. The next would be 120, past 100, so the run ends at 90 and is
// not stretched to 100. The timer's 1114 is 90 + 1024, the same offset as 1184 at reading 160 in
// the test above.
TEST_F(ShotTool, RunStopsAtTheLastReadingNotPastIt) {
  ASSERT_EQ(run("run 0 100 30\nstate " + file("s.txt") + "\n"), 0) << errors;
  EXPECT_NE(read(file("s.txt")).find("frameTime 90\n"), std::string::npos);
  EXPECT_NE(read(file("s.txt")).find("stateTimer 1114\n"), std::string::npos);
}

// Space comes first because the delta stays 0 on the title. From 4294967295 to 10 is one step to 0
// and ten more, so unsigned subtraction gives 11.
TEST_F(ShotTool, ClockWrapsInAScript) {
  ASSERT_EQ(run("down space\nframe 4294967290\nframe 4294967295\nframe 10\nstate " + file("s.txt") +
                "\n"),
            0)
      << errors;
  EXPECT_NE(read(file("s.txt")).find("frameTime 10\nframeDelta 11\n"), std::string::npos)
      << read(file("s.txt"));
}

TEST_F(ShotTool, CloseEndsTheRunAtOnceWithExitCodeZero) {
  ASSERT_EQ(run("frame 0\nclose\nstate " + file("before.txt") + "\nframe 16\nstate " +
                file("after.txt") + "\n"),
            0)
      << errors;
  EXPECT_TRUE(fs::exists(file("before.txt")));  // the close waits for its frame
  EXPECT_FALSE(fs::exists(file("after.txt")));
}

// State 1 is the title and 0 is play, as the first test's files show. The first Escape follows the
// Space that starts play, so it only leads back to the title; the second meets the title and ends
// the run before b.txt.
TEST_F(ShotTool, EscapeOnTheTitleEndsTheRunButNotDuringPlay) {
  ASSERT_EQ(run("down space\ndown escape\nrun 0 32 16\nstate " + file("a.txt") +
                "\ndown escape\nframe 48\nstate " + file("b.txt") + "\n"),
            0)
      << errors;
  EXPECT_NE(read(file("a.txt")).find("gameState 1\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(file("b.txt")));
}

TEST_F(ShotTool, MalformedLineStopsWithItsNumber) {
  EXPECT_NE(
      run("frame 0\n# fine\nstate " + file("a.txt") + "\nfrome 16\nstate " + file("b.txt") + "\n"),
      0);
  EXPECT_NE(errors.find(":4:"), std::string::npos) << errors;
  EXPECT_TRUE(fs::exists(file("a.txt")));
  EXPECT_FALSE(fs::exists(file("b.txt")));
  // This answer is well formed but comes after a frame; the tool takes one only before the first
  // frame.
  EXPECT_NE(run("frame 0\nanswer yes\n"), 0);
  EXPECT_NE(errors.find(":2:"), std::string::npos) << errors;
}

TEST_F(ShotTool, ShotsShowTheTitleAndThePlayfield) {
  ASSERT_EQ(run("frame 0\nshot " + file("title.png") + "\ndown space\nframe 16\nframe 32\nshot " +
                file("playing.png") + "\n"),
            0)
      << errors;
  const std::vector<std::uint32_t> title = picture(file("title.png"));
  const std::vector<std::uint32_t> playing = picture(file("playing.png"));
  ASSERT_FALSE(title.empty());
  ASSERT_FALSE(playing.empty());
  // The title is 400 x 400 in the middle at full brightness, black around it but for how to
  // start, in the band below.
  int lit = 0;
  int litPrompt = 0;
  int litOutside = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 120 && x < 520 && y >= 40 && y < 440;
      const bool prompt = x >= 240 && x < 400 && y >= 440;
      const bool black = (title[static_cast<std::size_t>(y * 640 + x)] & 0xFFFFFF) == 0;
      if (!black) ++(inside ? lit : prompt ? litPrompt : litOutside);
    }
  }
  EXPECT_GT(lit, 400 * 400 / 4);
  EXPECT_GT(litPrompt, 300);
  EXPECT_EQ(litOutside, 0);
  EXPECT_NE(title, playing);
}

// Runs stay the same on every machine: a player's settings file, with a best score the title
// would show, is not read, and a game lost (a new best) does not write it.
TEST_F(ShotTool, ThePlayersSettingsFileIsNeitherReadNorWritten) {
  const fs::path data = dir / "data";
  const fs::path settings = data / "brackleton" / "settings.txt";
  fs::create_directories(settings.parent_path());
  const std::string kept = "music 3\neffects 0\nmuted 1\nbest 999\n";
  std::ofstream(settings) << kept;
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const int status = run("frame 0\nshot " + file("title.png") +
                         "\ndown space\nframe 48\ndown down\ndown left\nrun 96 28512 48\n"
                         "state " +
                         file("lost.txt") + "\n");
  unsetenv("XDG_DATA_HOME");
  ASSERT_EQ(status, 0) << errors;
  EXPECT_NE(read(file("lost.txt")).find("gameState -1\n"), std::string::npos) << "the game is lost";
  // The title as always: nothing in the black band above the picture.
  const std::vector<std::uint32_t> title = picture(file("title.png"));
  ASSERT_FALSE(title.empty());
  for (int i = 0; i < 640 * 40; ++i)
    ASSERT_EQ(title[static_cast<std::size_t>(i)] & 0xFFFFFF, 0u) << i;
  EXPECT_EQ(read(settings), kept);
  EXPECT_EQ(std::distance(fs::directory_iterator(settings.parent_path()), fs::directory_iterator{}),
            1);
}

TEST_F(ShotTool, AnswerYesRunsTheSameFrames) {
  ASSERT_EQ(run("answer yes\nframe 0\nshot " + file("full.png") + "\n"), 0) << errors;
  ASSERT_EQ(run("answer no\nframe 0\nshot " + file("window.png") + "\n"), 0) << errors;
  EXPECT_EQ(picture(file("full.png")), picture(file("window.png")));
  // Two unreadable pictures would both be empty and compare equal, so one must be shown to hold
  // pixels.
  EXPECT_FALSE(picture(file("full.png")).empty());
}

}  // namespace
}  // namespace brackleton
