#pragma once
// Notes below XM's range. XM players count a note from C-0 with its sample's relative note
// added: one more than a semitone below C-0 starts nothing (the note sounding plays on, the
// instrument number beside it still acts), one exactly a semitone below plays as C-0. The
// import decides it, as only it knows the relative note before rates are raised; it counts
// relative note and fine tune to the nearest semitone, as MXM keeps them as one pitch.
#include "xm/song_walk.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// The visited cell as XM players play its note: dropped, raised to C-0's pitch, or as it is.
// A note raised a semitone that its instrument maps to another sample stays, and `stays` says
// so. Any thread.
Cell InRange(const Module& module, const CellVisit& visit, bool& stays);

}  // namespace brackleton::xm
