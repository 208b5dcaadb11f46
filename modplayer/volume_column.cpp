// Row and tick actions of the volume-column commands. A row action's argument is the low
// nibble of the volume byte, left in the entry volume by the row reader.
#include <algorithm>

#include "modplayer/channel_steps.h"
#include "modplayer/command_handlers.h"
#include "modplayer/mix_glide.h"

namespace brackleton {
namespace {

// Scales a nibble to the stored vibrato units: 3 is kept as 12, and the largest, 15, as 60, which
// fits the byte.
constexpr int kWaveformUnit = 4;
// Tone portamento here moves a whole semitone of linear periods per tick per unit.
constexpr std::uint32_t kTonePortamentoPeriodsPerUnit = 256;

// Holds good in row actions only: tick actions run once the whole row is read, when the entry
// fields are those of the last channel, so they use values kept in the channel.
int Argument(const ModulePlayer& player) {
  return player.entryVolume & 15;
}

}  // namespace

// This handler and the next three each cover sixteen volumes, base plus nibble: base 32 with
// nibble 5 sets 37.
void ColumnVolume0Row(ModulePlayer& player, Channel& channel) {
  SetVolume(channel, Argument(player));
  GlideQuickly(channel);
}
void ColumnVolume16Row(ModulePlayer& player, Channel& channel) {
  SetVolume(channel, 16 + Argument(player));
  GlideQuickly(channel);
}
void ColumnVolume32Row(ModulePlayer& player, Channel& channel) {
  SetVolume(channel, 32 + Argument(player));
  GlideQuickly(channel);
}
void ColumnVolume48Row(ModulePlayer& player, Channel& channel) {
  SetVolume(channel, 48 + Argument(player));
  GlideQuickly(channel);
}
// The nibble is ignored, so no value of this command goes past full volume.
void ColumnVolume64Row(ModulePlayer&, Channel& channel) {
  SetVolume(channel, kMaxVolume);
  GlideQuickly(channel);
}

// Volume and pan slides keep their amount even when it is 0.
void ColumnSlideAmountRow(ModulePlayer& player, Channel& channel) {
  channel.volumeColumnSlideAmount = static_cast<std::uint8_t>(Argument(player));
}

void ColumnFineVolumeDownRow(ModulePlayer& player, Channel& channel) {
  // Computed in int, so volume 5 less 9 gives -4 and is held at 0 rather than wrapping.
  SetVolume(channel, std::max(channel.volume - Argument(player), 0));
}

void ColumnFineVolumeUpRow(ModulePlayer& player, Channel& channel) {
  SetVolume(channel, std::min(channel.volume + Argument(player), kMaxVolume));
}

void ColumnVibratoSpeedRow(ModulePlayer& player, Channel& channel) {
  if (Argument(player) != 0) {
    channel.vibratoSpeed = static_cast<std::uint8_t>(kWaveformUnit * Argument(player));
  }
}

void ColumnVibratoDepthRow(ModulePlayer& player, Channel& channel) {
  if (Argument(player) != 0) {
    channel.vibratoDepth = static_cast<std::uint8_t>(kWaveformUnit * Argument(player));
  }
}

void ColumnPanRow(ModulePlayer& player, Channel& channel) {
  SetPan(channel, kPanNibbleUnit * Argument(player));
  GlideQuickly(channel);
}

void ColumnTonePortamentoRow(ModulePlayer& player, Channel& channel) {
  // A nibble of 0 keeps the earlier speed; 3 sets 768.
  if (Argument(player) != 0) {
    channel.tonePortamentoSpeed =
        kTonePortamentoPeriodsPerUnit * static_cast<std::uint32_t>(Argument(player));
  }
}

// With amount 3 a volume of 7 goes to 4, 1 and 0 on successive ordinary ticks; on other ticks it
// is set again unchanged.
void ColumnVolumeSlideDownTick(ModulePlayer& player, Channel& channel) {
  int v = channel.volume;
  if (OrdinaryTick(player)) v = std::max(v - channel.volumeColumnSlideAmount, 0);
  SetVolume(channel, v);
}

void ColumnVolumeSlideUpTick(ModulePlayer& player, Channel& channel) {
  int v = channel.volume;
  if (OrdinaryTick(player)) v = std::min(v + channel.volumeColumnSlideAmount, kMaxVolume);
  SetVolume(channel, v);
}

void ColumnPanSlideLeftTick(ModulePlayer& player, Channel& channel) {
  int p = channel.pan;
  if (OrdinaryTick(player)) p = std::max(p - channel.volumeColumnSlideAmount, 0);
  SetPan(channel, p);
}

// The amount is the field the volume slides use too; near the edge the last step is cut short at
// kMaxPan.
void ColumnPanSlideRightTick(ModulePlayer& player, Channel& channel) {
  int p = channel.pan;
  if (OrdinaryTick(player)) p = std::min(p + channel.volumeColumnSlideAmount, kMaxPan);
  SetPan(channel, p);
}

}  // namespace brackleton
