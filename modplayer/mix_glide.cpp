#include "modplayer/mix_glide.h"

#include <algorithm>
#include <array>

namespace brackleton {
namespace {

constexpr std::uint16_t kHighestFinalVolume = 128;

constexpr std::uint64_t SquareRoot(std::uint64_t n) {
  std::uint64_t r = 0;
  for (std::uint64_t bit = std::uint64_t{1} << 62; bit != 0; bit >>= 2) {
    if (n >= r + bit) {
      n -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
  }
  return r;
}

// Entry x (0..256) is 255 x sqrt(x / 512) in 1/256: 127.5 at the centre, as the straight
// law's 255 - 128 and 128 average, and 255 / sqrt 2 at an edge.
constexpr std::array<std::uint16_t, 257> PanTable() {
  std::array<std::uint16_t, 257> table{};
  constexpr std::uint64_t kScale = 255 * 256;
  for (std::uint64_t x = 0; x <= 256; ++x) {
    // sqrt(x / 512) x kScale, rounded: sqrt(4 n) is twice sqrt(n) with one more bit.
    const std::uint64_t n = x * kScale * kScale / 512;
    table[x] = static_cast<std::uint16_t>((SquareRoot(4 * n) + 1) / 2);
  }
  return table;
}

constexpr std::array<std::uint16_t, 257> kPanTable = PanTable();

bool Silent(const std::int32_t* gains) {
  return gains[0] == 0 && gains[1] == 0;
}

// Sets `steps` and `frames` so `gains` reach `target` in exactly `frames` frames, moving the
// start by less than a gain where the division leaves a remainder.
void Aim(std::int32_t* gains, std::int32_t* steps, std::uint32_t& frames, GlideGains target,
         std::uint32_t length) {
  const std::int32_t to[2] = {target.left << kGlideShift, target.right << kGlideShift};
  for (int side = 0; side < 2; ++side) {
    steps[side] = (to[side] - gains[side]) / static_cast<std::int32_t>(length);
    gains[side] = to[side] - steps[side] * static_cast<std::int32_t>(length);
  }
  frames = length;
}

// The note a restart cuts off fades out from where the last mix left it, over `length` frames.
void HandOver(Channel& channel, std::uint32_t length) {
  FadingVoice& f = channel.fading;
  f.active = 1;
  f.sampleData = channel.mixedSampleData;
  f.end = channel.mixedEnd;
  f.loopStart = channel.mixedLoopStart;
  f.flags = channel.mixedFlags;
  f.step = channel.mixedStep;
  f.position = channel.position;
  f.glideGains[0] = channel.glideGains[0];
  f.glideGains[1] = channel.glideGains[1];
  Aim(f.glideGains, f.glideSteps, f.glideFrames, GlideGains{0, 0}, length);
  channel.glideGains[0] = channel.glideGains[1] = 0;
}

}  // namespace

GlideGains SquareRootGains(std::uint32_t finalVolume, std::uint8_t finalPan) {
  const std::uint32_t volume = std::min<std::uint32_t>(finalVolume, kHighestFinalVolume);
  // Pan 0 is the left edge; pan 255 stops a step short of the right one.
  const std::uint32_t left = finalPan == 0 ? kPanTable[256] : kPanTable[256 - finalPan];
  const std::uint32_t right = kPanTable[finalPan];
  return {static_cast<std::int32_t>(volume * left >> 8),
          static_cast<std::int32_t>(volume * right >> 8)};
}

GlideGains StraightGains(std::uint32_t finalVolume, std::uint8_t finalPan) {
  const std::uint32_t volume = std::min<std::uint32_t>(finalVolume, kHighestFinalVolume);
  return {static_cast<std::int32_t>(volume * (255u - finalPan)),
          static_cast<std::int32_t>(volume * finalPan)};
}

void StartGlides(ModulePlayer& player, std::uint32_t tickFrames) {
  const bool trackerMixing = (player.header.flags & kSquareRootMixing) != 0;
  const std::uint32_t tickGlide = std::clamp(tickFrames, kQuickGlide, kLongestGlide);
  const bool globalSet = player.quickGlobalGlide;
  player.quickGlobalGlide = 0;
  for (Channel& channel : player.channels) {
    channel.quickGlide &= channel.active;
    if (!channel.active) continue;  // silent already: the mixer cleared its gains
    const bool restarted = channel.pendingStart != kNoPendingStart;
    if (restarted && channel.mixedActive && !Silent(channel.glideGains))
      HandOver(channel, trackerMixing ? kQuickGlide : kShortGlideDown);
    const GlideGains target = trackerMixing ? SquareRootGains(channel.finalVolume, channel.finalPan)
                                            : StraightGains(channel.finalVolume, channel.finalPan);
    const std::int32_t to[2] = {target.left << kGlideShift, target.right << kGlideShift};
    const bool quick = channel.quickGlide || restarted || Silent(channel.glideGains) ||
                       (target.left == 0 && target.right == 0);
    channel.quickGlide = 0;
    if (to[0] == channel.glideGains[0] && to[1] == channel.glideGains[1]) {
      channel.glideFrames = 0;
      continue;
    }
    const bool up = to[0] > channel.glideGains[0] || to[1] > channel.glideGains[1];
    std::uint32_t length = quick ? kQuickGlide : tickGlide;
    if (!trackerMixing || (globalSet && !quick)) length = up ? kShortGlideUp : kShortGlideDown;
    Aim(channel.glideGains, channel.glideSteps, channel.glideFrames, target, length);
  }
}

}  // namespace brackleton
