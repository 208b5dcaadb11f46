#include "xm/song_walk.h"

#include <algorithm>
#include <vector>

namespace brackleton::xm {
namespace {

using command::IsExtended;
using command::kLowestTempo;
using command::kPatternBreak;
using command::kPositionJump;
using command::kSetSpeedOrTempo;
namespace extended = command::extended;
constexpr int kMaxRowsWalked = 65536;

}  // namespace

void WalkSong(const Module& m, const std::function<void(const CellVisit&)>& visit) {
  if (m.orders.empty()) return;
  const auto channels = static_cast<std::size_t>(m.channels);
  std::vector<bool> entered(m.orders.size(), false);
  std::vector<int> instrument(channels, 0);
  // Loop rows and counts belong to the channel and last across orders, as in XM players.
  std::vector<int> loopRow(channels, 0);
  std::vector<int> loopCount(channels, 0);
  static const Pattern kEmpty{};
  std::size_t order = 0;
  int row = 0;
  // The row the next order starts at, or a loop goes back to: one for the whole song, written
  // by whichever channel's command comes last, and kept until an order is entered (so after a
  // loop the next pattern starts at the loop's row).
  int breakRow = 0;
  // The header may hold more than a module can: the walk keeps time as the import plays it.
  int speed = std::min<int>(m.speed, 255), tempo = std::min<int>(m.bpm, 255);
  entered[0] = true;
  for (int walked = 0; walked < kMaxRowsWalked; ++walked) {
    const int number = m.orders[order];
    const Pattern& pattern = static_cast<std::size_t>(number) < m.patterns.size()
                                 ? m.patterns[static_cast<std::size_t>(number)]
                                 : kEmpty;
    if (row >= pattern.rowCount) row = 0;
    // Speed, tempo and pattern delay act on the row they are in; the rightmost pattern delay
    // (E0 included) is the one that counts.
    int delay = 0;
    for (int c = 0; c < m.channels; ++c) {
      const Cell& cell = pattern.at(row, c, m.channels);
      if (cell.effect == kSetSpeedOrTempo && cell.parameter >= kLowestTempo) tempo = cell.parameter;
      if (cell.effect == kSetSpeedOrTempo && cell.parameter > 0 && cell.parameter < kLowestTempo)
        speed = cell.parameter;
      if (IsExtended(cell.effect, cell.parameter, extended::kPatternDelay))
        delay = cell.parameter & 0x0F;
    }
    int jumpOrder = -1;
    bool jump = false, loop = false;
    for (int c = 0; c < m.channels; ++c) {
      const auto ch = static_cast<std::size_t>(c);
      const Cell& cell = pattern.at(row, c, m.channels);
      if (cell.instrument != 0) instrument[ch] = cell.instrument;
      visit({static_cast<int>(order), number, row, c, cell, instrument[ch], speed, tempo, delay});
      if (cell.effect == kPositionJump) {
        jumpOrder = cell.parameter;
        breakRow = 0;
        jump = true;
      } else if (cell.effect == kPatternBreak) {
        breakRow = (cell.parameter >> 4) * 10 + (cell.parameter & 0x0F);
        jump = true;
      } else if (IsExtended(cell.effect, cell.parameter, extended::kPatternLoop)) {
        const int x = cell.parameter & 0x0F;
        int& count = loopCount[ch];
        if (x == 0) {
          loopRow[ch] = row;
        } else if (count == 0 || --count > 0) {
          if (count == 0) count = x;
          breakRow = loopRow[ch];
          loop = true;
        }
      }
    }
    ++row;
    if (loop) row = breakRow;
    if (row < pattern.rowCount && !jump) continue;
    row = breakRow;
    breakRow = 0;
    std::size_t next = jumpOrder >= 0 ? static_cast<std::size_t>(jumpOrder) : order + 1;
    if (next >= m.orders.size()) next = m.restart < m.orders.size() ? m.restart : 0;
    if (entered[next]) return;
    entered[next] = true;
    order = next;
  }
}

// Notes and instruments count from 1: note 49 on instrument 3 reads entry 48 of instruments[2]. On
// false, out keeps its value.
bool SampleOf(const Module& m, const CellVisit& v, SampleRef& out) {
  const int note = v.cell.note;
  if (note < 1 || note > 96 || v.instrument < 1 ||
      static_cast<std::size_t>(v.instrument) > m.instruments.size())
    return false;
  const Instrument& instrument = m.instruments[static_cast<std::size_t>(v.instrument - 1)];
  const std::size_t s = instrument.sampleMap[static_cast<std::size_t>(note - 1)];
  if (s >= instrument.samples.size()) return false;
  out = {static_cast<std::size_t>(v.instrument - 1), s};
  return true;
}

bool StartsNote(const Module& m, const CellVisit& v) {
  const Cell& c = v.cell;
  SampleRef sample;
  return SampleOf(m, v, sample) && c.effect != command::kTonePortamento &&
         c.effect != command::kTonePortamentoVolumeSlide &&
         (c.volume & 0xF0) != command::volume::kTonePortamento;
}

}  // namespace brackleton::xm
