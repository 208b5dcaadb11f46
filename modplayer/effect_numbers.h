#pragma once
// Effect numbers that code outside the command table looks at.
#include <cstdint>

namespace brackleton::effect {

inline constexpr std::uint8_t kTonePortamento = 0x03;
inline constexpr std::uint8_t kTonePortamentoVolumeSlide = 0x05;
inline constexpr std::uint8_t kSampleOffset = 0x09;
inline constexpr std::uint8_t kKeyOffAtTick = 0x14;
inline constexpr std::uint8_t kNoteDelay = 0x31;

// Volume bytes from this one up are the volume column's tone portamento.
inline constexpr std::uint8_t kVolumeTonePortamento = 0xF0;

}  // namespace brackleton::effect
