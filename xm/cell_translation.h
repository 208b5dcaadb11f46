#pragma once
// XM cells as MXM entries. Where the two formats' commands differ and MXM can say what XM means,
// the entry says it in MXM's terms: pans for XM players' square-root pan law, vibrato speeds for
// MXM's half-rate vibrato, a note cut at tick 0 as a volume of 0, arpeggio's notes in the order
// XM players play them at the row's speed. Some of that depends on what the song has done
// before, so cells are translated in the order the song plays them (song_walk.h).
#include <vector>

#include "modfile/song.h"
#include "xm/conversion.h"
#include "xm/sample_rates.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// The patterns as MXM patterns of at most 32 channels, for samples imported at `rateFactors`
// times their rate (sample_rates.h): sample offsets count the values imported. What MXM cannot
// say adds one warning per case to `warnings`, with the first place the song plays it and the
// number of places. Any thread.
std::vector<modfile::Pattern> TranslatePatterns(
    const Module& module, const std::vector<std::vector<SampleRate>>& rateFactors,
    Warnings& warnings);

}  // namespace brackleton::xm
