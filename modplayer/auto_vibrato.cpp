/*
 * Applies one tick of an instrument's automatic vibrato to a channel: it scales a wave value by
 * the depth, fades it in over the sweep and subtracts it from the working period.
 */
#include "modplayer/auto_vibrato.h"

#include "modplayer/channel_steps.h"
#include "modplayer/module_format.h"
#include "modplayer/pitch.h"

namespace brackleton {

void AutoVibratoTick(const ModulePlayer& player, Channel& channel) {
  const std::uint8_t* record = channel.instrument;
  const unsigned sweep = record[instrument::kAutoVibratoSweep];
  const int depth = record[instrument::kAutoVibratoDepth];

  const int wave =
      Wave(player, record[instrument::kAutoVibratoWaveform], channel.autoVibratoPosition);
  // Floor division by 16, kept as a signed 8-bit value.
  int v = static_cast<std::int8_t>((wave * depth) >> 4);
  // With sweep 4 and the counter at 1, a value of 8 becomes 2. A sweep of 0 skips this, and with
  // it the division.
  if (channel.autoVibratoSweepCounter < sweep) {
    v = v * static_cast<int>(channel.autoVibratoSweepCounter) / static_cast<int>(sweep);
    ++channel.autoVibratoSweepCounter;
  }
  // Clamped every tick, depth 0 included.
  channel.workingPeriod = ClampWide(player, std::int64_t{channel.workingPeriod} - v);
  channel.autoVibratoPosition =
      static_cast<std::uint8_t>(channel.autoVibratoPosition + record[instrument::kAutoVibratoRate]);
}

}  // namespace brackleton
