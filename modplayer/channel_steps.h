#pragma once
// Small operations shared by the command handlers, the note trigger and the voice update.
// Audio thread only.
#include <cstdint>

#include "modplayer/module_player.h"

namespace brackleton {

// Whether this tick read no row: the ticks on which slides and the like move.
inline bool OrdinaryTick(const ModulePlayer& player) {
  return player.newRow == 0;
}

// What only XM's rules keep of `channel`.
inline ModulePlayer::XmChannel& XmStateOf(ModulePlayer& player, const Channel& channel) {
  return player.xmChannels[&channel - player.channels];
}

// "Set volume/pan/period": the channel value and this tick's working value together.
inline void SetVolume(Channel& channel, int volume) {
  channel.volume = channel.workingVolume = static_cast<std::uint8_t>(volume);
}
inline void SetPan(Channel& channel, int pan) {
  channel.pan = channel.workingPan = static_cast<std::uint8_t>(pan);
}
inline void SetPeriod(Channel& channel, std::int32_t period) {
  channel.period = channel.workingPeriod = period;
}

// ClampPeriod for a sum formed in 64 bits, so a slide near the ends of the 32-bit range
// cannot overflow; inside the range it is ClampPeriod itself.
inline std::int32_t ClampWide(const ModulePlayer& player, std::int64_t period) {
  if (period <= player.header.lowestPeriod) period = player.header.lowestPeriod;
  if (period >= player.header.highestPeriod) period = player.header.highestPeriod;
  return static_cast<std::int32_t>(period);
}

// Entry w x 256 + i of the waveform tables; the waveform number is taken modulo 4.
inline int Wave(const ModulePlayer& player, unsigned waveform, std::uint8_t position) {
  return player.waveTables[(waveform & 3u) * 256u + position];
}

// Steps that more than one command runs on every tick.
void TonePortamentoStep(ModulePlayer& player, Channel& channel);
void VibratoStep(ModulePlayer& player, Channel& channel);
void VolumeSlideStep(ModulePlayer& player, Channel& channel);

// The retrigger volume change for `code` (0..15) of a volume 0..64 that every tracker's rules
// share; code 6 (about two thirds) each rules value works out its own way, and gets v back.
int RetriggerVolume(unsigned code, int v);

// A vibrato or tremolo of `wave`, its waveform's value at the channel's position (-64..64),
// on the working period or volume. Ticks that read no row move a vibrato's position on by
// `advance`, a tremolo's by its speed.
void VibratoOfWave(ModulePlayer& player, Channel& channel, int wave, unsigned advance);
void TremoloOfWave(ModulePlayer& player, Channel& channel, int wave);

}  // namespace brackleton
