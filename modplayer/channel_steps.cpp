#include "modplayer/channel_steps.h"

#include <algorithm>

#include "modplayer/pitch.h"

namespace brackleton {
namespace {

// Notes 1..96 lie 48 semitones below and 47 above note 49.
constexpr int kLowestSemitone = -48;
constexpr int kHighestSemitone = 47;

// The period of the whole semitone nearest to `period` on the playing sample.
std::int32_t NearestSemitone(const ModulePlayer& player, const Channel& channel,
                             std::int32_t period) {
  const std::int64_t r = channel.relativePitch;
  if (player.header.flags & kLinearPeriods) {
    // Floor division by 256; halfway values go to the larger period.
    return static_cast<std::int32_t>(((period + r + 128) >> 8) * 256 - r);
  }
  std::int32_t best = 0;
  std::int64_t bestDistance = -1;
  for (int s = kLowestSemitone; s <= kHighestSemitone; ++s) {
    const auto x = static_cast<std::int16_t>(s * 256 + channel.relativePitch);
    const std::int64_t candidate = PeriodToFactor(x);
    const std::int64_t distance = candidate > period ? candidate - period : period - candidate;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::int32_t>(candidate);
    }
  }
  return best;
}

}  // namespace

void TonePortamentoStep(ModulePlayer& player, Channel& channel) {
  std::int64_t v = channel.period;
  const std::int64_t target = channel.tonePortamentoTarget;
  if (!player.newRow && v != target) {
    const std::int64_t speed = channel.tonePortamentoSpeed;
    v = v > target ? std::max(v - speed, target) : std::min(v + speed, target);
  }
  // Not clamped: the target is a note's own period.
  channel.period = static_cast<std::int32_t>(v);
  channel.workingPeriod =
      channel.glissando ? NearestSemitone(player, channel, channel.period) : channel.period;
}

void VibratoStep(ModulePlayer& player, Channel& channel) {
  const int offset =
      (Wave(player, channel.vibratoWaveform, channel.vibratoPosition) * channel.vibratoDepth) >> 3;
  channel.workingPeriod =
      ClampWide(player, static_cast<std::int64_t>(channel.workingPeriod) + offset);
  if (!player.newRow) {
    channel.vibratoPosition =
        static_cast<std::uint8_t>(channel.vibratoPosition + channel.vibratoSpeed / 2);
  }
}

void VolumeSlideStep(ModulePlayer& player, Channel& channel) {
  const int m = channel.volumeSlideMemory;
  int v = channel.volume;
  if (!player.newRow) v = (m >> 4) ? std::min(v + (m >> 4), 64) : std::max(v - m, 0);
  SetVolume(channel, v);
}

}  // namespace brackleton
