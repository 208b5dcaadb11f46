// The state file written straight from the library: what the sounds line holds across dumps.
#include "tools/shot/state_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "sound/sound_bank.h"

namespace brackleton {
namespace {

std::string LastLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return last;
}

// Each file lists the slots played since the one before, so every dump starts the list afresh.
TEST(StateFile, SoundsLineStartsEmptyAfterEachDump) {
  const std::string path = testing::TempDir() + "state_" + std::to_string(getpid()) + ".txt";
  static Game game;
  const Shell shell;
  // The game's bank, not built: its slots log what is played but sound nothing.
  soundBank.play(3);
  soundBank.play(10);
  ASSERT_TRUE(writeStateFile(game, shell, path.c_str()));
  EXPECT_EQ(LastLine(path), "sounds 3 10");
  ASSERT_TRUE(writeStateFile(game, shell, path.c_str()));
  EXPECT_EQ(LastLine(path), "sounds");
  soundBank.play(12);
  ASSERT_TRUE(writeStateFile(game, shell, path.c_str()));
  EXPECT_EQ(LastLine(path), "sounds 12");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace brackleton
