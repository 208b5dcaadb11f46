#pragma once
// What an MXM image is: its byte layout (little-endian fields, no alignment, offsets from the
// first byte), its flags and the limits of what it can hold. The loader, the module reader and
// writer, the song compiler and the XM conversions all take them from here.
#include <cstdint>

namespace brackleton {

inline constexpr std::uint8_t kModuleMagic[4] = {'M', 'X', 'M', 0};
inline constexpr std::uint32_t kHeaderSize = 0x2750;  // bytes of the module header

// Module header flags.
inline constexpr std::uint16_t kLinearPeriods = 0x0001;
inline constexpr std::uint16_t kKeepChannelPan = 0x0002;
inline constexpr std::uint16_t kDeltaCoded = 0x0004;
// Bits 3..6: which tracker's rules the replayer plays the song by. Rules 0 are the format's
// own; rules 1 are XM's, so an imported XM cell stays the cell it was; rules 2 are ProTracker's
// for MOD songs, XM's where the two trackers agree; rules 3 are Scream Tracker 3's, for
// imported S3M songs. Other values are refused.
inline constexpr std::uint16_t kRulesShift = 3;
inline constexpr std::uint16_t kRulesMask = 0x0078;
inline constexpr std::uint8_t kRulesMxm = 0;
inline constexpr std::uint8_t kRulesXm = 1;
inline constexpr std::uint8_t kRulesMod = 2;
inline constexpr std::uint8_t kRulesS3m = 3;
inline constexpr std::uint8_t kHighestRules = kRulesS3m;
constexpr bool KnownRules(std::uint8_t rules) {
  return rules <= kHighestRules;
}
// Bit 7: a names block (the `names` namespace below) follows the sample data block. The
// replayer never reads it; readers that do not know the bit skip the bytes as unreferenced.
inline constexpr std::uint16_t kHasNames = 0x0080;

// Bit 8, under the XM rules: the song was saved by a tracker whose own mixing XM players copy
// for its songs (pans by a square-root law, quick changes gliding over 5 ms and slides over the
// tick). Without it pans are straight and every change glides over a millisecond or less, as XM
// players mix other trackers' songs. Unread under other rules.
inline constexpr std::uint16_t kSquareRootMixing = 0x0100;
// The same bit under S3M's rules: volume slides move on a row's first tick too, as the
// earliest Scream Tracker 3 versions (and songs flagged for them) do.
inline constexpr std::uint16_t kS3mFastSlides = 0x0100;

// Bit 9, under the MOD rules: the file was written by a tracker other than ProTracker (its tag
// is xCHN, xxCH, CD81, ..., or a sample's loop length 0), whose songs players play without
// ProTracker's timer, period table and limits: a tempo from Fxx comes in at once, a note's
// period is not rounded to a whole ProTracker period, and slides stop only at period 14 and the
// highest a 16-bit period holds. Unread under other rules.
inline constexpr std::uint16_t kOtherTrackersMod = 0x0200;

constexpr std::uint8_t RulesOf(std::uint16_t flags) {
  return static_cast<std::uint8_t>((flags & kRulesMask) >> kRulesShift);
}
// Whether `rules` play on XM's: XM's own and the MOD rules, which differ from them in named
// places only.
constexpr bool BuildsOnXm(std::uint8_t rules) {
  return rules == kRulesXm || rules == kRulesMod;
}
// Whether `rules` are another tracker's (XM's, MOD's, S3M's), whose players tick in whole
// frames and step to the nearest 1/1024 sample.
constexpr bool TrackersRules(std::uint8_t rules) {
  return rules != kRulesMxm;
}
constexpr std::uint16_t WithRules(std::uint16_t flags, std::uint8_t rules) {
  return static_cast<std::uint16_t>((flags & ~kRulesMask) | (rules << kRulesShift & kRulesMask));
}

// Sample flags; the mixer keeps its own kBackwards beside them in a voice.
inline constexpr std::uint8_t kSample16Bit = 0x04;
inline constexpr std::uint8_t kForwardLoop = 0x08;
inline constexpr std::uint8_t kPingPongLoop = 0x10;
inline constexpr std::uint8_t kLoopFlags = kForwardLoop | kPingPongLoop;

// What an image can hold.
inline constexpr std::uint32_t kMaxChannels = 32;
inline constexpr std::uint32_t kMaxOrders = 256;
inline constexpr std::uint32_t kMaxPatterns = 256;
inline constexpr std::uint32_t kMaxInstruments = 128;
inline constexpr std::uint32_t kMaxSampleItems = 2048;  // sample data items in all
inline constexpr std::uint8_t kWaveformCount = 4;       // sine, ramp up, square, ramp down
// Sample positions live in a signed 48.16 value in the mixer; keep ends far inside it.
inline constexpr std::uint32_t kMaxSampleEnd = 0x7FFFFFFF;
inline constexpr std::uint8_t kKeyOffNote = 97;  // notes are 1..96 (C-0 .. B-7), 0 none

inline std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int16_t ReadS16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(ReadU16(p));
}

