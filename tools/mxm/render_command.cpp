// mxm render FILE -o OUT.wav [--seconds S]: the player's exact output as a 16-bit stereo
// 44,100 Hz WAV file, from order 0 at master volume 64.
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <string>

#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"
#include "tools/mxm/commands.h"
#include "tools/mxm/module_file.h"
#include "tools/mxm/wav_writer.h"

namespace brackleton::mxm {
namespace {

constexpr double kRate = 44100.0;
constexpr std::uint32_t kChunkFrames = 4096;
constexpr std::uint32_t kTickLengthNumerator = 28224000;  // as the render driver: 1/256 sample
// A song whose pattern loops never end still ends somewhere.
constexpr std::uint64_t kLongestPass = 3600 * 44100;

ModulePlayer gPlayer;
ModulePlayer gPassFinder;
std::int32_t gMix[2 * kChunkFrames];
std::int16_t gPcm[2 * kChunkFrames];

// Frames of one pass through the order list: up to the tick that enters an order already
// played (the restart, a jump back, or the order playing entered again by its pattern's end,
// a jump or a break), ticking the song without mixing it. A pattern loop repeats part of its
// order a counted number of times, so its jump back does not end the pass.
std::uint64_t OnePassFrames(const std::string& path, bool& capped) {
  const ModuleFile copy = LoadModuleFile(path, gPassFinder);  // a fresh player on a second copy
  ModulePlayer& p = gPassFinder;
  StartPlayback(p, 0);
  std::bitset<256> played;
  bool loopJumpPending = false;
  std::uint64_t units = 0;  // 1/256 sample
  for (;;) {
    const std::uint32_t order = p.orderPosition;
    // Whether this tick reads a row and enters an order first, decided as ProcessTick does.
    const bool rowTick =
        static_cast<std::uint8_t>(p.tickCounter + 1) == p.speed && p.patternDelay == 0;
    const bool enters = rowTick && (p.jumpTarget != kNoJump || p.row + 1 >= p.rowCount);
    // Entering another order clears the loop counts before the row is read.
    const std::int64_t target = p.jumpTarget == kNoJump ? std::int64_t{order} + 1 : p.jumpTarget;
    std::uint8_t loopCounts[kChannelCount];
    for (int c = 0; c < kChannelCount; ++c)
      loopCounts[c] = enters && target != order ? 0 : p.channels[c].patternLoopCount;
    ProcessTick(p);
    if (enters && !(loopJumpPending && p.orderPosition == order)) {
      if (played[p.orderPosition & 0xFF]) break;
      played.set(p.orderPosition & 0xFF);
    }
    // A pattern loop that jumps counts one more repeat on its channel.
    if (rowTick) {
      loopJumpPending = false;
      for (int c = 0; c < kChannelCount; ++c)
        loopJumpPending |= p.channels[c].patternLoopCount == loopCounts[c] + 1;
      loopJumpPending &= p.jumpTarget != kNoJump;
    }
    units += kTickLengthNumerator / (p.tempo == 0 ? 1 : p.tempo);
    if (units / 256 >= kLongestPass) {
      capped = true;
      return kLongestPass;
    }
  }
  return units / 256;
}

void Progress(std::uint64_t done, std::uint64_t total) {
  constexpr int kWidth = 40;
  const int filled = total == 0 ? kWidth : static_cast<int>(done * kWidth / total);
  std::fprintf(stderr, "\rrendering [%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(),
               total == 0 ? 100 : static_cast<int>(done * 100 / total));
}

void Render(const std::string& path, const std::string& out, const double* seconds) {
  const ModuleFile module = LoadModuleFile(path, gPlayer);  // the image the player reads
  std::uint64_t frames = 0;
  if (seconds != nullptr) {
    if (!std::isfinite(*seconds)) throw CommandError{"--seconds must be a number"};
    frames = static_cast<std::uint64_t>(std::llround(*seconds * kRate));
  } else {
    bool capped = false;
    frames = OnePassFrames(path, capped);
    if (capped) std::fprintf(stderr, "mxm: the song does not come back to an order it played; rendering one hour\n");
  }
  if (frames > 0xFFFFFFFFu / 4 - 11) throw CommandError{"too long for a WAV file (at most about 6.7 hours)"};
  WavWriter wav(out, static_cast<std::uint32_t>(frames));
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
  CLI::App* render = app.add_subcommand("render", "Render a module to a 16-bit stereo 44,100 Hz WAV file");
  static std::string path;
  static std::string out;
  static double seconds = 0;
  render->add_option("FILE", path, "The module")->required();
  render->add_option("-o,--output", out, "The WAV file to write")->required();
  CLI::Option* length = render->add_option("--seconds", seconds, "Length in seconds (default: one pass through the order list)")
                            ->check(CLI::Range(0.0, 6.0 * 3600));
  render->callback([length] { Render(path, out, length->count() > 0 ? &seconds : nullptr); });
}

}  // namespace brackleton::mxm
