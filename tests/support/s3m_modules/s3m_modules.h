#pragma once
// S3M modules written in code as file bytes: one per behaviour family where Scream Tracker 3's
// rules part from the MXM rules, for the comparison with another replayer, the fuzz seeds and
// the tests; and the small writer they are made with, for tests that need a file of their own.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/generated_file.h"

namespace brackleton::testing {

struct S3mCell {
  int row = 0;
  int channel = 0;
  std::uint8_t note = 255;  // octave << 4 | semitone, 254 note cut, 255 none
  std::uint8_t instrument = 0;
  std::uint8_t volume = 255;  // 255 none
  char command = 0;           // 'A' .. 'Z', 0 none
  std::uint8_t info = 0;
};

struct S3mSample {
  std::string name;
  std::string fileName;
  std::vector<std::int8_t> data;  // signed; written unsigned, as Scream Tracker 3 does
  std::uint32_t c2spd = 8363;
  std::uint8_t volume = 64;
  bool looped = true;     // the whole sample
  std::uint8_t type = 1;  // 2: an AdLib melody instrument (no data)
};

struct S3mSpec {
  std::string title;
  std::uint8_t globalVolume = 64;
  std::uint8_t speed = 6;
  std::uint8_t tempo = 125;
  std::uint8_t masterVolume = 0xB0;  // stereo
  std::uint16_t flags = 0;
  std::uint16_t trackerVersion = 0x1320;
  std::vector<std::uint8_t> channelSettings{0, 8, 1, 9};  // the rest unused
  std::optional<std::array<std::uint8_t, 32>> panTable;
  std::vector<S3mSample> samples;
  std::vector<std::vector<S3mCell>> patterns;
  std::vector<std::uint8_t> orders{0};
};

inline constexpr std::uint8_t S3mNote(int octave, int semitone) {
  return static_cast<std::uint8_t>(octave << 4 | semitone);
}

// A looped tone of one cycle every 32 values, loud enough to hear every step of a slide.
S3mSample S3mTone(const std::string& name, std::uint32_t c2spd = 8363);

// The file bytes of `spec`: header, orders, offsets, pan table, instruments, patterns and
// sample data, each at a 16-byte boundary.
std::vector<std::uint8_t> WriteS3mFile(const S3mSpec& spec);

// One module per family, named "s3m_<family>": memory sharing, fine and extra-fine slides,
// global volume, default pans by channel setting and by pan table, mono, C2 speeds, pattern
// loop and delay, note cut, tremor and retrigger, vibrato and tremolo waveforms, speed and
// tempo, channel settings (a disabled channel, an AdLib instrument).
std::vector<GeneratedFile> S3mFamilyModules();

}  // namespace brackleton::testing
