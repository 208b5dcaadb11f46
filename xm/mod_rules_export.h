#pragma once
// What an XM module exported from a song of the MOD rules loses: the cells are XM's already,
// and XM players play some of them otherwise than ProTracker.
#include "xm/conversion.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// Writes the arpeggios of rows at speeds that are multiples of 3 with their two steps swapped,
// which XM players then play in ProTracker's order, and adds one warning per case XM cannot
// hold, each with its first place: ProTracker's PAL clock, arpeggio at other speeds, a tempo's
// tick, slides past ProTracker's period bounds, square waves, a lone sample number's volume
// and a sample offset past a looped sample's end. A song of another tracker's file
// (`otherTrackers`) takes its tempos at once and slides past those bounds, as XM players do: no
// warning of either. Any thread.
void ModRulesToXm(Module& module, Warnings& warnings, bool otherTrackers);

}  // namespace brackleton::xm
