// mxm play FILE [--loop]: plays a module on the audio device through the game's own player
// interface, showing the order, row, speed, tempo and a level meter per channel, until Ctrl+C
// or the end of one pass through the order list.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "modplayer/module_player.h"
#include "modplayer/output_rate.h"
#include "music/player_interface.h"
#include "mxm/cleanup_signals.h"
#include "mxm/commands.h"
#include "mxm/module_file.h"
#include "mxm/one_pass.h"
#include "platform/audio.h"

namespace brackleton::mxm {
namespace {

constexpr double kRate = kOutputRate;
constexpr auto kRefresh = std::chrono::milliseconds(50);
// What the device still holds after the last frame was rendered: let it be heard.
constexpr auto kDrain = std::chrono::milliseconds(150);

std::atomic<bool> gInterrupted{false};
ModulePlayer gPlayer;

void OnInterrupt(int) {
  gInterrupted.store(true);
}

// One bar per channel, narrower the more channels there are.
std::string Meters(const MusicStatus& status) {
  const int channels = static_cast<int>(status.channels);
  const int width = channels <= 8 ? 6 : channels <= 16 ? 3 : 1;
  std::string line;
  for (int c = 0; c < channels && c < kChannelCount; ++c) {
    const int filled = (status.levels[c] * width + 127) / 128;
    line += '|';
    line += std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(width - filled), ' ');
  }
  return line + '|';
}

std::string Clock(std::uint64_t frames) {
  const double seconds = static_cast<double>(frames) / kRate;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", static_cast<int>(seconds / 60),
                seconds - 60 * static_cast<int>(seconds / 60));
  return text;
}

void Play(const std::string& path, bool loop) {
  const ModuleFile module = LoadModuleFile(path, gPlayer);  // the image the music plays
  bool capped = false;
  const std::uint64_t pass = OnePassFrames(gPlayer, capped);
  // The silent driver only when asked for by name: anything else that ends there plays to
  // nobody.
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const bool silentAsked = driver != nullptr && std::string(driver) == "dummy";
  audioWithoutFallback();
  if (!openAudio())
    throw CommandError{std::string("no audio device to play on (") + audioError() + ")"};
  if (!silentAsked && std::string(audioDriverName()) == "dummy") {
    closeAudio();
    throw CommandError{"no audio device to play on (only SDL's silent driver opened)"};
  }
  CatchInterrupts(OnInterrupt);
  if (StartLoadedMusic(gPlayer) != kMusicStarted) {
    closeAudio();
    throw CommandError{"the music did not start"};
  }
  const bool live = isatty(STDOUT_FILENO) != 0;
  std::printf("%s: %u channels, one pass %s%s; Ctrl+C stops\n", path.c_str(),
              gPlayer.header.channelCount, Clock(pass).c_str(), loop ? ", looping" : "");
  std::fflush(stdout);
  MusicStatus status = GetMusicStatus();
  while (!gInterrupted.load() && (loop || status.frames < pass)) {
    std::this_thread::sleep_for(kRefresh);
    status = GetMusicStatus();
    if (live) {
      const std::uint16_t position = GetPlayPosition();
      std::printf("\r%s  order %3d  row %3d  speed %2d  tempo %3d  %s",
                  Clock(status.frames).c_str(), position >> 8, position & 0xFF, status.speed,
                  status.tempo, Meters(status).c_str());
      std::fflush(stdout);
    }
  }
  if (!gInterrupted.load()) std::this_thread::sleep_for(kDrain);
  StopMusic();
  closeAudio();
  RestoreSignals();
  status = GetMusicStatus();
  // On the clock, a refill also counts the time the audio thread waited for a processor.
  std::printf(
      "%splayed %s; longest refill %.3f ms on the clock, %.3f ms of processor, for %u frames (%.1f "
      "ms of sound)\n",
      live ? "\n" : "", Clock(status.frames).c_str(),
      static_cast<double>(status.longestNanoseconds) / 1e6,
      static_cast<double>(status.longestCpuNanoseconds) / 1e6, status.longestFrames,
      status.longestFrames * 1000.0 / kRate);
}

}  // namespace

void AddPlayCommand(CLI::App& app) {
  CLI::App* play = app.add_subcommand("play", "Play a module on the audio device");
  static std::string path;
  static bool loop = false;
  play->add_option("FILE", path, "The module")->required();
  play->add_flag("--loop", loop, "Keep playing past the end of the order list");
  play->callback([] { Play(path, loop); });
}

}  // namespace brackleton::mxm
