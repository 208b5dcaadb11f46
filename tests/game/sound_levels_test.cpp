// The sound levels reaching the output: SDL's disk driver writes the mixed stream to a file.
#include "game/sound_levels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/tool_hooks.h"
#include "sound/sound_bank.h"

namespace brackleton {
namespace {

// The loudest sample of the output while a throw's sound plays at the levels given.
int loudestEffect(const SoundLevels& levels) {
  const std::string path =
      testing::TempDir() + "brackleton_levels_" + std::to_string(getpid()) + ".raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  closeAudio();  // whatever an earlier test opened
  EXPECT_TRUE(openAudio());
  EXPECT_STREQ(audioDriverName(), "disk");
  static SoundBank bank;  // large
  bank.create();
  applySoundLevels(levels);
  bank.play(kThrowSoundSlot);
  for (int wait = 0; audioVoicesPlaying() > 0 && wait < 20000; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  closeAudio();
  int loudest = 0;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::int16_t buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, sizeof buffer[0], 4096, file)) > 0;)
      for (std::size_t i = 0; i < got; ++i) loudest = std::max(loudest, std::abs(int{buffer[i]}));
    std::fclose(file);
  }
  std::remove(path.c_str());
  return loudest;
}

TEST(SoundLevels, TheEffectsLevelAloneSetsTheEffectsLoudness) {
  const int top = loudestEffect(SoundLevels{0, kTopSoundLevel, false});
  ASSERT_GT(top, 1000) << "the throw is heard at the top effects level, the music silent";
  EXPECT_EQ(loudestEffect(SoundLevels{kTopSoundLevel, 0, false}), 0) << "effects at 0";
  EXPECT_EQ(loudestEffect(SoundLevels{kTopSoundLevel, kTopSoundLevel, true}), 0) << "muted";
  // One step down is about 3 dB softer: less than the top, more than half of it.
  const int lower = loudestEffect(SoundLevels{kTopSoundLevel, kTopSoundLevel - 1, false});
  EXPECT_LT(lower, top);
  EXPECT_GT(lower * 2, top);
}

}  // namespace
}  // namespace brackleton
