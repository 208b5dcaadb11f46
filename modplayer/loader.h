#pragma once
#include <cstddef>
#include <cstdint>

#include "modplayer/module_player.h"

namespace brackleton {

struct LoadResult {
  bool accepted;
  const char* reason;  // why a module was refused: a static string, null when accepted
};

// Prepares `player` for the module in `image` (size bytes): clears the whole record, sets the
// master volume to 64, checks the image, copies the header with addresses, delta-decodes the
// sample data in place once (clearing the flag in the image) and builds the waveform tables.
// The image must stay in place and writable while the player uses it. Main thread, before the
// audio thread renders.
//
// An accepted module satisfies everything the rest of the replayer relies on, so no module
// can make it read outside the image, divide by zero or loop for ever:
// - channel count 1..32, song length 1..256, every order entry names a present pattern;
// - every pattern's rows lie inside the image; rows hold entries in ascending channel order
//   below the channel count (a row that does not is ended at the offending entry);
// - every instrument offset that is non-zero points at a record whose sample headers lie
//   inside the image; every sample header's data index names a present data item whose
//   end + 1 values (8- or 16-bit) lie inside the image;
// - envelope last points, sustain points and loop points are below 12 or 255 (none).
// A refused module leaves the record cleared and not playing.
LoadResult LoadModule(ModulePlayer& player, std::uint8_t* image, std::size_t size);

// Fills the four waveform tables: sine, ramp up, square, ramp down, 256 entries each.
void BuildWaveTables(ModulePlayer& player);

}  // namespace brackleton
