#pragma once
// Effect numbers and volume-column commands of the module format, by name. The replayer's
// note trigger looks at a few of them; the module writer, the song compiler and the tools
// use them all.
#include <cstdint>

namespace brackleton::effect {

// Numbers 0x00..0x23 follow the common tracker numbering; the sixteen extended commands
// have numbers of their own, 0x24 + x, with their argument in the parameter.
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
inline constexpr std::uint8_t kPatternBreak = 0x0D;
inline constexpr std::uint8_t kSetSpeedOrTempo = 0x0F;  // below 0x20 speed, from 0x20 tempo
inline constexpr std::uint8_t kSetGlobalVolume = 0x10;
inline constexpr std::uint8_t kGlobalVolumeSlide = 0x11;
inline constexpr std::uint8_t kKeyOffAtTick = 0x14;
inline constexpr std::uint8_t kSetEnvelopePosition = 0x15;
inline constexpr std::uint8_t kPanSlide = 0x19;
inline constexpr std::uint8_t kMultiRetrigger = 0x1B;
inline constexpr std::uint8_t kSetSyncValue = 0x1C;  // 0x20 and 0x33 do the same
inline constexpr std::uint8_t kTremor = 0x1D;
inline constexpr std::uint8_t kExtraFinePortamento = 0x21;  // 0x1y up, 0x2y down
inline constexpr std::uint8_t kFinePortamentoUp = 0x25;
inline constexpr std::uint8_t kFinePortamentoDown = 0x26;
inline constexpr std::uint8_t kGlissandoControl = 0x27;
inline constexpr std::uint8_t kVibratoWaveform = 0x28;
inline constexpr std::uint8_t kSetFinetune = 0x29;  // the MOD rules only
inline constexpr std::uint8_t kPatternLoop = 0x2A;
inline constexpr std::uint8_t kTremoloWaveform = 0x2B;
inline constexpr std::uint8_t kSetCoarsePan = 0x2C;
inline constexpr std::uint8_t kRetrigger = 0x2D;
inline constexpr std::uint8_t kFineVolumeUp = 0x2E;
inline constexpr std::uint8_t kFineVolumeDown = 0x2F;
inline constexpr std::uint8_t kNoteCutAtTick = 0x30;
inline constexpr std::uint8_t kNoteDelay = 0x31;
inline constexpr std::uint8_t kPatternDelay = 0x32;

// Under S3M's rules three numbers the MXM rules leave idle hold Scream Tracker 3's own
// commands; the rest keep their meaning, though some act as Scream Tracker 3's do (fine
// slides inside the volume slide and the portamentos, one memory shared between them).
inline constexpr std::uint8_t kS3mSetSpeed = 0x0E;       // Axx: any speed, 0 ignored
inline constexpr std::uint8_t kS3mTempoSlide = 0x12;     // T0x slower by x a tick, T1x faster
inline constexpr std::uint8_t kS3mFineVibrato = 0x13;    // Uxy: vibrato a quarter as deep
inline constexpr std::uint8_t kS3mSpecialRecall = 0x16;  // S00: the S command in the memory

// The commands whose zero parameter takes the one memory Scream Tracker 3 keeps for them all
// (D, E, F, I, J, K, L, Q, R, and S through S3mSpecialByte and kS3mSpecialRecall); H and U
// share one of their own.
constexpr bool SharesS3mMemory(unsigned number) {
  switch (number) {
    case kVolumeSlide:
    case kPortamentoDown:
    case kPortamentoUp:
    case kTremor:
    case kArpeggio:
    case kVibratoVolumeSlide:
    case kTonePortamentoVolumeSlide:
    case kMultiRetrigger:
    case kTremolo:
      return true;
    default:
      return false;
  }
}

// Scream Tracker 3's Sxy as the command the replayer plays for it (S3x and S4x: sine, ramp
// down, square; the random wave as a sine; a ramp down lowers the pitch, the replayer's rising
// period wave, and the volume, its falling one). False for the sub-commands that play nothing
// here: filter, fine tune, old stereo, funk repeat and the unused ones.
struct S3mSpecialCommand {
  std::uint8_t effect;
  std::uint8_t parameter;
};
constexpr bool S3mSpecial(std::uint8_t xy, S3mSpecialCommand& out) {
  const std::uint8_t y = xy & 15;
  const std::uint8_t wave = (y & 3) == 3 ? 0 : y & 3;
  switch (xy >> 4) {
    case 0x1:
      out = {kGlissandoControl, y};
      return true;
    case 0x3:
      out = {kVibratoWaveform, wave};
      return true;
    case 0x4:
      out = {kTremoloWaveform, static_cast<std::uint8_t>(wave == 1 ? 3 : wave)};
      return true;
    case 0x8:
      out = {kSetCoarsePan, y};
      return true;
    case 0xB:
      out = {kPatternLoop, y};
      return true;
    case 0xC:
      out = {kNoteCutAtTick, y};
      return true;
    case 0xD:
      out = {kNoteDelay, y};
      return true;
    case 0xE:
      out = {kPatternDelay, y};
      return true;
    default:
      return false;
  }
}

// The Sxy that S3mSpecial turns into `effect` and `parameter`; 0 for any other command.
constexpr std::uint8_t S3mSpecialByte(std::uint8_t effect, std::uint8_t parameter) {
  const auto with = [parameter](unsigned x) {
    return static_cast<std::uint8_t>(x << 4 | (parameter & 15));
  };
  switch (effect) {
    case kGlissandoControl:
      return with(0x1);
    case kVibratoWaveform:
      return with(0x3);
    case kTremoloWaveform:
      return static_cast<std::uint8_t>(0x40 | (parameter == 3 ? 1 : parameter & 15));
    case kSetCoarsePan:
      return with(0x8);
    case kPatternLoop:
      return with(0xB);
    case kNoteCutAtTick:
      return with(0xC);
    case kNoteDelay:
      return with(0xD);
    case kPatternDelay:
      return with(0xE);
    default:
      return 0;
  }
}

// Volume bytes from this one up are the volume column's tone portamento.
inline constexpr std::uint8_t kVolumeTonePortamento = 0xF0;

// The extended commands: kExtendedBase + x for x = 0..15.
inline constexpr std::uint8_t kExtendedBase = 0x24;
inline constexpr std::uint8_t kExtendedLast = 0x33;

// Numbers below the extended commands that name no command, and every number from 0x34 on:
// the replayer does nothing for them.
constexpr bool NamesNoCommand(unsigned number) {
  switch (number) {
    case 0x0E:
    case 0x12:
    case 0x13:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x1A:
    case 0x1E:
    case 0x1F:
    case 0x22:
    case 0x23:
      return true;
    default:
      return number > kExtendedLast;
  }
}

}  // namespace brackleton::effect

namespace brackleton::volume_column {

// A volume byte is a command in the high nibble and its argument in the low one.
inline constexpr std::uint8_t kSetVolume = 0x10;  // 0x10 + v sets volume v, 0..64 (0x50 is 64)
inline constexpr std::uint8_t kSlideDown = 0x60;
inline constexpr std::uint8_t kSlideUp = 0x70;
inline constexpr std::uint8_t kFineDown = 0x80;
inline constexpr std::uint8_t kFineUp = 0x90;
inline constexpr std::uint8_t kVibratoSpeed = 0xA0;
inline constexpr std::uint8_t kVibrato = 0xB0;  // with depth
inline constexpr std::uint8_t kSetPan = 0xC0;   // pan = argument x 17
inline constexpr std::uint8_t kPanSlideLeft = 0xD0;
inline constexpr std::uint8_t kPanSlideRight = 0xE0;
inline constexpr std::uint8_t kTonePortamento = 0xF0;

}  // namespace brackleton::volume_column
