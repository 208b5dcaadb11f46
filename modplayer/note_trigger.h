#pragma once
#include "modplayer/module_player.h"

namespace brackleton {

// Interprets the player's entry note and instrument for `channel`: chooses the instrument and
// sample, starts the voice, sets the period, applies the sample offset, releases the key and
// resets volume, pan, fade and envelopes when an instrument is given. Audio thread, from the
// row reader and from the note-delay tick action.
void TriggerNote(ModulePlayer& player, Channel& channel);

}  // namespace brackleton
