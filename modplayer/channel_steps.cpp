#include "modplayer/channel_steps.h"

#include <algorithm>

#include "modplayer/pitch.h"

namespace brackleton {
namespace {

// Notes 1..96 lie 48 semitones below and 47 above note 49.
constexpr int kLowestSemitone = -48;
constexpr int kHighestSemitone = 47;
// A wave value (-64..64) times a vibrato depth, shifted by this, is the period offset; times a
// tremolo depth, shifted by the other, the volume offset.
constexpr unsigned kVibratoShift = 3;
constexpr unsigned kTremoloShift = 6;

// The candidate period of semitone s (notes 1..96 are s = -48..47) on the playing sample:
// the 16-bit sum taken as signed.
std::int64_t SemitonePeriod(std::int16_t relativePitch, int s) {
  return PeriodToFactor(static_cast<std::int16_t>(s * 256 + relativePitch));
}

// The candidate nearest to `period`, the lowest semitone among equal distances. For a fixed
// low byte PeriodToFactor never rises as the high byte grows, so unless the 96 semitones wrap
// round the 16-bit range the candidates fall with s and a binary search finds the crossing.
std::int64_t NearestInversePeriod(std::int16_t relativePitch, std::int64_t period) {
  const int highByte = ((relativePitch + 32768) >> 8) & 255;
  if (highByte + kLowestSemitone < 0 || highByte + kHighestSemitone > 255) {
    std::int64_t best = 0;
    std::int64_t bestDistance = -1;
    for (int s = kLowestSemitone; s <= kHighestSemitone; ++s) {
      const std::int64_t candidate = SemitonePeriod(relativePitch, s);
      const std::int64_t distance = candidate > period ? candidate - period : period - candidate;
      if (bestDistance < 0 || distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
      }
    }
    return best;
  }
  // First semitone whose candidate is not above the period.
  int low = kLowestSemitone;
  int high = kHighestSemitone + 1;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (SemitonePeriod(relativePitch, middle) <= period) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  if (low > kHighestSemitone) return SemitonePeriod(relativePitch, kHighestSemitone);
  const std::int64_t below = SemitonePeriod(relativePitch, low);
  if (low == kLowestSemitone) return below;
  const std::int64_t above = SemitonePeriod(relativePitch, low - 1);
  return above - period <= period - below ? above : below;
}

// The period of the whole semitone nearest to `period` on the playing sample.
std::int32_t NearestSemitone(const ModulePlayer& player, const Channel& channel,
                             std::int32_t period) {
  const std::int64_t r = channel.relativePitch;
  if (player.header.flags & kLinearPeriods) {
    // Floor division by 256; halfway values go to the larger period.
    return static_cast<std::int32_t>(((period + r + 128) >> 8) * 256 - r);
  }
  return static_cast<std::int32_t>(NearestInversePeriod(channel.relativePitch, period));
}

}  // namespace

void TonePortamentoStep(ModulePlayer& player, Channel& channel) {
  std::int64_t v = channel.period;
  const std::int64_t target = channel.tonePortamentoTarget;
  // ProTracker forgets a target once reached (0: none), so a later 3xx without a note of its
  // own stays where it is.
  const bool forgets = player.rules == kRulesMod;
  if (!player.newRow && v != target && !(forgets && target == 0)) {
    const std::int64_t speed = channel.tonePortamentoSpeed;
    v = v > target ? std::max(v - speed, target) : std::min(v + speed, target);
  }
  if (forgets && v == target) channel.tonePortamentoTarget = 0;
  // Not clamped: the target is a note's own period.
  channel.period = static_cast<std::int32_t>(v);
  channel.workingPeriod =
      channel.glissando ? NearestSemitone(player, channel, channel.period) : channel.period;
}

void VibratoStep(ModulePlayer& player, Channel& channel) {
  VibratoOfWave(player, channel, Wave(player, channel.vibratoWaveform, channel.vibratoPosition),
                channel.vibratoSpeed / 2u);
}

void VibratoOfWave(ModulePlayer& player, Channel& channel, int wave, unsigned advance) {
  const int offset = (wave * channel.vibratoDepth) >> kVibratoShift;
  channel.workingPeriod =
      ClampWide(player, static_cast<std::int64_t>(channel.workingPeriod) + offset);
  if (!player.newRow) {
    channel.vibratoPosition = static_cast<std::uint8_t>(channel.vibratoPosition + advance);
  }
}

void TremoloOfWave(ModulePlayer& player, Channel& channel, int wave) {
  const int delta = (wave * channel.tremoloDepth) >> kTremoloShift;
  channel.workingVolume =
      static_cast<std::uint8_t>(std::clamp(channel.workingVolume + delta, 0, kMaxVolume));
  if (OrdinaryTick(player)) {
    channel.tremoloPosition =
        static_cast<std::uint8_t>(channel.tremoloPosition + channel.tremoloSpeed);
  }
}

void VolumeSlideStep(ModulePlayer& player, Channel& channel) {
  const int m = channel.volumeSlideMemory;
  int v = channel.volume;
  if (!player.newRow) v = (m >> 4) ? std::min(v + (m >> 4), 64) : std::max(v - m, 0);
  SetVolume(channel, v);
}

// The retrigger volume change for `code` (0..15) as every tracker's rules have it, but for
// code 6 (about two thirds), which each works out its own way: v is returned for it.
int RetriggerVolume(unsigned code, int v) {
  switch (code) {
    case 1:
      return v - 1;
    case 2:
      return v - 2;
    case 3:
      return v - 4;
    case 4:
      return v - 8;
    case 5:
      return v - 16;
    case 7:
      return v / 2;
    case 9:
      return v + 1;
    case 10:
      return v + 2;
    case 11:
      return v + 4;
    case 12:
      return v + 8;
    case 13:
      return v + 16;
    case 14:
      return v + v / 2;
    case 15:
      return 2 * v;
    default:
      return v;
  }
}

}  // namespace brackleton
