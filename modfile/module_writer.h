#pragma once
// Writes songs as MXM images. No SDL, no threads; allocates freely (tools and tests only).
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "modfile/song.h"

namespace brackleton::modfile {

// Why a song cannot be written: the first fault found, with where it is ("instrument 3,
// sample 1: loop starts at or past its end").
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The song as an image that LoadModule accepts, laid out as the game's module is: header,
// instrument records (each followed by its sample headers), patterns back to back, then the
// sample data block (8-bit area, then 16-bit area), then, when some name is not empty, the
// names block (kHasNames set; clear otherwise, whatever the song's flags say). Every sample gets
// its end + 1 values: the values played, then a copy of the loop start's value for a looped sample
// or 0 for a one-shot one. With kDeltaCoded in the flags the sample data are stored delta-coded.
//
// Throws WriteError for what the format cannot hold or the loader would refuse: counts beyond
// the format's limits, an order naming a missing pattern, a restart position outside the
// order list, speed or tempo 0, rules in the flags other than 0 and 1, rows longer than their
// pattern, entries out of channel order or for a channel not below the channel count, entry
// fields beyond a byte (a note beyond 97), more than 12 envelope points or a sustain or loop
// point beyond them, an auto-vibrato waveform above 3, sample flags other than 16-bit and one
// loop kind, a loop that does not start before the end, sample values outside their width,
// more than 2,048 samples in all, a name longer than 255 bytes or not UTF-8 text without
// control characters. Ranges the format leaves to the music (volumes, pans,
// envelope values, the note map, an envelope loop that starts after its end, as the loader
// takes it) are written as given.
std::vector<std::uint8_t> Write(const Song& song);

// The packed bytes of one row: its entries in the order given, then the terminating zero.
// Checks nothing.
std::vector<std::uint8_t> PackRow(const Row& row);

}  // namespace brackleton::modfile
