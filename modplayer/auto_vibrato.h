#pragma once
#include "modplayer/module_player.h"

namespace brackleton {

// One tick of the instrument's auto-vibrato on the channel's working period: a waveform that
// grows to full depth over the sweep ticks, then the period clamp. Audio thread, from
// UpdateVoices, only for channels with an instrument.
void AutoVibratoTick(const ModulePlayer& player, Channel& channel);

}  // namespace brackleton
