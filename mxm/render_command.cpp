// mxm render FILE -o OUT.wav [--seconds S | --loops N] [--start ORDER] [--fade S] [--stems DIR]:
// the player's exact output as a 16-bit stereo 44,100 Hz WAV file, from order 0 (or ORDER) at
// master volume 64, and with --stems one such file a channel.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "libmxm/internal/one_pass.h"
#include "modplayer/mixer.h"
#include "modplayer/output_rate.h"
#include "modplayer/sequencer.h"
#include "mxm/commands.h"
#include "mxm/module_file.h"
#include "mxm/output_file.h"
#include "mxm/wav_writer.h"

namespace brackleton::mxm {
namespace {

constexpr double kRate = kOutputRate;
constexpr std::uint32_t kChunkFrames = 4096;

ModulePlayer gPlayer;
ModulePlayer gLoaded;  // as loaded: every render of one command starts from it
// Both buffers hold a left and a right value for each frame of the largest chunk, so Render must
// not ask for more than kChunkFrames at once.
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

// A number of seconds as a person writes it, 0 to six hours, for `option`.
double Seconds(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value))
    throw CommandError{option + ": " + text + " is not a number"};
  if (value < 0 || value > kLongest)
    throw CommandError{option + ": " + text + " is not 0..21600 (six hours)"};
  return value;
}

struct RenderRequest {
  std::string path;
  std::string out;
  const std::string* seconds = nullptr;  // none: the passes
  std::uint32_t start = 0;
  std::uint32_t loops = 1;
  std::string fade = "0";
  std::string stems;  // a folder, or none
};

// Scales the last `fadeFrames` frames before `end` down to silence, frame `done` on; a linear
// ramp in integers, so each stem fades exactly as the whole does.
void Fade(std::int32_t* mix, std::uint32_t count, std::uint64_t done, std::uint64_t end,
          std::uint64_t fadeFrames) {
  if (fadeFrames == 0) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t frame = done + i;
    if (frame + fadeFrames < end) continue;
    const auto left = static_cast<std::int64_t>(end - frame);  // fadeFrames at its start .. 1
    for (int side = 0; side < 2; ++side) {
      std::int32_t& v = mix[2 * i + side];
      v = static_cast<std::int32_t>(v * left / static_cast<std::int64_t>(fadeFrames));
    }
  }
}

// Renders `frames` frames of the loaded song from the request's order into `out`; `muted` as
// the player's mutedChannels. Progress on a terminal when `label` is not null.
void RenderOne(const RenderRequest& r, std::uint64_t frames, std::uint64_t fadeFrames,
               std::uint32_t muted, const std::string& out, const char* label) {
  WavWriter wav(out, static_cast<std::uint32_t>(frames), r.path);
  gPlayer = gLoaded;
  StartPlayback(gPlayer, r.start);
  gPlayer.mutedChannels = muted;
  const bool showProgress = label != nullptr && isatty(STDERR_FILENO) != 0;
  for (std::uint64_t done = 0; done < frames;) {
    const auto k = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkFrames, frames - done));
    RenderFrames(gPlayer, k, gMix);
    Fade(gMix, k, done, frames, fadeFrames);
    ClipToPcm16(gMix, gPcm, 4 * k);
    wav.write(gPcm, 2 * static_cast<std::size_t>(k));
    done += k;
    if (showProgress && (done % (16 * kChunkFrames) == 0 || done == frames)) Progress(done, frames);
  }
  if (showProgress) std::fprintf(stderr, "\n");
  wav.close();
}

void Render(const RenderRequest& r) {
  // The command line first: a mistyped length is said before the file is read.
  const double length = r.seconds != nullptr ? Seconds("--seconds", *r.seconds) : 0;
  const double fade = Seconds("--fade", r.fade);
  RefuseTheInputAsOutput(r.out, r.path);
  const ModuleFile module = LoadModuleFile(r.path, gPlayer);  // the image the player reads
  gLoaded = gPlayer;
  const ModuleHeader& h = gLoaded.header;
  if (r.start >= h.songLength)
    throw CommandError{"--start: order " + std::to_string(r.start) + " is past the order list (" +
                       std::to_string(h.songLength) + " orders, 0.." +
                       std::to_string(h.songLength - 1) + ")"};
  std::uint64_t frames = 0;
  if (r.seconds != nullptr) {
    frames = static_cast<std::uint64_t>(std::llround(length * kRate));
  } else {
    bool capped = false;
    frames = libmxm::OnePassFrames(gLoaded, gPlayer, capped, r.start, r.loops);
    if (capped)
      std::fprintf(stderr,
                   "mxm: the song does not come back to an order it played; rendering one hour\n");
  }
  if (frames > 0xFFFFFFFFu / 4 - 11)
    throw CommandError{"too long for a WAV file (at most about 6.7 hours)"};
  const auto fadeFrames =
      std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(std::llround(fade * kRate)));
  if (!r.stems.empty()) {
    // Before the render: a folder that cannot be made is said before anything is written.
    std::error_code error;
    std::filesystem::create_directories(r.stems, error);
    if (error) throw CommandError{"--stems: " + r.stems + ": " + error.message()};
  }
  RenderOne(r, frames, fadeFrames, 0, r.out, "");
  if (r.stems.empty()) return;
  for (std::uint32_t c = 0; c < h.channelCount; ++c) {
    char name[32];
    std::snprintf(name, sizeof name, "channel%02u.wav", c + 1);
    const std::string stem = (std::filesystem::path(r.stems) / name).string();
    if (isatty(STDERR_FILENO) != 0) std::fprintf(stderr, "\rstem %u of %u", c + 1, h.channelCount);
    RenderOne(r, frames, fadeFrames, ~(std::uint32_t{1} << c), stem, nullptr);
  }
  if (isatty(STDERR_FILENO) != 0) std::fprintf(stderr, "\n");
}

}  // namespace

void AddRenderCommand(CLI::App& app) {
  CLI::App* render =
      app.add_subcommand("render", "Render a module to a 16-bit stereo 44,100 Hz WAV file");
  static RenderRequest request;
  static std::string seconds;
  render->add_option("FILE", request.path, "The module (MXM, or XM converted as import does)")
      ->required();
  render->add_option("-o,--output", request.out, "The WAV file to write")->required();
  CLI::Option* length = render->add_option(
      "--seconds", seconds,
      "Length in seconds, 0 to 21600 (default: one pass through the order list)");
  render
      ->add_option("--start", request.start,
                   "Begin at this order (from 0) instead of the first; the pass runs until the "
                   "song enters an order it already played. Example: --start 4")
      ->check(CLI::NonNegativeNumber);
  CLI::Option* loops =
      render
          ->add_option("--loops", request.loops,
                       "Render N passes, each ending where the song enters an order the pass "
                       "already played. Example: --loops 2")
          ->check(CLI::Range(1, 100))
          ->excludes(length);
  length->excludes(loops);
  render->add_option("--fade", request.fade,
                     "Fade out linearly over the last SECONDS of the render. Example: --fade 8");
  render->add_option("--stems", request.stems,
                     "Also write one WAV a channel into DIR (channel01.wav ...), each the render "
                     "with every other channel silent; they sum to the render sample for sample "
                     "except where it clipped. Example: --stems stems/");
  render->callback([length] {
    request.seconds = length->count() > 0 ? &seconds : nullptr;
    Render(request);
  });
}

}  // namespace brackleton::mxm
