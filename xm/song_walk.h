#pragma once
// One pass through an XM song in the order XM players play it, up to where the song enters an
// order it has played (as mxm render's one pass): position jumps and pattern breaks; pattern
// loops with their counts kept by each channel across orders; one row for the next order or a
// loop to start at, written by the last channel that names one (a loop's row also starts the
// next order when the row breaks or the pattern ends). What the importer learns from it: which
// instrument a note without one plays, which samples sound at which pitches, and where a case
// first occurs.
#include <functional>

#include "xm/xm_module.h"

namespace brackleton::xm {

struct CellVisit {
  int order;    // order position
  int pattern;  // pattern number
  int row;
  int channel;
  const Cell& cell;
  int instrument;  // the channel's instrument once this cell is read: the cell's, else the last
                   // one given on the channel (0: none yet)
  int speed;       // ticks per row of this row, its own speed command included
  int tempo;       // likewise
  int delay;       // rows of pattern delay (the rightmost EEx) that extend it
};

// Calls `visit` for every cell of every row played, channel by channel, row by row. A pattern
// the order list names but the file lacks plays as empty rows; rows are not walked twice
// beyond a bound of 65,536 rows in all. Any thread.
void WalkSong(const Module& module, const std::function<void(const CellVisit&)>& visit);

// The sample a visited cell's note plays, as instrument and sample index from 0; false when
// it plays none (no note, no instrument, a note the instrument maps to no sample). A note with
// tone portamento counts: the sample sounding slides to its pitch.
struct SampleRef {
  std::size_t instrument;
  std::size_t sample;
};
bool SampleOf(const Module& module, const CellVisit& visit, SampleRef& out);

// Whether the cell's note starts its sample anew: it plays one, without tone portamento.
bool StartsNote(const Module& module, const CellVisit& visit);

}  // namespace brackleton::xm
