#include "xm/low_notes.h"

namespace brackleton::xm {

Cell InRange(const Module& m, const CellVisit& v, bool& stays) {
  stays = false;
  Cell cell = v.cell;
  SampleRef ref;
  if (!SampleOf(m, v, ref)) return cell;
  const Instrument& instrument = m.instruments[ref.instrument];
  // The relative note as the nearest semitone to the relative pitch, as mxm export writes it
  // back: a fine tune beyond half a semitone counts as the next note.
  const int fromC0 = cell.note - 1 + ((RelativePitch(instrument.samples[ref.sample]) + 128) >> 8);
  if (fromC0 < -1) {
    cell.note = 0;
  } else if (fromC0 == -1) {
    // C-0's pitch is a semitone up; the note map must give the same sample there.
    if (cell.note < 96 && instrument.sampleMap[cell.note] == ref.sample)
      ++cell.note;
    else
      stays = true;
  }
  return cell;
}

}  // namespace brackleton::xm
