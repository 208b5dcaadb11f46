#pragma once
#include <cstddef>
#include <cstdint>

#include "modplayer/module_player.h"

namespace brackleton {

struct LoadResult {
  bool accepted;
  const char* reason;  // why a module was refused: a static string, null when accepted
};

// Why the module in `image` (size bytes) cannot be played, or null when it can: a static
// string, the first fault found. Reads only; any thread.
//
// An accepted module satisfies everything the rest of the replayer relies on, so no module
// can make it read outside the image, divide by zero or loop for ever. Checked before the
// image is touched (LoadModule leaves a refused image exactly as it was):
// - the image holds the whole header; channel count 1..32, song length 1..256, restart
//   position 0..255 (past the song length too: the song then continues at that entry),
//   instrument count 0..128, initial speed and tempo not 0, rules (flags bits 3..6) 0, 1 or 2,
//   rules 2 with Amiga (inverse) periods;
// - every pattern named by order entries 0 .. song length - 1 and by the restart position's
//   entry is present, has at least one row, and all its row-count packed rows lie inside the
//   image (fields included);
// - instruments 1 .. instrument count all have an address: one whose offset is 0 gets a
//   static record with no samples, so a note on it starts nothing. Each present record and
//   all its sample headers lie inside the image; its auto-vibrato waveform is 0..3;
// - each envelope's last point is below 12, and a loop whose end point can be reached (loop
//   end at or below the last point) starts at or below the last point; 0-tick points are
//   not refused, the envelope code guards them;
// - every sample header: data index below 2048 naming a present data item that holds
//   end + 1 values (8- or 16-bit) inside the image; end below 2^31; looped samples have
//   loop start below end; the run-time backwards bit 0x20 is clear;
// - the sample data block lies inside the image; when delta-coded it overlaps neither the
//   header nor any checked pattern or instrument record, so decoding cannot change them;
// - with kHasNames set, the names block (CheckNamesBlock) is well formed and inside the image.
// Offsets of 0 and offsets past the image become null addresses; checked entries never are.
// Not refused, bounded at play time instead: entries out of channel order or above the
// channel count (the row ends there), break rows past a pattern (entered at row 0), zero
// steps and positions past a sample's end (the mixer). Instruments above the count, patterns
// no order names and unused data items are not looked at.
const char* CheckModule(const std::uint8_t* image, std::size_t size);

// Prepares `player` for the module in `image` (size bytes): clears the whole record, sets the
// master volume to 64 and the widest mix path the processor offers (WidestMixPath), checks the
// image (CheckModule), copies the header with addresses, takes the module's rules and the
// command table they play by (CommandTableFor), delta-decodes the sample data in place
// once (DecodeSampleData) and builds the waveform tables. The image must stay in place and
// writable while the player uses it. Main thread, before the audio thread renders. A refused
// module leaves the record cleared (master volume 64) and not playing; StartPlayback then does
// nothing.
LoadResult LoadModule(ModulePlayer& player, std::uint8_t* image, std::size_t size);

// Copies the header of `image` (size bytes) into `header` with its offsets turned into
// addresses; instruments 1 .. count whose offset is 0 get a static record with no samples.
// Checks nothing: for an image CheckModule has accepted.
void CopyModuleHeader(ModuleHeader& header, const std::uint8_t* image, std::size_t size);

// Turns delta-coded sample data into plain values in place and clears the flag in the header,
// so a second call changes nothing. For an image CheckModule has accepted: its data block then
// overlaps nothing else.
void DecodeSampleData(std::uint8_t* image);

// Fills the four waveform tables: sine, ramp up, square, ramp down, 256 entries each.
void BuildWaveTables(ModulePlayer& player);

}  // namespace brackleton
