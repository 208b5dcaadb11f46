/*
 * Declares the functions that command_table.cpp puts into one array, so all of them share the
 * CommandHandler signature and DispatchCommand can call any of them by index. Many effects come as
 * a pair: the row action stores the parameter in channel fields, and the tick action of the same
 * effect applies those fields on the ticks that follow. The row action therefore has to run first,
 * or the tick action works with values left by an earlier row. One function may fill several table
 * slots, so a change to it reaches every command that shares it.
 */
#pragma once
// The handlers CommandTable points at. Row actions read the entry fields of the player; tick
// actions read channel fields, the tick counter, the new-row flag and the global volume.
// Audio thread only.
#include "modplayer/module_player.h"

namespace brackleton {

// Shared by every command and phase that does nothing.
void NoAction(ModulePlayer& player, Channel& channel);

// Effect row actions.
void ArpeggioRow(ModulePlayer& player, Channel& channel);
void PortamentoUpRow(ModulePlayer& player, Channel& channel);
void PortamentoDownRow(ModulePlayer& player, Channel& channel);
void TonePortamentoRow(ModulePlayer& player, Channel& channel);
void VibratoRow(ModulePlayer& player, Channel& channel);
// Entries 0x05, 0x06 and 0x0A share this, so their parameters feed a single slide memory, and a
// zero parameter in one of them continues a slide set by another.
void VolumeSlideRow(ModulePlayer& player, Channel& channel);
void TremoloRow(ModulePlayer& player, Channel& channel);
void SetPanRow(ModulePlayer& player, Channel& channel);
void PositionJumpRow(ModulePlayer& player, Channel& channel);
void SetVolumeRow(ModulePlayer& player, Channel& channel);
void PatternBreakRow(ModulePlayer& player, Channel& channel);
void SetSpeedOrTempoRow(ModulePlayer& player, Channel& channel);
void SetGlobalVolumeRow(ModulePlayer& player, Channel& channel);
void GlobalVolumeSlideRow(ModulePlayer& player, Channel& channel);
// Serves entries 0x14, 0x2D, 0x30 and 0x31. They share the one tickArgument field, and each has
// its own tick action to interpret it.
void TickArgumentRow(ModulePlayer& player, Channel& channel);
void SetEnvelopePositionRow(ModulePlayer& player, Channel& channel);
void PanSlideRow(ModulePlayer& player, Channel& channel);
void MultiRetriggerRow(ModulePlayer& player, Channel& channel);
void SetSyncValueRow(ModulePlayer& player, Channel& channel);
void TremorRow(ModulePlayer& player, Channel& channel);
void ExtraFinePortamentoRow(ModulePlayer& player, Channel& channel);
void FinePortamentoUpRow(ModulePlayer& player, Channel& channel);
void FinePortamentoDownRow(ModulePlayer& player, Channel& channel);
void GlissandoRow(ModulePlayer& player, Channel& channel);
void VibratoWaveformRow(ModulePlayer& player, Channel& channel);
void PatternLoopRow(ModulePlayer& player, Channel& channel);
void TremoloWaveformRow(ModulePlayer& player, Channel& channel);
void SetCoarsePanRow(ModulePlayer& player, Channel& channel);
void FineVolumeUpRow(ModulePlayer& player, Channel& channel);
void FineVolumeDownRow(ModulePlayer& player, Channel& channel);
void PatternDelayRow(ModulePlayer& player, Channel& channel);

// Effect tick actions.
void ArpeggioTick(ModulePlayer& player, Channel& channel);
void PortamentoUpTick(ModulePlayer& player, Channel& channel);
void PortamentoDownTick(ModulePlayer& player, Channel& channel);
void TonePortamentoTick(ModulePlayer& player, Channel& channel);
void VibratoTick(ModulePlayer& player, Channel& channel);
void TonePortamentoVolumeSlideTick(ModulePlayer& player, Channel& channel);
void VibratoVolumeSlideTick(ModulePlayer& player, Channel& channel);
void TremoloTick(ModulePlayer& player, Channel& channel);
void VolumeSlideTick(ModulePlayer& player, Channel& channel);
void GlobalVolumeSlideTick(ModulePlayer& player, Channel& channel);
void KeyOffTick(ModulePlayer& player, Channel& channel);
void PanSlideTick(ModulePlayer& player, Channel& channel);
void MultiRetriggerTick(ModulePlayer& player, Channel& channel);
void TremorTick(ModulePlayer& player, Channel& channel);
void RetriggerTick(ModulePlayer& player, Channel& channel);
void NoteCutTick(ModulePlayer& player, Channel& channel);
// Rewrites the player's entry fields, which belong to no single channel, so code that runs after
// it must not expect them to hold the row's data.
void NoteDelayTick(ModulePlayer& player, Channel& channel);

// Volume-column row actions.
void ColumnVolume0Row(ModulePlayer& player, Channel& channel);
void ColumnVolume16Row(ModulePlayer& player, Channel& channel);
void ColumnVolume32Row(ModulePlayer& player, Channel& channel);
void ColumnVolume48Row(ModulePlayer& player, Channel& channel);
void ColumnVolume64Row(ModulePlayer& player, Channel& channel);
// Serves column commands 0x6, 0x7, 0xD and 0xE; the direction and the target, volume or pan, come
// from the tick action paired with each slot.
void ColumnSlideAmountRow(ModulePlayer& player, Channel& channel);
void ColumnFineVolumeDownRow(ModulePlayer& player, Channel& channel);
void ColumnFineVolumeUpRow(ModulePlayer& player, Channel& channel);
void ColumnVibratoSpeedRow(ModulePlayer& player, Channel& channel);
void ColumnVibratoDepthRow(ModulePlayer& player, Channel& channel);
void ColumnPanRow(ModulePlayer& player, Channel& channel);
// Paired in the table with TonePortamentoTick, the same tick action that effect 0x03 uses.
void ColumnTonePortamentoRow(ModulePlayer& player, Channel& channel);

// Volume-column tick actions (vibrato and tone portamento share the effects' ones).
void ColumnVolumeSlideDownTick(ModulePlayer& player, Channel& channel);
void ColumnVolumeSlideUpTick(ModulePlayer& player, Channel& channel);
void ColumnPanSlideLeftTick(ModulePlayer& player, Channel& channel);
void ColumnPanSlideRightTick(ModulePlayer& player, Channel& channel);

}  // namespace brackleton
