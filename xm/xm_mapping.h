#pragma once
// What the two formats share and how their numbers meet: effect numbers, the auto-vibrato
// waveforms, relative pitch, and the period bounds an imported song gets.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "xm/xm_module.h"

namespace brackleton::xm {

// Period bounds of imported songs: linear periods span the notes and slides of XM's linear
// table; inverse ones stay at or above 100, where the step rule changes.
inline constexpr std::int32_t kLinearLowestPeriod = -18432;
inline constexpr std::int32_t kLinearHighestPeriod = 24576;
inline constexpr std::int32_t kInverseLowestPeriod = 100;
inline constexpr std::int32_t kInverseHighestPeriod = 131072;

// The letter a tracker shows for command `effect` (0..35): "0".."9", "A".."Z".
std::string CommandName(unsigned effect);

// XM's auto-vibrato type (0 sine, 1 square, 2 ramp down, 3 ramp up) as the replayer's
// waveform table, and back.
std::uint8_t WaveformFromXm(std::uint8_t vibratoType);
std::uint8_t WaveformToXm(std::uint8_t waveform);

// Pans. FastTracker 2 pans by a square-root law (left gain sqrt((256 - p) / 256), right
// sqrt(p / 256), p from 0 to 255), and XM players follow it for songs saved by it or by trackers
// that do the same (MilkyTracker and OpenMPT of recent years, which name their version); for
// songs from other trackers they pan linearly, as the replayer does ((255 - p) / 255, p / 255).
bool SquareRootPans(const Module& module);

// The pan slide's parameter for a song of MXM's rules: XM's Pxy slides right by x, else left
// by y; MXM's rules slide left by the high nibble, else right by the low one.
std::uint8_t PanSlideToXm(std::uint8_t parameter);

// Arpeggio, for a song of MXM's rules. XM players play the note on a row's first tick and then
// take the offset from the tick's place in the row, counted down from the speed (at speed 6:
// note, + y, + x, note, + y, + x); MXM's rules step through note, + high nibble, + low nibble
// on every tick of a row with the command, from where the channel's step stands (0 at a note's
// start). For a row of `ticks` ticks at speed `speed` whose step starts at `step`: the XM
// parameter that plays the same offsets, or the closest (the fewest ticks apart, then the lowest
// parameter); `exact` says whether it is the same. Any thread.
class ArpeggioMap {
 public:
  std::uint8_t toXm(std::uint8_t parameter, int step, int ticks, int speed, bool& exact);
};

}  // namespace brackleton::xm
