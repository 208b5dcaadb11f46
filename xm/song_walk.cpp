/*
 * Steps through a module's order list and hands each cell to a callback with the instrument,
 * speed, tempo and delay in force. A row is read twice, first for timing, then to visit cells and
 * gather jumps, breaks and loops, which choose the next row after the last channel.
 */
#include "xm/song_walk.h"

#include <algorithm>
#include <vector>

namespace brackleton::xm {
namespace {

// Two loop ends on one channel share a counter and can send the walk back forever inside one
// order, so the rows are bounded.
constexpr int kMaxRowsWalked = 65536;
constexpr std::uint8_t kPositionJump = 0x0B;
constexpr std::uint8_t kPatternBreak = 0x0D;
constexpr unsigned kPatternLoop = 0x6;
constexpr unsigned kPatternDelay = 0xE;
constexpr std::uint8_t kSetSpeed = 0x0F;
constexpr int kLowestTempo = 32;
constexpr std::uint8_t kTonePortamento = 0x03;
constexpr std::uint8_t kTonePortamentoSlide = 0x05;
constexpr std::uint8_t kVolumeTonePortamento = 0xF0;

}  // namespace

void WalkSong(const Module& m, const std::function<void(const CellVisit&)>& visit) {
  if (m.orders.empty()) return;
  std::vector<bool> entered(m.orders.size(), false);
  std::vector<int> instrument(static_cast<std::size_t>(m.channels), 0);
  std::vector<int> loopRow(static_cast<std::size_t>(m.channels), 0);
  std::vector<int> loopCount(static_cast<std::size_t>(m.channels), 0);
  static const Pattern kEmpty{};
  std::size_t order = 0;
  int row = 0;
  // The header may hold more than a module can: the walk keeps time as the import plays it.
  int speed = std::min<int>(m.speed, 255), tempo = std::min<int>(m.bpm, 255);
  entered[0] = true;
  for (int walked = 0; walked < kMaxRowsWalked; ++walked) {
    const int number = m.orders[order];
    const Pattern& pattern = static_cast<std::size_t>(number) < m.patterns.size()
                                 ? m.patterns[static_cast<std::size_t>(number)]
                                 : kEmpty;
    // A break can name a row up to 165, and a loop start kept from a longer pattern can lie past
    // this one's end.
    if (row >= pattern.rowCount) row = 0;
    int jumpOrder = -1, breakRow = -1, loopTo = -1, delay = 0;
    // Speed, tempo and pattern delay act on the row they are in.
    for (int c = 0; c < m.channels; ++c) {
      const Cell& cell = pattern.at(row, c, m.channels);
      // F00 changes nothing, 0x1F is speed 31 and 0x20 is tempo 32.
      if (cell.effect == kSetSpeed && cell.parameter >= kLowestTempo) tempo = cell.parameter;
      if (cell.effect == kSetSpeed && cell.parameter > 0 && cell.parameter < kLowestTempo)
        speed = cell.parameter;
      if (cell.effect == kExtendedCommand && (cell.parameter >> 4) == kPatternDelay && delay == 0)
        delay = cell.parameter & 0x0F;
    }
    for (int c = 0; c < m.channels; ++c) {
      const Cell& cell = pattern.at(row, c, m.channels);
      if (cell.instrument != 0) instrument[static_cast<std::size_t>(c)] = cell.instrument;
      visit({static_cast<int>(order), number, row, c, cell, instrument[static_cast<std::size_t>(c)],
             speed, tempo, delay});
      if (cell.effect == kPositionJump) {
        jumpOrder = cell.parameter;
        breakRow = 0;
      } else if (cell.effect == kPatternBreak) {
        // A break keeps the order an earlier channel jumped to: B05 then D10 gives order 5, row
        // 10, but D10 then B05 gives row 0.
        if (jumpOrder < 0) jumpOrder = static_cast<int>(order) + 1;
        breakRow = (cell.parameter >> 4) * 10 + (cell.parameter & 0x0F);
      } else if (cell.effect == kExtendedCommand && (cell.parameter >> 4) == kPatternLoop) {
        const int x = cell.parameter & 0x0F;
        int& count = loopCount[static_cast<std::size_t>(c)];
        if (x == 0) {
          loopRow[static_cast<std::size_t>(c)] = row;
        } else if (count < x) {
          // E62 goes back at counts 0 and 1 and clears the counter at 2, so the section plays
          // three times.
          ++count;
          loopTo = loopRow[static_cast<std::size_t>(c)];
        } else {
          count = 0;
        }
      }
    }
    // A jump or break beats a loop on its row, though the loop's counter has already moved.
    if (loopTo >= 0 && jumpOrder < 0) {
      row = loopTo;
      continue;
    }
    if (jumpOrder < 0 && row + 1 < pattern.rowCount) {
      ++row;
      continue;
    }
    std::size_t next = jumpOrder >= 0 ? static_cast<std::size_t>(jumpOrder) : order + 1;
    if (next >= m.orders.size()) next = m.restart < m.orders.size() ? m.restart : 0;
    // A jump to the order now playing ends the walk too; pattern loops went back above without
    // entering an order.
    if (entered[next]) return;
    entered[next] = true;
    order = next;
    row = breakRow >= 0 ? breakRow : 0;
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

// Tone portamento can stand in either column: effects 3 and 5, or volume bytes from 0xF0 up.
bool StartsNote(const Module& m, const CellVisit& v) {
  const Cell& c = v.cell;
  SampleRef sample;
  return SampleOf(m, v, sample) && c.effect != kTonePortamento &&
         c.effect != kTonePortamentoSlide && (c.volume & 0xF0) != kVolumeTonePortamento;
}

}  // namespace brackleton::xm
