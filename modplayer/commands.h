#pragma once
#include <array>
#include <cstdint>

#include "modplayer/module_player.h"

namespace brackleton {

// Command table layout: row actions of effects, tick actions of effects, row actions of
// volume commands, tick actions of volume commands.
inline constexpr unsigned kEffectRowAction = 0x00;
inline constexpr unsigned kEffectTickAction = 0x34;
inline constexpr unsigned kVolumeRowAction = 0x68;
inline constexpr unsigned kVolumeTickAction = 0x78;
inline constexpr unsigned kCommandCount = 0x88;

using CommandHandler = ModulePlayer::Handler;
using CommandTableEntries = std::array<CommandHandler, kCommandCount>;

// Every row and tick action, indexed as above; idle entries share one empty handler. The MXM
// rules' table, and XM's and S3M's, which differ where those trackers give a command another
// action.
extern const CommandTableEntries& CommandTable;
extern const CommandTableEntries& XmCommandTable;
extern const CommandTableEntries& ModCommandTable;
extern const CommandTableEntries& S3mCommandTable;

// The table a module of `rules` plays by, which LoadModule keeps in the player: XM's for
// kRulesXm, ProTracker's for kRulesMod, S3M's for kRulesS3m, the MXM rules' for any other value.
const CommandHandler* CommandTableFor(std::uint8_t rules);

// Runs handler `index` (0..135) of the player's table for `channel`. Row actions read the
// entry fields of the player; tick actions read only channel fields, the tick counter, the
// new-row flag and the global volume. Audio thread.
void DispatchCommand(ModulePlayer& player, Channel& channel, unsigned index);

}  // namespace brackleton
