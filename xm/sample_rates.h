#pragma once
// Under XM's rules the replayer's step is the nearest 1/1024 sample per output frame, so a note
// that plays a sample slowly is out of tune by up to 0.5 / step (a sample of 8,363 Hz played
// three octaves down: step 24, up to 35 cents). Importing such a sample at a multiple of its
// rate, each value followed by the points linear interpolation puts between it and the next,
// plays the same waveform with a step that many times larger, in tune within a cent or two.
#include <set>
#include <utility>
#include <vector>

#include "xm/conversion.h"
#include "xm/song_walk.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

struct SampleRate {
  int factor = 1;  // 1, 2, 4, 8 or 16
  // Inverse periods: the replayer counts the factor in the sample's steps and offsets
  // (sample::kRateShift), so periods, slides and offsets stay XM's. Linear periods: the
  // relative pitch rises an octave per doubling and offsets are counted in the cells.
  bool shifted = false;
};

// How the song plays one sample.
struct SampleUse {
  bool played = false;
  std::set<std::pair<int, int>> octaves;  // notes an octave or more apart sounding together
  Place octavePlace{};                    // where two first do
  int offset = 0;                         // the largest sample offset parameter it starts with
  double lowest = 1e9;  // semitones from C-4, relative note and fine tune included
  double highest = -1e9;
  double slidHighest = -1e9;  // portamento included
  int lowestNote = 0;
  Place lowestPlace{};  // where the lowest note first plays
};

// What a channel plays: the sample and the note that started it, and how far portamento has
// slid it since, in 1/256 semitones (the replayer's linear periods; XM players' are 1/64).
struct Sounding {
  bool on = false;
  SampleRef sample{};
  int note = 0;
  int slid = 0;
  int up = 0, down = 0, fineUp = 0, fineDown = 0, extraUp = 0, extraDown = 0;  // memories
};

// What the rates are chosen from, gathered from the cells in the order the song plays them
// (song_walk.h): one per import, one thread.
class SampleSurvey {
 public:
  explicit SampleSurvey(const Module& module);
  void visit(const CellVisit& visit);

  // For instrument n and its sample s (both from 0), how the song plays it.
  const std::vector<std::vector<SampleUse>>& uses() const { return uses_; }
  // Every cell played while the channel's note is one that portamento slid more than 72
  // semitones below C-4 (its relative note included), where XM players' linear periods wrap,
  // and whether the note sinks there on that cell.
  const std::vector<std::pair<Place, bool>>& wrappedSlides() const { return wrappedPlaces_; }

 private:
  const Module& module_;
  std::vector<std::vector<SampleUse>> uses_;
  std::vector<int> offsetMemory_;
  std::vector<Sounding> started_;   // the notes started on each channel
  std::vector<Sounding> sounding_;  // where portamento takes each channel's note
  std::vector<bool> wrapped_;
  std::vector<std::pair<Place, bool>> wrappedPlaces_;  // and whether the note sinks there
};

// For instrument n and its sample s (both from 0), how many times the sample's rate is raised:
// 1, 2, 4, 8 or 16; of the rates that play in tune, the highest that keeps notes it plays
// octaves apart together in phase, as in XM players (the steps of two notes an octave apart
// are not always exactly twice each other). Only samples the song plays below the step wanted
// are raised, and only as far as keeps every note they play, with an octave to spare for
// slides, below the highest pitch imported songs can reach; with linear periods also as far as
// keeps their relative note in XM's range and the sample offsets (9xx) it is started with,
// which count its values, within a byte. A song of linear periods mxm export wrote keeps its
// rates (export lowers the rates it raised for inverse periods).
// A sample whose notes still play audibly flat, or drift out of phase an octave apart, adds a
// warning, as does a note slid to where XM players' periods wrap. Any thread.
std::vector<std::vector<SampleRate>> RateFactors(const Module& module, const SampleSurvey& survey,
                                                 Warnings& warnings);
// The same, walking the song itself.
std::vector<std::vector<SampleRate>> RateFactors(const Module& module, Warnings& warnings);

// The places of SampleSurvey::wrappedSlides of the whole song. Any thread.
std::vector<Place> WrappedSlides(const Module& module);

// The sample's values at `factor` times its rate, as 16-bit values: between a value and the
// next, the points linear interpolation puts there. The value after the last is `next` (the
// loop start's value for a looped sample, else 0), as the replayer reads it.
std::vector<int> RaiseRate(const std::vector<int>& values, bool sixteenBit, int next, int factor);

}  // namespace brackleton::xm
