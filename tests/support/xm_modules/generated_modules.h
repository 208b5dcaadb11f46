#pragma once
// Small XM modules written in code, for the comparison with another replayer, the fuzz seeds,
// the benchmark and the tests: together they use every effect and volume-column command,
// both period systems, envelopes with sustain and loop, fadeout and auto-vibrato.
#include <string>
#include <vector>

#include "xm/xm_module.h"

namespace brackleton::xm {

struct GeneratedModule {
  std::string name;  // file name without ".xm"
  Module module;
};

// The comparison set: every command on its own rows of one channel, a note before it, in
// both period systems; envelopes, fadeout and key-offs; auto-vibrato of each waveform;
// sample kinds; song flow (jumps, breaks, loops, delays, speed and tempo).
std::vector<GeneratedModule> ComparisonModules();

// One module per behaviour where XM players and the MXM rules part ("family_" and its name:
// key-offs, note delay, sample offset past the end, tremor, retriggers, pattern loop and
// break, tone-portamento target, arpeggio order, vibrato rate, EC0, volume-column pans, Lxx
// with a panning envelope, ticks of whole frames, fade and envelope order, a lone first
// instrument number; the mixer's glides on slow waves, its square-root pans and low notes in
// inverse periods), then "families_combined", all of them one after the other. Compared
// beside ComparisonModules; kept apart from them because some of their cells (Cx beside an
// effect) only export back as they were under XM's rules.
std::vector<GeneratedModule> FamilyModules();

// A song for the benchmark: `channels` channels (8 or 32) of notes and effects on every row.
Module BenchmarkModule(int channels);

}  // namespace brackleton::xm
