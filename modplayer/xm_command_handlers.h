#pragma once
// The handlers of XM's command table where XM gives a command another action than the MXM
// rules do. Audio thread only.
#include "modplayer/module_player.h"

namespace brackleton {

// Effect row actions.
void XmTremorRow(ModulePlayer& player, Channel& channel);
void XmMultiRetriggerRow(ModulePlayer& player, Channel& channel);
void XmPatternLoopRow(ModulePlayer& player, Channel& channel);
void XmSetEnvelopePositionRow(ModulePlayer& player, Channel& channel);
void XmVibratoWaveformRow(ModulePlayer& player, Channel& channel);
void XmTremoloWaveformRow(ModulePlayer& player, Channel& channel);

// Effect tick actions.
void XmKeyOffTick(ModulePlayer& player, Channel& channel);
void XmNoteDelayTick(ModulePlayer& player, Channel& channel);
void XmTremorTick(ModulePlayer& player, Channel& channel);
void XmMultiRetriggerTick(ModulePlayer& player, Channel& channel);
void XmRetriggerTick(ModulePlayer& player, Channel& channel);
void XmArpeggioTick(ModulePlayer& player, Channel& channel);
void XmVibratoTick(ModulePlayer& player, Channel& channel);
void XmVibratoVolumeSlideTick(ModulePlayer& player, Channel& channel);
void XmNoteCutTick(ModulePlayer& player, Channel& channel);
void XmPanSlideTick(ModulePlayer& player, Channel& channel);

// Volume-column tick actions.
void XmColumnPanSlideLeftTick(ModulePlayer& player, Channel& channel);

// Volume-column row actions.
void XmColumnPanRow(ModulePlayer& player, Channel& channel);

}  // namespace brackleton
