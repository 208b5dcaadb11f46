#include "game/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The damaged lines a parse reported, as "N: why" each.
struct Damage {
  std::vector<std::string> lines;
  static void note(void* user, int line, const char* why) {
    static_cast<Damage*>(user)->lines.push_back(std::to_string(line) + ": " + why);
  }
};

TEST(SettingsText, WrittenAndReadBackTheSame) {
  const Settings cases[] = {
      Settings{},
      Settings{{0, 0, true}, 0},
      Settings{{3, 10, false}, 2147483647},
  };
  for (const Settings& settings : cases) {
    const std::string text = format(settings);
    Settings read{{1, 1, false}, 1};
    Damage damage;
    EXPECT_EQ(parseSettings(text.data(), text.size(), &read, Damage::note, &damage), 0) << text;
    EXPECT_TRUE(damage.lines.empty()) << text;
    EXPECT_EQ(read, settings) << text;
  }
  EXPECT_EQ(format(Settings{{3, 10, true}, 412}), "music 3\neffects 10\nmuted 1\nbest 412\n");
}

// A damaged line costs only itself: every good line around it is kept.
TEST(SettingsText, ADamagedLineIsSkippedAndTheGoodOnesKept) {
  struct Case {
    const char* text;
    Settings read;  // from {{4, 4, false}, 9}
    std::vector<std::string> damaged;
  };
  const Settings before{{4, 4, false}, 9};
  const Case cases[] = {
      {"", before, {}},
      {"\n\n  \r\n", before, {}},
      {"music 3\neffects 10\nmuted 1\n", {{3, 10, true}, 9}, {}},
      {"music 3\nbest 5\nbest 6\n", {{3, 4, false}, 5}, {"3: a name given twice"}},
      {"volume 2\nbest 5\n", {{4, 4, false}, 5}, {"1: an unknown name"}},
      {"music 11\neffects 10\nbest 5\n", {{4, 10, false}, 5}, {"1: a value out of range"}},
      {"music 3\neffects -1\nmuted 2\nbest 2147483648\n",
       {{3, 4, false}, 9},
       {"2: a value out of range", "3: a value out of range", "4: a value out of range"}},
      {"best 5x\nmusic\nmuted 1\n",
       {{4, 4, true}, 9},
       {"1: a value out of range", "2: not a name and a value"}},
      // Spaces, tabs, blank lines and Windows line ends are not damage.
      {"  music   3 \r\n\r\n\teffects\t1\nmuted 0\n\nbest 5\n\n", {{3, 1, false}, 5}, {}},
      {"\x89PNG\r\n\x1a\n", before, {"1: not a name and a value", "2: not a name and a value"}},
  };
  for (const Case& c : cases) {
    Settings read = before;
    Damage damage;
    const std::string text = c.text;
    EXPECT_EQ(parseSettings(text.data(), text.size(), &read, Damage::note, &damage),
              static_cast<int>(c.damaged.size()))
        << c.text;
    EXPECT_EQ(damage.lines, c.damaged) << c.text;
    EXPECT_EQ(read, c.read) << c.text;
  }
  // Lines in another order, no end at the last line: fine.
  const std::string text = "best 7\r\nmuted 0\r\neffects 2\r\nmusic 5";
  Settings read;
  EXPECT_EQ(parseSettings(text.data(), text.size(), &read, nullptr, nullptr), 0);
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
  Shell shell;
  SavedSettings saved{loadSettings()};
  saveSettingsIfChanged(game, shell, saved);
  EXPECT_FALSE(fs::exists(file())) << "nothing changed, nothing written";
  shell.sound = SoundLevels{6, 2, true};
  game.bestScore = 130;
  saveSettingsIfChanged(game, shell, saved);
  EXPECT_EQ(contents(), "music 6\neffects 2\nmuted 1\nbest 130\n");
  EXPECT_FALSE(fs::exists(file().string() + ".new")) << "the temporary is renamed, not left";
  forgetSettingsFolder();
  EXPECT_EQ(loadSettings(), (Settings{{6, 2, true}, 130}));
  // Replaced whole, never appended to.
  game.bestScore = 131;
  saveSettingsIfChanged(game, shell, saved);
  EXPECT_EQ(contents(), "music 6\neffects 2\nmuted 1\nbest 131\n");
}

TEST_F(SettingsFile, EachDamagedLineIsSaidOnceAndTheBestScoreKept) {
  put("music 3\neffects 10\n\nmuted 1 \nbest 412\nbest  -4\nvolume 9\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadSettings(), (Settings{{3, 10, true}, 412}));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  EXPECT_NE(said.find(file().string() + ", line 6"), std::string::npos) << said;
  EXPECT_NE(said.find(file().string() + ", line 7"), std::string::npos) << said;
}

TEST_F(SettingsFile, UnreadableMeansTheDefaultsAndOneLine) {
  fs::create_directories(file().parent_path());
  // Too long to be a settings file.
  put(std::string(5000, 'x'));
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadSettings(), Settings{});
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find(file().string()), std::string::npos) << said;
  // A folder where the file should be, and a FIFO, which must not block the start: neither is
  // read.
  for (const bool fifo : {false, true}) {
    fs::remove_all(file());
    if (fifo) {
      ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    } else {
      fs::create_directories(file());
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadSettings(), Settings{});
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(fifo ? "not a regular file" : file().string()), std::string::npos) << said;
  }
}

// What an attacker could plant in the folder: links under the old fixed temporary name and
// under the name the file itself has. Nothing outside the folder is written.
TEST_F(SettingsFile, ALinkPlantedInTheFolderIsNeverWrittenThrough) {
  fs::create_directories(file().parent_path());
  const fs::path outside = root / "outside.txt";
  std::ofstream(outside) << "precious";
  fs::create_symlink(outside, file().string() + ".new");
  Game game;
  Shell shell;
  SavedSettings saved;
  game.bestScore = 5;
  saveSettingsIfChanged(game, shell, saved);
  EXPECT_FALSE(saved.failed);
  EXPECT_EQ(contents(), format(settingsOf(game, shell)));
  std::ifstream in(outside);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "precious");
  // Nothing but the file and the planted link is left in the folder.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(file().parent_path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

TEST_F(SettingsFile, WhereNothingCanBeWrittenTheGamePlaysOnSaysSoOnceAndTriesAgain) {
  // Two ways a file cannot be written, even for root: no folder can be made (its parent is a
  // file), and a folder where the file should be.
  std::ofstream(root / "plain") << "a file";
  const fs::path folders[] = {root / "plain" / "data", root};
  for (const fs::path& folder : folders) {
    useDataFolder(folder);
    if (folder == root) fs::create_directories(file());
    Game game;
    Shell shell;
    SavedSettings saved;
    testing::internal::CaptureStderr();
    for (std::int32_t best = 1; best <= 3; ++best) {
      game.bestScore = best;
      saveSettingsIfChanged(game, shell, saved);
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << folder << ": " << said;
    EXPECT_NE(said.find("without saving"), std::string::npos) << said;
    EXPECT_TRUE(saved.failed);
    EXPECT_FALSE(fs::exists(file().string() + ".new")) << folder;
    if (folder != root) continue;
    // The way cleared, the next change is saved, without another word.
    fs::remove(file());
    testing::internal::CaptureStderr();
    game.bestScore = 4;
    saveSettingsIfChanged(game, shell, saved);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    EXPECT_EQ(contents(), format(settingsOf(game, shell)));
  }
}

}  // namespace
}  // namespace brackleton
