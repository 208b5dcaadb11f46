#pragma once
// Drives the real replayer one tick at a time over a song whose rows the test hands in as it
// goes. The song is written with a single pattern of one row and loaded by LoadModule;
// playback starts with StartPlayback, and every tick is ProcessTick. Row() writes its entries
// into that one row just before the tick that reads it, so rows are read, notes triggered and
// commands run exactly as in any song, and tests compare channel state tick by tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/module_format.h"
#include "modplayer/module_player.h"
#include "modplayer/sequencer.h"

namespace brackleton::test {

using modfile::Entry;
using modfile::Envelope;
using modfile::EnvelopePoint;
using modfile::Instrument;
using modfile::Row;
using modfile::Sample;
using modfile::Song;

class Harness {
 public:
  // Plays `song` with its patterns and order list replaced by the one-row pattern.
  explicit Harness(Song song) : owner_(std::make_unique<ModulePlayer>()), player(*owner_) {
    song.orders = {0};
    song.restartPosition = 0;
    modfile::Pattern slot;
    slot.rowCount = 1;
    slot.packedRows.assign(kRowRoom, 0);  // an empty row, then room for the longest one
    song.patterns = {slot};
    image_ = modfile::Write(song);
    rowAt_ = ReadU32(image_.data() + header::kPatternOffsets) + pattern::kRows;
    const LoadResult result = LoadModule(player, image_.data(), image_.size());
    EXPECT_TRUE(result.accepted) << (result.reason ? result.reason : "");
    StartPlayback(player, 0);
  }

  Channel& channel(int c) { return player.channels[c]; }

  // Runs the rest of the current row's ticks, then the row tick that reads these entries
  // (any order; a channel without one has no entry). Ticks after it read empty rows.
  void Row(std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.channel < b.channel; });
    const std::vector<std::uint8_t> packed = modfile::PackRow(entries);
    ASSERT_LE(packed.size(), kRowRoom);
    std::copy(packed.begin(), packed.end(), image_.begin() + static_cast<std::ptrdiff_t>(rowAt_));
    // A row lasts at most 255 ticks, 256 times over with a pattern delay.
    for (int ticks = 0;; ++ticks) {
      ASSERT_LT(ticks, 256 * 256) << "no row was read";
      ProcessTick(player);
      if (player.newRow) break;
    }
    image_[rowAt_] = 0;
  }

  // One more tick.
  void Tick() { ProcessTick(player); }

  // The record of instrument n (1-based) in the loaded image, for changes no valid song has.
  std::uint8_t* instrumentRecord(int n) {
    return image_.data() + ReadU32(image_.data() + header::kInstrumentOffsets + 4 * (n - 1));
  }

 private:
  static constexpr std::size_t kRowRoom = 32 * 6 + 1;  // 32 entries of every field, the end

  std::vector<std::uint8_t> image_;
  std::size_t rowAt_ = 0;
  std::unique_ptr<ModulePlayer> owner_;

 public:
  ModulePlayer& player;
};

// An instrument of one looped 8-bit sample at the given default volume and pan.
inline Instrument PlainInstrument(std::uint8_t volume = 64, std::uint8_t pan = 128,
                                  std::int16_t relativePitch = 0) {
  Instrument instrument;
  instrument.samples.push_back(Sample{.data = std::vector<int>(64, 0),
                                      .flags = kForwardLoop,
                                      .volume = volume,
                                      .pan = pan,
                                      .relativePitch = relativePitch});
  return instrument;
}

}  // namespace brackleton::test
