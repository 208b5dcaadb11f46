#pragma once
// XM's commands by number, as the file holds them: the effect column's letters (digits, then
// A = 10 ...), the extended command's sub-commands (Exy by x) and the volume column's bytes.
// Numbers of the module format's own come from modplayer/effect_numbers.h.
#include <cstdint>

namespace brackleton::xm::command {

inline constexpr std::uint8_t kArpeggio = 0x00;
inline constexpr std::uint8_t kPortamentoUp = 0x01;
inline constexpr std::uint8_t kPortamentoDown = 0x02;
inline constexpr std::uint8_t kTonePortamento = 0x03;
inline constexpr std::uint8_t kVibrato = 0x04;
inline constexpr std::uint8_t kTonePortamentoVolumeSlide = 0x05;
inline constexpr std::uint8_t kVibratoVolumeSlide = 0x06;
inline constexpr std::uint8_t kTremolo = 0x07;
inline constexpr std::uint8_t kSetPan = 0x08;
inline constexpr std::uint8_t kSampleOffset = 0x09;
inline constexpr std::uint8_t kVolumeSlide = 0x0A;
inline constexpr std::uint8_t kPositionJump = 0x0B;
inline constexpr std::uint8_t kSetVolume = 0x0C;
inline constexpr std::uint8_t kPatternBreak = 0x0D;  // row in two decimal digits
inline constexpr std::uint8_t kExtended = 0x0E;      // Exy: sub-command x, argument y
inline constexpr std::uint8_t kSetSpeedOrTempo = 0x0F;
inline constexpr std::uint8_t kSetGlobalVolume = 0x10;      // G
inline constexpr std::uint8_t kGlobalVolumeSlide = 0x11;    // H
inline constexpr std::uint8_t kKeyOff = 0x14;               // K
inline constexpr std::uint8_t kSetEnvelopePosition = 0x15;  // L
inline constexpr std::uint8_t kPanSlide = 0x19;             // P: right by x, else left by y
inline constexpr std::uint8_t kMultiRetrigger = 0x1B;       // R
inline constexpr std::uint8_t kTremor = 0x1D;               // T
inline constexpr std::uint8_t kExtraFinePortamento = 0x21;  // X: X1y up, X2y down
inline constexpr std::uint8_t kHighest = 35;                // Z

// Speeds below this, tempos from it on.
inline constexpr std::uint8_t kLowestTempo = 0x20;

// The extended command's sub-commands (the parameter's high nibble).
namespace extended {
inline constexpr std::uint8_t kFinePortamentoUp = 0x1;
inline constexpr std::uint8_t kFinePortamentoDown = 0x2;
inline constexpr std::uint8_t kPatternLoop = 0x6;  // E60 marks the row, E6x loops x times
inline constexpr std::uint8_t kSetFinetune = 0x5;
inline constexpr std::uint8_t kSetCoarsePan = 0x8;
inline constexpr std::uint8_t kRetrigger = 0x9;
inline constexpr std::uint8_t kFineVolumeUp = 0xA;
inline constexpr std::uint8_t kFineVolumeDown = 0xB;
inline constexpr std::uint8_t kNoteCut = 0xC;
inline constexpr std::uint8_t kNoteDelay = 0xD;
inline constexpr std::uint8_t kPatternDelay = 0xE;
}  // namespace extended

// Whether the cell's command is Exy with sub-command x.
constexpr bool IsExtended(std::uint8_t effect, std::uint8_t parameter, std::uint8_t x) {
  return effect == kExtended && (parameter >> 4) == x;
}

// The volume column: a command in the high nibble, its argument in the low one.
namespace volume {
inline constexpr std::uint8_t kSetLowest = 0x10;  // 0x10 + v sets volume v
inline constexpr std::uint8_t kSetHighest = 0x50;
inline constexpr std::uint8_t kSlideDown = 0x60;
inline constexpr std::uint8_t kSlideUp = 0x70;
inline constexpr std::uint8_t kFineDown = 0x80;
inline constexpr std::uint8_t kFineUp = 0x90;
inline constexpr std::uint8_t kVibratoSpeed = 0xA0;
inline constexpr std::uint8_t kVibrato = 0xB0;
inline constexpr std::uint8_t kSetPan = 0xC0;  // pan = argument x 16
inline constexpr std::uint8_t kPanSlideLeft = 0xD0;
inline constexpr std::uint8_t kPanSlideRight = 0xE0;
inline constexpr std::uint8_t kTonePortamento = 0xF0;

// Whether the byte names a command: 0x10..0x50 and 0x60 on (0x51..0x5F and below 0x10 do
// nothing in XM players).
constexpr bool IsCommand(std::uint8_t byte) {
  return (byte >= kSetLowest && byte <= kSetHighest) || byte >= kSlideDown;
}
}  // namespace volume

}  // namespace brackleton::xm::command

namespace brackleton::xm {
// The names the comparison tool reads cells by.
inline constexpr std::uint8_t kExtendedCommand = command::kExtended;
inline constexpr std::uint8_t kHighestCommand = command::kHighest;
}  // namespace brackleton::xm
