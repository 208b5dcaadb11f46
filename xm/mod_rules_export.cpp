/*
 * Walks the song once in play order, adding a warning for each case that will sound different and
 * collecting the arpeggio cells to rewrite. The predicates at the top judge one visited cell each;
 * the instrument of each channel's last note is the only playing state carried from row to row.
 * Patterns are changed only after the walk, so every visit reads the cells as they came.
 */
#include "xm/mod_rules_export.h"

#include <set>
#include <tuple>
#include <vector>

#include "xm/song_walk.h"
#include "xm/xm_commands.h"

namespace brackleton::xm {
namespace {

constexpr int kArpeggioSteps = 3;
constexpr std::uint32_t kOffsetUnit = 256;

bool PitchSlide(const Cell& c) {
  return ((c.effect == command::kPortamentoUp || c.effect == command::kPortamentoDown) &&
          c.parameter != 0) ||
         command::IsExtended(c.effect, c.parameter, command::extended::kFinePortamentoUp) ||
         command::IsExtended(c.effect, c.parameter, command::extended::kFinePortamentoDown);
}

bool SquareWave(const Cell& c) {
  const bool wave =
      c.effect == command::kExtended && ((c.parameter >> 4) == 0x4 || (c.parameter >> 4) == 0x7);
  // Only the low two bits choose the shape, so E46 counts just as E42 does.
  return wave && (c.parameter & 3) >= 2;
}

// The note's sample is looped and the offset lies at or past its end.
bool OffsetPastLoopedEnd(const Module& m, const CellVisit& v) {
  SampleRef ref;
  if (v.cell.effect != command::kSampleOffset || !StartsNote(m, v) || !SampleOf(m, v, ref))
    return false;
  const Sample& s = m.instruments[ref.instrument].samples[ref.sample];
  // The cell's own parameter is used, not a remembered one: 0x10 gives 4,096, past the end of a
  // looped sample of 4,096 values or fewer.
  return (s.type & kLoopMask) != 0 && v.cell.parameter * kOffsetUnit >= s.data.size();
}

}  // namespace

void ModRulesToXm(Module& m, Warnings& warnings, bool otherTrackers) {
  warnings.add(
      "ProTracker's PAL clock: XM players play the song's Amiga periods 0.9% (16 cents) higher");
  // A set, because a pattern played from several orders brings the same cell more than once, and a
  // second swap would undo the first.
  std::set<std::tuple<int, int, int>> swaps;
  std::vector<int> noteInstrument(static_cast<std::size_t>(m.channels), 0);
  WalkSong(m, [&](const CellVisit& v) {
    const Cell& c = v.cell;
    const Place place{v.order, v.row, v.channel};
    if (c.effect == command::kArpeggio && c.parameter != 0) {
      // At speed 6, tick 1 is step 5 % 3 = 2 counted down and 1 counted up, so swapping the steps
      // makes both agree. At speed 5, tick 2 is step 0 against 2, which no swap mends.
      if (v.speed % kArpeggioSteps == 0) {
        swaps.insert({v.pattern, v.row, v.channel});
      } else {
        warnings.add(
            "arpeggio at a speed that is no multiple of 3: XM players count its steps down from "
            "the speed, ProTracker up from the row's first tick",
            place);
      }
    }
    if (!otherTrackers && c.effect == command::kSetSpeedOrTempo &&
        c.parameter >= command::kLowestTempo)
      warnings.add(
          "a tempo from Fxx: XM players take it on its row's first tick, ProTracker on "
          "the next",
          place);
    if (!otherTrackers && PitchSlide(c))
      warnings.add(
          "pitch slides: XM players do not stop them at ProTracker's B-3 and C-1 of the sample's "
          "fine tune",
          place);
    if (SquareWave(c))
      warnings.add(
          "square vibrato or tremolo (E4x, E7x with x & 3 of 2 or 3): XM players start the "
          "square low, ProTracker high, and play waveform 3 otherwise",
          place);
    int& playing = noteInstrument[static_cast<std::size_t>(v.channel)];
    // `playing` is 0 until the channel's first note, so a number before it gives no warning.
    if (c.note == 0 && c.instrument != 0 && playing != 0 && c.instrument != playing)
      warnings.add(
          "a sample number without a note: XM players restore the playing sample's volume, "
          "ProTracker takes the new sample's",
          place);
    if (OffsetPastLoopedEnd(m, v))
      warnings.add(
          "a sample offset past a looped sample's end: XM players stop the note, ProTracker "
          "plays the loop",
          place);
    // Key-offs and lone numbers leave this alone, so later numbers are still compared with the
    // last real note's instrument.
    if (c.note != 0 && c.note < kKeyOff) playing = v.instrument;
  });
  for (const auto& [pattern, row, channel] : swaps) {
    Cell& c = m.patterns[static_cast<std::size_t>(pattern)]
                  .cells[static_cast<std::size_t>(row * m.channels + channel)];
    // 0x37 becomes 0x73.
    c.parameter = static_cast<std::uint8_t>((c.parameter & 0x0F) << 4 | c.parameter >> 4);
  }
}

}  // namespace brackleton::xm
