/*
 * Checks the settings as text and as a file. The text tests run formatSettings and parseSettings
 * on buffers alone; the file tests point XDG_DATA_HOME at a temporary folder and go through
 * loadSettings and saveSettingsIfChanged, with stderr captured to count the lines reported. A
 * SavedSettings object carries what was last loaded or saved from call to call, which is how an
 * unchanged game causes no write and a failing save is reported once.
 */
#include "game/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/settings_file.h"
#include "platform/tool_hooks.h"

namespace brackleton {
namespace {

namespace fs = std::filesystem;

std::string format(const Settings& settings) {
  char text[kSettingsTextCapacity];
  // The returned length bounds the string, so nothing here relies on a terminator in the buffer.
  return std::string(text, formatSettings(settings, text));
}

TEST(SettingsText, WrittenAndReadBackTheSame) {
  const Settings cases[] = {
      Settings{},
      Settings{{0, 0, true}, 0},
      Settings{{3, 10, false}, 2147483647},
  };
  for (const Settings& settings : cases) {
    const std::string text = format(settings);
    // Starts from values unlike the written-out cases, so a parse that returned true without
    // storing anything would be caught.
    Settings read{{1, 1, false}, 1};
    char why[128] = "";
    ASSERT_TRUE(parseSettings(text.data(), text.size(), &read, why)) << text << why;
    EXPECT_EQ(read, settings) << text;
  }
  // Round trips alone would still pass if both sides changed together; this literal fixes the
  // names, their order and the line ends.
  EXPECT_EQ(format(Settings{{3, 10, true}, 412}), "music 3\neffects 10\nmuted 1\nbest 412\n");
}

TEST(SettingsText, AnythingButTheFourLinesIsDamaged) {
  struct Case {
    const char* text;
    const char* why;
  };
  // Each row breaks one rule. Levels run from 0 to 10, muted is 0 or 1, and best stops at
  // 2147483647, so 2147483648 is refused. With two spaces after music, the value begins with a
  // space and counts as out of range.
  const Case cases[] = {
      {"", "no music line"},
      {"\n", "line 1: not a name and a value"},
      {"music 3\neffects 10\nmuted 1\n", "no best line"},
      {"music 3\neffects 10\nmuted 1\nbest 5\nbest 6\n", "line 5: a name given twice"},
      {"music 3\neffects 10\nmuted 1\nbest 5\nvolume 2\n", "line 5: an unknown name"},
      {"music 11\neffects 10\nmuted 1\nbest 5\n", "line 1: a value out of range"},
      {"music 3\neffects -1\nmuted 1\nbest 5\n", "line 2: a value out of range"},
      {"music 3\neffects 1\nmuted 2\nbest 5\n", "line 3: a value out of range"},
      {"music 3\neffects 1\nmuted 0\nbest 2147483648\n", "line 4: a value out of range"},
      {"music 3\neffects 1\nmuted 0\nbest 5x\n", "line 4: a value out of range"},
      {"music  3\neffects 1\nmuted 0\nbest 5\n", "line 1: a value out of range"},
      {"music 3\n\neffects 1\nmuted 0\nbest 5\n", "line 2: not a name and a value"},
      {"\x89PNG\r\n\x1a\n", "line 1: not a name and a value"},
  };
  for (const Case& c : cases) {
    Settings read{{4, 4, false}, 9};
    char why[128] = "";
    const std::string text = c.text;
    EXPECT_FALSE(parseSettings(text.data(), text.size(), &read, why)) << c.text;
    EXPECT_STREQ(why, c.why) << c.text;
    // A refused text must not leave half its values behind: even where the first three lines were
    // good, the old settings stay whole.
    EXPECT_EQ(read, (Settings{{4, 4, false}, 9})) << "left alone: " << c.text;
  }
  // Lines in another order, Windows line ends, no end at the last line: all fine.
  const std::string text = "best 7\r\nmuted 0\r\neffects 2\r\nmusic 5";
  Settings read;
  char why[128] = "";
  ASSERT_TRUE(parseSettings(text.data(), text.size(), &read, why)) << why;
  EXPECT_EQ(read, (Settings{{5, 2, false}, 7}));
}

// The settings folder moved into a fresh temporary folder for each test.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders;
    // remove_all clears what an earlier run with the same id may have left.
    root = fs::temp_directory_path() / ("brackleton-settings-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    useDataFolder(root);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    forgetSettingsFolder();
    fs::remove_all(root);
  }
  void useDataFolder(const fs::path& folder) {
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    // Called after the variable changes, so that the next lookup goes by the new folder and not by
    // one found before.
    forgetSettingsFolder();
  }
  fs::path file() const { return root / "brackleton" / "settings.txt"; }
  void put(const std::string& text) {
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << text;
  }
  // Gives an empty string when the file cannot be opened.
  std::string contents() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path root;
};

TEST_F(SettingsFile, MissingMeansTheDefaultsSilently) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadSettings(), Settings{});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(settingsFilePath(), file().string());
}

