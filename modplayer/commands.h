#pragma once
#include "modplayer/module_player.h"

namespace brackleton {

// Command table layout: row actions of effects, tick actions of effects, row actions of
// volume commands, tick actions of volume commands.
inline constexpr unsigned kEffectRowAction = 0x00;
inline constexpr unsigned kEffectTickAction = 0x34;
inline constexpr unsigned kVolumeRowAction = 0x68;
inline constexpr unsigned kVolumeTickAction = 0x78;
inline constexpr unsigned kCommandCount = 0x88;

using CommandHandler = void (*)(ModulePlayer& player, Channel& channel);

// Every row and tick action, indexed as above; idle entries share one empty handler.
extern const CommandHandler CommandTable[kCommandCount];

// Runs handler `index` (0..135) for `channel`. Row actions read the entry fields of the
// player; tick actions read only channel fields, the tick counter, the new-row flag and the
// global volume. Audio thread.
void DispatchCommand(ModulePlayer& player, Channel& channel, unsigned index);

}  // namespace brackleton
