#pragma once
#include <cstdint>

#include "modplayer/module_player.h"

namespace brackleton {

// Starts the loaded song at `order`; does nothing while a song plays. Sets `playing` last.
void StartPlayback(ModulePlayer& player, std::uint32_t order);

// Ends playback; the renderer then produces silence. Channels keep their state.
void StopPlayback(ModulePlayer& player);

// Advances the song by one tick: reads a row when the tick counter wraps, then updates every
// channel. Audio thread, called by RenderFrames only while playing.
void ProcessTick(ModulePlayer& player);

}  // namespace brackleton
