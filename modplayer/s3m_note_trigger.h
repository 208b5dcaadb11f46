#pragma once
// What an instrument number does under S3M's rules, before the note trigger. Audio thread only.
#include "modplayer/module_player.h"

namespace brackleton {

// Scream Tracker 3 has no key to release, and an instrument number takes effect with a note or
// alone: the channel takes the instrument, its sample's default volume (which the note trigger
// then sets) and a held key. An instrument without a sample changes nothing.
void TakeS3mInstrument(ModulePlayer& player, Channel& channel);

}  // namespace brackleton
