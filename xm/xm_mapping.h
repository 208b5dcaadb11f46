#pragma once
// What the two formats share and how their numbers meet: effect numbers, the auto-vibrato
// waveforms, relative pitch, and the period bounds an imported song gets.
#include <cstdint>
#include <string>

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

// The pan slide's parameter. XM's Pxy slides right by x, else left by y; the replayer's
// slides left by the high nibble, else right by the low one.
std::uint8_t PanSlideFromXm(std::uint8_t parameter);
std::uint8_t PanSlideToXm(std::uint8_t parameter);

}  // namespace brackleton::xm