// Module header.
namespace header {
inline constexpr std::uint32_t kMagic = 0x000;  // "MXM\0"
inline constexpr std::uint32_t kSongLength = 0x004;
inline constexpr std::uint32_t kRestartPosition = 0x008;
inline constexpr std::uint32_t kChannelCount = 0x00C;
inline constexpr std::uint32_t kPatternCount = 0x010;
inline constexpr std::uint32_t kInstrumentCount = 0x014;
inline constexpr std::uint32_t kInitialSpeed = 0x018;
inline constexpr std::uint32_t kInitialTempo = 0x019;
inline constexpr std::uint32_t kFlags = 0x01A;
inline constexpr std::uint32_t kSampleDataOffset = 0x01C;
inline constexpr std::uint32_t kSampleData8Size = 0x020;
inline constexpr std::uint32_t kSampleData16Count = 0x024;
inline constexpr std::uint32_t kLowestPeriod = 0x028;
inline constexpr std::uint32_t kHighestPeriod = 0x02C;
inline constexpr std::uint32_t kChannelPans = 0x030;
inline constexpr std::uint32_t kOrderList = 0x050;
inline constexpr std::uint32_t kInstrumentOffsets = 0x150;  // 128 x u32, instrument n at n - 1
inline constexpr std::uint32_t kPatternOffsets = 0x350;     // 256 x u32
inline constexpr std::uint32_t kSampleDataOffsets = 0x750;  // 2048 x u32
}  // namespace header

// Instrument record: 256 bytes, then its 16-byte sample headers.
namespace instrument {
inline constexpr std::uint32_t kSampleCount = 0x000;
inline constexpr std::uint32_t kNoteToSample = 0x004;  // note n (1..96) at + n - 1
inline constexpr std::uint32_t kFadeout = 0x064;
inline constexpr std::uint32_t kAutoVibratoWaveform = 0x066;
inline constexpr std::uint32_t kAutoVibratoSweep = 0x067;
inline constexpr std::uint32_t kAutoVibratoDepth = 0x068;
inline constexpr std::uint32_t kAutoVibratoRate = 0x069;
inline constexpr std::uint32_t kVolumeEnvelope = 0x06A;   // an Envelope block
inline constexpr std::uint32_t kPanningEnvelope = 0x09E;  // an Envelope block
inline constexpr std::uint32_t kSampleHeaders = 0x100;
inline constexpr std::uint32_t kSampleHeaderSize = 16;
inline constexpr std::uint32_t kRecordSize = 0x100;  // before the sample headers
}  // namespace instrument

// Envelope block, relative to kVolumeEnvelope or kPanningEnvelope.
namespace envelope {
inline constexpr std::uint32_t kLastPoint = 0;
inline constexpr std::uint32_t kSustainPoint = 1;  // 255 none
inline constexpr std::uint32_t kLoopStart = 2;
inline constexpr std::uint32_t kLoopEnd = 3;  // 255 none
inline constexpr std::uint32_t kPoints = 4;   // 12 x (u16 ticks to next, u16 value)
inline constexpr std::uint32_t kPointSize = 4;
inline constexpr std::uint32_t kMaxPoints = 12;
inline constexpr std::uint8_t kNone = 255;
}  // namespace envelope

// Sample header, relative to its start.
namespace sample {
inline constexpr std::uint32_t kLoopStart = 0;
inline constexpr std::uint32_t kEnd = 4;
inline constexpr std::uint32_t kFlags = 8;
inline constexpr std::uint32_t kDefaultVolume = 9;
inline constexpr std::uint32_t kDefaultPan = 10;
inline constexpr std::uint32_t kRelativePitch = 11;  // signed 16-bit
inline constexpr std::uint32_t kDataIndex = 13;
// Under the XM rules: the sample is stored at 2^n times the rate its relative pitch names, so
// its steps and sample offsets count 2^n times as many values (n at most kMaxRateShift). A
// slide then moves a period as it does at the sample's own rate. Ignored under the MXM rules.
inline constexpr std::uint32_t kRateShift = 15;
inline constexpr std::uint8_t kMaxRateShift = 4;
}  // namespace sample

// Pattern record: u32 row count, then packed rows.
namespace pattern {
inline constexpr std::uint32_t kRowCount = 0;
inline constexpr std::uint32_t kRows = 4;
// Packed entry flag byte.
inline constexpr std::uint8_t kChannelMask = 0x1F;
inline constexpr std::uint8_t kHasNote = 0x20;    // note and instrument follow
inline constexpr std::uint8_t kHasVolume = 0x40;  // volume byte follows
inline constexpr std::uint8_t kHasEffect = 0x80;  // effect and parameter follow

// Bytes of an entry after its flag byte.
constexpr std::uint32_t EntryFieldBytes(std::uint8_t flag) {
  return (flag & kHasNote ? 2u : 0u) + (flag & kHasVolume ? 1u : 0u) +
         (flag & kHasEffect ? 2u : 0u);
}
}  // namespace pattern

// Names block: the song's title and the composers' credits, at the first byte after the sample
// data block (sample data offset + 8-bit size + 2 x 16-bit count) when kHasNames is set:
//   "NAME", then the title, then for each instrument 1 .. instrument count its name followed
//   by the names of its samples (as many as its record holds; none for an instrument whose
//   offset is 0).
// Each name is a u8 byte count (0 for no name) and that many bytes of UTF-8 text without
// control characters (U+0000..U+001F, U+007F..U+009F). The block lies inside the image; bytes
// after it are not looked at.
namespace names {
inline constexpr std::uint8_t kMagic[4] = {'N', 'A', 'M', 'E'};
inline constexpr std::uint32_t kMagicSize = 4;
inline constexpr std::uint32_t kMaxBytes = 255;  // of one name
}  // namespace names

inline constexpr std::uint8_t kEffectCount = 0x34;  // effect numbers 0x34 and above are ignored

}  // namespace brackleton
