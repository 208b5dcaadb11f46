#pragma once
// XM cells as MXM entries under XM's rules: the same note, instrument, volume byte and command,
// XM's Exy becoming the extended command 0x24 + x with y as its parameter. Only two things
// change: what names nothing in XM is left out, and a sample offset that starts a note of a
// sample imported at a raised rate counts the values imported (sample_rates.h), which depends
// on the offsets the channel played before, so cells are read in the order the song plays them.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "modfile/song.h"
#include "xm/conversion.h"
#include "xm/sample_rates.h"
#include "xm/song_walk.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// Whether the visited cell sets or moves a pan that the square-root and the straight pan law
// put a decibel or more apart: a note's sample pan or panning envelope, 8xx, E8x, the volume
// column's Cx, a pan slide. Any thread.
bool PansApart(const Module& module, const CellVisit& visit);

// The cell on its own, as an entry of channel `channel`. Any thread.
modfile::Entry TranscodeCell(const Cell& cell, int channel);

// Reads the cells in the order the song plays them (song_walk.h), as the import plays them
// (a note below XM's range dropped or raised, low_notes.h), warns about what still plays
// otherwise than in XM players (one warning per case, its first place and how many), and then
// gives the patterns. One per import, one thread.
class CellSurvey {
 public:
  explicit CellSurvey(const Module& module);
  void visit(const CellVisit& visit, Warnings& warnings);

  // The patterns as MXM patterns of at most 32 channels, for samples imported at `rateFactors`
  // times their rate: sample offsets count the values imported. Warns where a long one-shot
  // sample's sound drifts in time from XM players' by the rounding of the replayer's step.
  std::vector<modfile::Pattern> patterns(const std::vector<std::vector<SampleRate>>& rateFactors,
                                         Warnings& warnings) const;

 private:
  // A sample offset command played, or a note started by one.
  struct Offset {
    Place place;
    int pattern;
    int parameter;    // the cell's
    int memory;       // XM players' offset memory once the cell is read
    bool startsNote;  // of `sample`
    SampleRef sample{};
  };
  // A note started on a sample, and the frames it sounds.
  struct NoteStart {
    Place place;
    SampleRef sample;
    int note;
    double frames;
  };
  const Module& module_;
  std::vector<int> memory_;  // each channel's offset memory
  std::vector<Offset> offsets_;
  std::map<std::tuple<int, int, int>, std::uint8_t> notes_;  // (pattern, row, channel): played
  std::vector<NoteStart> started_;
  std::vector<long> sounding_;  // each channel's note in started_, -1 when none
};

}  // namespace brackleton::xm
