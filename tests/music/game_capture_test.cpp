// The game's own start-up with SDL's disk audio driver: the stream it writes is the song,
// exactly as the replayer renders it, with the sound effects added on top.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "embedded_assets.h"
#include "game/frame_loop.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"
#include "music/player_interface.h"
#include "platform/audio.h"
#include "platform/tool_hooks.h"
#include "sound/sound_bank.h"

namespace brackleton {
namespace {

// The song's first `frames` frames as the replayer renders them from a fresh start.
std::vector<std::int16_t> Song(std::uint32_t frames) {
  std::vector<std::uint8_t> image(
      asset_music_night_ride_mxm.data,
      asset_music_night_ride_mxm.data + asset_music_night_ride_mxm.size);
  static ModulePlayer player;
  EXPECT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  StartPlayback(player, 0);
  std::vector<std::int32_t> mix(2 * static_cast<std::size_t>(frames));
  RenderFrames(player, frames, mix.data());
  std::vector<std::int16_t> pcm(mix.size());
  ClipToPcm16(mix.data(), pcm.data(), 4 * frames);
  return pcm;
}

std::vector<std::int16_t> ReadCapture(const std::string& path) {
  std::vector<std::int16_t> out;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::int16_t buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, sizeof buffer[0], 4096, file)) > 0;)
      out.insert(out.end(), buffer, buffer + got);
    std::fclose(file);
  }
  return out;
}

// Where the song begins in the capture: refills before StartMusic hooked it are silent.
std::size_t SongStart(const std::vector<std::int16_t>& capture,
                      const std::vector<std::int16_t>& song) {
  constexpr std::size_t kCompared = 2 * 4096;
  for (std::size_t at = 0; at + kCompared <= capture.size(); at += 2) {
    if (std::equal(song.begin(), song.begin() + kCompared,
                   capture.begin() + static_cast<std::ptrdiff_t>(at)))
      return at;
  }
  return capture.size();
}

TEST(GameCapture, TheSongPlaysFromStartUpAndTheEffectsMixOverIt) {
  const std::string path =
      testing::TempDir() + "brackleton_game_" + std::to_string(getpid()) + ".raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  static Game game;
  static Shell shell;
  ASSERT_TRUE(startGame(game, shell, FullScreenAnswer::No, true));
  ASSERT_STREQ(audioDriverName(), "disk");
  // A throw once the song has been playing a while, as the game plays it; then the throw's
  // sound to its end. The disk driver keeps real time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (GetMusicStatus().frames < 8192) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the song does not play";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  soundBank.play(kThrowSoundSlot);
  const AudioClip& clip = *soundBank.slots[kThrowSoundSlot];
  while (audioVoicesPlaying() > 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the throw's sound does not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::vector<std::int16_t> effect(audioClipSamples(clip),
                                         audioClipSamples(clip) + 2 * clip.frames);
  closeAudio();
  leaveGame();
  const std::vector<std::int16_t> capture = ReadCapture(path);
  std::remove(path.c_str());

  const std::vector<std::int16_t> song = Song(static_cast<std::uint32_t>(capture.size() / 2));
  const std::size_t start = SongStart(capture, song);
  ASSERT_LT(start, capture.size()) << "the song's first 4,096 frames are nowhere in the capture";
  for (std::size_t i = 0; i < start; ++i)
    ASSERT_EQ(capture[i], 0) << "before the song, at value " << i;
  // The song alone, then song and effect summed with clipping, then the song alone again.
  // The clip starts with silence: where its first sound meets the first difference, it began.
  std::size_t firstDifference = start;
  while (firstDifference < capture.size() &&
         capture[firstDifference] == song[firstDifference - start])
    ++firstDifference;
  const auto firstSound = static_cast<std::size_t>(
      std::find_if(effect.begin(), effect.end(), [](std::int16_t s) { return s != 0; }) -
      effect.begin());
  ASSERT_LT(firstDifference, capture.size()) << "no effect in the capture";
  ASSERT_GE(firstDifference, start + firstSound);
  const std::size_t effectAt = firstDifference - firstSound;
  ASSERT_EQ(effectAt % 2, 0u);
  ASSERT_LT(effectAt + effect.size(), capture.size())
      << "the effect did not play out in the capture";
  EXPECT_GT(effectAt, start) << "music alone before the throw";
  for (std::size_t i = effectAt; i < capture.size(); ++i) {
    const std::size_t k = i - effectAt;
    const int music = song[i - start];
    const int expected = k < effect.size() ? std::clamp(music + effect[k], -32768, 32767) : music;
    ASSERT_EQ(capture[i], expected) << "value " << i << ", " << k << " into the effect";
  }
  // And the song was heard: not silence.
  const auto loud = std::count_if(
      song.begin(), song.begin() + static_cast<std::ptrdiff_t>(capture.size() - start),
      [](std::int16_t s) { return std::abs(s) > 1000; });
  EXPECT_GT(loud, 1000);
}

}  // namespace
}  // namespace brackleton