TEST_F(SettingsFile, SavedSettingsAreReadAtTheNextStartAndOnlyChangesAreWritten) {
  Game game;
  SavedSettings saved{loadSettings()};
  // A new Game carries the same settings as loadSettings gives without a file, so there is no
  // difference to save.
  saveSettingsIfChanged(game, saved);
  EXPECT_FALSE(fs::exists(file())) << "nothing changed, nothing written";
  game.sound = SoundLevels{6, 2, true};
  game.bestScore = 130;
  saveSettingsIfChanged(game, saved);
  EXPECT_EQ(contents(), "music 6\neffects 2\nmuted 1\nbest 130\n");
  EXPECT_FALSE(fs::exists(file().string() + ".new")) << "the temporary is renamed, not left";
  forgetSettingsFolder();
  EXPECT_EQ(loadSettings(), (Settings{{6, 2, true}, 130}));
  // Replaced whole, never appended to.
  game.bestScore = 131;
  saveSettingsIfChanged(game, saved);
  EXPECT_EQ(contents(), "music 6\neffects 2\nmuted 1\nbest 131\n");
}

TEST_F(SettingsFile, DamagedOrUnreadableMeansTheDefaultsAndOneLine) {
  const std::string damaged[] = {"", "music 3\neffects 10\n", std::string(300, 'x'),
                                 "music 3\neffects 10\nmuted 1\nbest -4\n"};
  for (const std::string& text : damaged) {
    put(text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadSettings(), Settings{});
    const std::string said = testing::internal::GetCapturedStderr();
    // Counting line ends shows that each load reports exactly once, however many things are wrong
    // with the text.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(file().string()), std::string::npos) << said;
  }
  // A folder where the file should be cannot be read.
  fs::remove(file());
  // Takes the place of the file removed just above; a folder of the same name can exist but not be
  // read as text.
  fs::create_directories(file());
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadSettings(), Settings{});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(SettingsFile, WhereNothingCanBeWrittenTheGamePlaysOnAndSaysSoOnce) {
  // Two ways a file cannot be written, even for root: no folder can be made (its parent is a
  // file), and a folder where the file should be.
  std::ofstream(root / "plain") << "a file";
  const fs::path folders[] = {root / "plain" / "data", root};
  for (const fs::path& folder : folders) {
    useDataFolder(folder);
    if (folder == root) fs::create_directories(file());
    Game game;
    SavedSettings saved;
    testing::internal::CaptureStderr();
    // The best score differs in each round, so every call has something new to save; still, only
    // the first failure is reported.
    for (std::int32_t best = 1; best <= 3; ++best) {
      game.bestScore = best;
      saveSettingsIfChanged(game, saved);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << folder << ": " << said;
    EXPECT_NE(said.find("without saving"), std::string::npos) << said;
    EXPECT_TRUE(saved.failed);
    // In the second case the folder blocks the final name, and a temporary already written must
    // not be left beside it.
    EXPECT_FALSE(fs::exists(file().string() + ".new")) << folder;
  }
}

}  // namespace
}  // namespace brackleton
