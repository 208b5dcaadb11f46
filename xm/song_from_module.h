#pragma once
#include "modplayer/module_player.h"
#include "modwriter/song.h"
#include "xm/warnings.h"

namespace brackleton::xm {

// The song in a module that LoadModule has accepted into `player` (its sample data decoded):
// the records the module writer would write it from. Patterns the order list names are read
// as the sequencer reads them (an entry out of channel order ends its row, with a warning);
// other patterns are kept when their rows lie inside the image and left empty otherwise.
// Writing the song gives a module that plays exactly as this one, except where a warning
// says otherwise. Any thread; reads the player and its image only.
writer::Song SongFromModule(const ModulePlayer& player, Warnings& warnings);

}  // namespace brackleton::xm
