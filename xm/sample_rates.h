#pragma once
// The replayer's step is a whole number of 1/512 samples per output frame, so a note that plays
// a sample slowly is out of tune by up to 2 / step (a sample of 8,363 Hz played two octaves
// down: step 48, up to 72 cents flat). Importing such a sample at a multiple of its rate, each
// value followed by the points linear interpolation puts between it and the next, plays the
// same waveform with a step that many times larger, in tune within a few cents.
#include <vector>

#include "xm/conversion.h"
#include "xm/song_walk.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// For instrument n and its sample s (both from 0), how many times the sample's rate is raised:
// 1, 2, 4, 8 or 16; of the rates that play in tune, the highest that keeps notes it plays
// octaves apart together in phase, as in XM players (the steps of two notes an octave apart
// are not always exactly twice each other). Only samples of
// songs with linear periods that the song plays below the step wanted are raised, and only as far
// as keeps every note they play, with an octave to spare for slides, below the highest pitch
// imported songs can reach, and their relative note in XM's range, and as far as the sample
// offsets (9xx) it is started with, which count its values, stay within a byte. A song mxm
// export wrote keeps its rates. A sample whose notes still play audibly flat adds a warning.
// Any thread.
struct SampleRate {
  int factor = 1;  // 1, 2, 4, 8 or 16
};
std::vector<std::vector<SampleRate>> RateFactors(const Module& module, Warnings& warnings);

// Every cell (order, row, channel) played while the channel's note is one that portamento slid
// more than 72 semitones below C-4 (its relative note included), where XM players' linear
// periods wrap round; RateFactors warns where each such note sinks there. Any thread.
std::vector<Place> WrappedSlides(const Module& module);

// For instrument n and its sample s (both from 0), how many values a one-shot sample needs so
// that its voice still sounds when a retrigger (E9x) on the row of its note restarts it: the
// replayer cannot restart a voice whose sample has ended, XM players can. Values beyond the
// sample's own are silence. 0 where nothing needs adding. Any thread.
std::vector<std::vector<std::size_t>> RetriggerLengths(const Module& module);

// The sample's values at `factor` times its rate, as 16-bit values: between a value and the
// next, the points linear interpolation puts there. The value after the last is `next` (the
// loop start's value for a looped sample, else 0), as the replayer reads it.
std::vector<int> RaiseRate(const std::vector<int>& values, bool sixteenBit, int next, int factor);

}  // namespace brackleton::xm
