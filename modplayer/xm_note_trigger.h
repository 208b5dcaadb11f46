#pragma once
// The note trigger under XM's rules: what a cell's note, instrument and key-off do to a
// channel as XM players do it. Audio thread only.
#include "modplayer/module_player.h"

namespace brackleton {

// The cell in the player's entry fields, on its row's first tick (a cell that a note delay
// holds back comes to RunXmDelayedCell instead).
void TriggerXmNote(ModulePlayer& player, Channel& channel);

// Whether the entry holds a note delay (EDx, x > 0), which holds the whole cell back: then it
// keeps the cell's note, instrument and volume for RunXmDelayedCell and returns true.
bool HoldXmDelayedCell(ModulePlayer& player, Channel& channel);

// At the delay's tick: the held note (for a key-off, the key released), the volume reset when
// the cell has an instrument, the instrument's envelopes and fade started again with the key
// held, then the volume column's set-volume or set-pan.
void RunXmDelayedCell(ModulePlayer& player, Channel& channel);

// The key held again, fade, envelopes, auto-vibrato, tremor and multi-retrigger count from
// their start: what an instrument number does to the instrument that plays. A panning
// envelope caught on its sustain point stays caught, now at its start.
void RestartInstrument(ModulePlayer& player, Channel& channel);

// Releases the key; an instrument without a volume envelope falls silent by its volume, which
// a volume command brings back while the fade runs on.
void XmKeyOff(Channel& channel);

}  // namespace brackleton
