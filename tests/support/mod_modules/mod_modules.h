#pragma once
// MOD test modules written in code, one per behaviour family of ProTracker's rules, as file
// bytes ("mod_<family>"): for the MOD tests, the comparison with libopenmpt and the fuzz seeds.
#include <vector>

#include "tests/support/generated_file.h"

namespace brackleton::testing {

// Finetune and period limits, fine slides and the other E-commands, sample offsets past the
// end, vibrato and tremolo waveforms and depths, pattern loop and delay, speed and tempo,
// default pans, volume and jumps, arpeggio, loops and lone sample numbers, a 15-sample
// Soundtracker file and a multi-channel one.
std::vector<GeneratedFile> ModModules();

}  // namespace brackleton::testing
