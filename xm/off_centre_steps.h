#pragma once
// Under the MXM rules the replayer changes a voice at the first frame of a tick: a new note
// replaces the sounding one, a volume takes its new value. XM players glide into each change over a
// few milliseconds. On a wave that stays well off zero for that long (a pulse wave, a slow bass)
// each change is then a step in a mixer that does not glide (the MXM rules'), a thump low enough to
// outweigh the note's pitch in a short row. Under XM's rules the mixer glides too; the comparison
// tool still names the cells.
#include <cstddef>
#include <map>
#include <tuple>
#include <vector>

#include "xm/conversion.h"
#include "xm/song_walk.h"
#include "xm/xm_module.h"

namespace brackleton::xm {

// Output frames an XM player's glide takes (about 6 ms at 44,100 Hz).
inline constexpr int kGlideFrames = 256;

// Finds, cell by cell in the order the song plays them (song_walk.h), every cell that changes
// its channel's voice or volume at a tick (a note, key-off or instrument number; a volume,
// volume slide, tremolo, tremor, key-off or cut command) while the channel's sample, at its
// note's pitch, averages at least half its peak over some glide's worth of values. One per
// walk, one thread.
class OffCentreStepFinder {
 public:
  explicit OffCentreStepFinder(const Module& module);
  // Whether the visited cell steps so, and on which sample.
  bool steps(const CellVisit& visit, SampleRef& sample);

 private:
  struct Voice {
    bool on = false;
    SampleRef sample{};
    int note = 0;
  };
  const Module& module_;
  std::vector<Voice> voices_;
  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, bool> known_;
};

// Every cell (order, row, channel) the finder finds in the whole song. Any thread.
std::vector<Place> OffCentreSteps(const Module& module);

}  // namespace brackleton::xm
