#pragma once
// The handlers of the MOD rules' command table where ProTracker, as libopenmpt plays it, gives
// a command another action than XM's rules do. Audio thread only.
#include "modplayer/module_player.h"

namespace brackleton {

// Effect row actions.
void ModSetFinetuneRow(ModulePlayer& player, Channel& channel);
void ModSetSpeedOrTempoRow(ModulePlayer& player, Channel& channel);
void ModFinePortamentoUpRow(ModulePlayer& player, Channel& channel);
void ModFinePortamentoDownRow(ModulePlayer& player, Channel& channel);

// Effect tick actions.
void ModArpeggioTick(ModulePlayer& player, Channel& channel);
void ModPortamentoUpTick(ModulePlayer& player, Channel& channel);
void ModPortamentoDownTick(ModulePlayer& player, Channel& channel);
void ModVibratoTick(ModulePlayer& player, Channel& channel);
void ModVibratoVolumeSlideTick(ModulePlayer& player, Channel& channel);
void ModTremoloTick(ModulePlayer& player, Channel& channel);

}  // namespace brackleton
