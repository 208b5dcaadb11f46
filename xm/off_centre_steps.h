#pragma once
// The replayer changes a voice at the first frame of a tick: a new note replaces the sounding
// one, a volume takes its new value. XM players glide into each change over a few milliseconds.
// On a wave that stays well off zero for that long (a pulse wave, a slow bass) each change is
// then a step in ours, a thump low enough to outweigh the note's pitch in a short row; MXM has
// no glide to express it with.
#include <vector>

#include "xm/conversion.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// Output frames an XM player's glide takes (about 6 ms at 44,100 Hz).
inline constexpr int kGlideFrames = 256;

// Every cell (order, row, channel) played that changes its channel's voice or volume at a tick
// (a note, key-off or instrument number; a volume, volume slide, tremolo, tremor, key-off or
// cut command) while the channel's sample, at its note's pitch, averages at least half its
// peak over some glide's worth of values. Any thread.
std::vector<Place> OffCentreSteps(const Module& module);

// One warning per sample stepped so, naming the first place and how many. Any thread.
void WarnOffCentreSteps(const Module& module, Warnings& warnings);

}  // namespace brackleton::xm
