#pragma once
#include "modplayer/module_player.h"

namespace brackleton {

// The last stage of every tick, for channels 0 .. channel count - 1: tick actions, volume
// scaling, fade-out, envelopes, auto-vibrato, then final volume, final pan and step for the
// mixer. Audio thread, from ProcessTick.
void UpdateVoices(ModulePlayer& player);

}  // namespace brackleton
