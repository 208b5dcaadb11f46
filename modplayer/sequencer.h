#pragma once
#include <cstdint>

#include "modplayer/module_player.h"

namespace brackleton {

// Starts the loaded song at `order`; does nothing while a song plays or when LoadModule
// refused the module. Clears a pattern delay left by a song stopped in one, so the first
// tick reads a row. Sets `playing` last (release). Main thread.
void StartPlayback(ModulePlayer& player, std::uint32_t order);

// Ends playback; the renderer then produces silence. Channels keep their state.
void StopPlayback(ModulePlayer& player);

// Advances the song by one tick: reads a row when the tick counter wraps, then updates every
// channel. Audio thread, called by RenderFrames only while playing. Rows that break the
// format are bounded: an entry out of channel order or for a channel not below the channel
// count ends its row, and a break row past a pattern's end enters that pattern at row 0.
void ProcessTick(ModulePlayer& player);

}  // namespace brackleton
