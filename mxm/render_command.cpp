// mxm render FILE -o OUT.wav [--seconds S]: the player's exact output as a 16-bit stereo
// 44,100 Hz WAV file, from order 0 at master volume 64.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "modplayer/mixer.h"
#include "modplayer/output_rate.h"
#include "modplayer/sequencer.h"
#include "mxm/commands.h"
#include "mxm/module_file.h"
#include "mxm/one_pass.h"
#include "mxm/output_file.h"
#include "mxm/wav_writer.h"

namespace brackleton::mxm {
namespace {

constexpr double kRate = kOutputRate;
constexpr std::uint32_t kChunkFrames = 4096;

ModulePlayer gPlayer;
std::int32_t gMix[2 * kChunkFrames];
std::int16_t gPcm[2 * kChunkFrames];

void Progress(std::uint64_t done, std::uint64_t total) {
  constexpr int kWidth = 40;
  const int filled = total == 0 ? kWidth : static_cast<int>(done * kWidth / total);
  std::fprintf(stderr, "\rrendering [%s%s] %3d%%",
               std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(),
               total == 0 ? 100 : static_cast<int>(done * 100 / total));
}

constexpr double kLongest = 6.0 * 3600;

// --seconds as a person writes it: a number of seconds, 0 to six hours.
double Seconds(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value))
    throw CommandError{"--seconds: " + text + " is not a number"};
  if (value < 0 || value > kLongest)
    throw CommandError{"--seconds: " + text + " is not 0..21600 (six hours)"};
  return value;
}

void Render(const std::string& path, const std::string& out, const std::string* seconds) {
  // The command line first: a mistyped length is said before the file is read.
  const double length = seconds != nullptr ? Seconds(*seconds) : 0;
  RefuseTheInputAsOutput(out, path);
  const ModuleFile module = LoadModuleFile(path, gPlayer);  // the image the player reads
  std::uint64_t frames = 0;
  if (seconds != nullptr) {
    frames = static_cast<std::uint64_t>(std::llround(length * kRate));
  } else {
    bool capped = false;
    frames = OnePassFrames(gPlayer, capped);
    if (capped)
      std::fprintf(stderr,
                   "mxm: the song does not come back to an order it played; rendering one hour\n");
  }
  if (frames > 0xFFFFFFFFu / 4 - 11)
    throw CommandError{"too long for a WAV file (at most about 6.7 hours)"};
  WavWriter wav(out, static_cast<std::uint32_t>(frames), path);
  StartPlayback(gPlayer, 0);
  const bool showProgress = isatty(STDERR_FILENO) != 0;
  for (std::uint64_t done = 0; done < frames;) {
    const auto k = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkFrames, frames - done));
    RenderFrames(gPlayer, k, gMix);
    ClipToPcm16(gMix, gPcm, 4 * k);
    wav.write(gPcm, 2 * static_cast<std::size_t>(k));
    done += k;
    if (showProgress && (done % (16 * kChunkFrames) == 0 || done == frames)) Progress(done, frames);
  }
  if (showProgress) std::fprintf(stderr, "\n");
  wav.close();
}

}  // namespace

void AddRenderCommand(CLI::App& app) {
  CLI::App* render =
      app.add_subcommand("render", "Render a module to a 16-bit stereo 44,100 Hz WAV file");
  static std::string path;
  static std::string out;
  static std::string seconds;
  render->add_option("FILE", path, "The module")->required();
  render->add_option("-o,--output", out, "The WAV file to write")->required();
  CLI::Option* length = render->add_option(
      "--seconds", seconds,
      "Length in seconds, 0 to 21600 (default: one pass through the order list)");
  render->callback([length] { Render(path, out, length->count() > 0 ? &seconds : nullptr); });
}

}  // namespace brackleton::mxm
