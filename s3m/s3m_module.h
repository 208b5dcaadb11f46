#pragma once
// An S3M file as read (s3m_reader.h): the header's fields, the instruments with their sample
// values, and the patterns' cells, each as Scream Tracker 3 stores it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brackleton::s3m {

inline constexpr int kChannels = 32;
inline constexpr int kRows = 64;  // every pattern has 64 rows

inline constexpr std::uint8_t kNoNote = 255;
inline constexpr std::uint8_t kNoteCut = 254;  // "^^^"
inline constexpr std::uint8_t kNoVolume = 255;
inline constexpr std::uint8_t kEndOfSong = 255;  // order list entries
inline constexpr std::uint8_t kOrderMarker = 254;

// Channel settings: bit 7 disables the channel; 0..7 are left sample channels, 8..15 right
// ones, 16..31 AdLib channels (bit 3 set on the right), 255 unused.
inline constexpr std::uint8_t kChannelDisabled = 0x80;
inline constexpr std::uint8_t kChannelUnused = 255;
inline constexpr std::uint8_t kFirstRightChannel = 8;
inline constexpr std::uint8_t kFirstAdlibChannel = 16;

// Header flags and the other header bytes that change how a song plays.
inline constexpr std::uint16_t kFastSlidesFlag = 0x40;
inline constexpr std::uint16_t kFastSlidesVersion = 0x1300;  // Scream Tracker 3.00 always
inline constexpr std::uint8_t kStereo = 0x80;                // master volume's top bit
inline constexpr std::uint8_t kPanTableFollows = 252;
inline constexpr std::uint8_t kPanGiven = 0x20;  // a pan table entry's "use me" bit

struct Cell {
  std::uint8_t note = kNoNote;  // octave in the high nibble, semitone 0..11 in the low one
  std::uint8_t instrument = 0;  // 1..99, 0 none
  std::uint8_t volume = kNoVolume;
  std::uint8_t command = 0;  // 1 = A .. 26 = Z, 0 none
  std::uint8_t info = 0;

  bool empty() const {
    return note == kNoNote && instrument == 0 && volume == kNoVolume && command == 0;
  }
};

struct Pattern {
  std::vector<Cell> cells = std::vector<Cell>(kRows * kChannels);  // row r, channel c at r*32+c
  const Cell& at(int row, int channel) const { return cells[row * kChannels + channel]; }
  Cell& at(int row, int channel) { return cells[row * kChannels + channel]; }
};

// Instrument types.
inline constexpr std::uint8_t kEmptyInstrument = 0;
inline constexpr std::uint8_t kSampleInstrument = 1;  // 2..7: AdLib melody and drums

struct Instrument {
  std::uint8_t type = kEmptyInstrument;
  std::string fileName;   // the DOS file name it came from, bytes as stored
  std::string name;       // bytes as stored, up to the first zero, trailing spaces removed
  std::vector<int> data;  // signed values (8-bit or 16-bit), a stereo sample's two mixed
  bool sixteenBit = false;
  bool looped = false;
  bool stereo = false;     // stored as two channels
  bool truncated = false;  // the file ends inside the sample's data
  std::uint32_t loopStart = 0;
  std::uint32_t loopEnd = 0;
  std::uint8_t volume = 64;
  std::uint32_t c2spd = 8363;  // the rate C-4 plays at
};

struct Module {
  std::string title;
  std::uint16_t flags = 0;
  std::uint16_t trackerVersion = 0;
  std::uint8_t globalVolume = 64;
  std::uint8_t speed = 6;
  std::uint8_t tempo = 125;
  std::uint8_t masterVolume = 0xB0;
  bool hasPanTable = false;
  std::array<std::uint8_t, kChannels> channelSettings{};
  std::array<std::uint8_t, kChannels> panTable{};  // read when hasPanTable
  std::vector<std::uint8_t> orders;                // as stored, markers and the end included
  std::vector<Instrument> instruments;             // instrument n at n - 1
  std::vector<Pattern> patterns;                   // a pattern at offset 0 stays empty
};

}  // namespace brackleton::s3m
