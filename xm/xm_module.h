#pragma once
// An XM module as plain records, close to the file: what xm_reader.h reads and xm_writer.h
// writes. Lengths and loop points count sample values, not bytes; sample data are decoded.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "xm/xm_commands.h"

namespace brackleton::xm {

inline constexpr int kKeyOff = 97;  // note value of a key-off
// The tracker names mxm export writes: a song it wrote was made for the replayer. The second
// marks a song mixed by the square-root law of the trackers XM players copy (kSquareRootMixing),
// so that its import mixes it so again.
inline constexpr char kExportTracker[] = "Brackleton mxm";
inline constexpr char kExportTrackerSquareRoot[] = "Brackleton mxm sqrt";
inline constexpr int kMaxRows = 256;
inline constexpr int kMaxEnvelopePoints = 12;

// Header flag: linear periods (else the Amiga table).
inline constexpr std::uint16_t kLinearFrequencies = 0x0001;

// Sample type bits.
inline constexpr std::uint8_t kLoopMask = 0x03;  // 0 none, 1 forward, 2 ping-pong
inline constexpr std::uint8_t kForwardLoopType = 0x01;
inline constexpr std::uint8_t kPingPongLoopType = 0x02;
inline constexpr std::uint8_t kSixteenBitType = 0x10;

// Envelope type bits.
inline constexpr std::uint8_t kEnvelopeOn = 0x01;
inline constexpr std::uint8_t kEnvelopeSustain = 0x02;
inline constexpr std::uint8_t kEnvelopeLoop = 0x04;

struct Cell {
  std::uint8_t note = 0;  // 0 none, 1..96, kKeyOff
  std::uint8_t instrument = 0;
  std::uint8_t volume = 0;  // volume column byte, 0 none
  std::uint8_t effect = 0;
  std::uint8_t parameter = 0;

  bool empty() const {
    return note == 0 && instrument == 0 && volume == 0 && effect == 0 && parameter == 0;
  }
};

struct Pattern {
  int rowCount = 64;          // 1..256
  std::vector<Cell> cells{};  // rowCount x channel count, row by row; empty: every cell empty

  const Cell& at(int row, int channel, int channels) const {
    static const Cell kEmpty{};
    return cells.empty() ? kEmpty : cells[static_cast<std::size_t>(row * channels + channel)];
  }
};

struct EnvelopePoint {
  std::uint16_t x;  // tick from the start of the note
  std::uint16_t y;  // 0..64
};

struct Envelope {
  std::vector<EnvelopePoint> points{};  // at most 12
  std::uint8_t sustain = 0;
  std::uint8_t loopStart = 0;
  std::uint8_t loopEnd = 0;
  std::uint8_t type = 0;  // kEnvelopeOn, kEnvelopeSustain, kEnvelopeLoop
};

struct Sample {
  std::string name{};

  std::vector<int> data{};  // signed 8- or 16-bit values
  std::uint32_t loopStart = 0;
  std::uint32_t loopLength = 0;
  std::uint8_t volume = 64;  // 0..64
  std::int8_t finetune = 0;  // 1/128 semitone
  std::uint8_t type = 0;     // loop kind, kSixteenBitType
  std::uint8_t pan = 128;
  std::int8_t relativeNote = 0;
};

// The sample's relative note and fine tune as one pitch, in 1/256 semitones, as XM players use
// the fine tune: its top five bits, steps of 1/16 semitone.
inline int RelativePitch(const Sample& sample) {
  return sample.relativeNote * 256 + (sample.finetune & ~7) * 2;
}

struct Instrument {
  std::string name{};
  std::array<std::uint8_t, 96> sampleMap{};  // sample of note n at n - 1
  Envelope volume{};
  Envelope panning{};
  std::uint8_t vibratoType = 0;  // 0 sine, 1 square, 2 ramp down, 3 ramp up
  std::uint8_t vibratoSweep = 0;
  std::uint8_t vibratoDepth = 0;
  std::uint8_t vibratoRate = 0;
  std::uint16_t fadeout = 0;
  std::vector<Sample> samples{};
};

struct Module {
  std::string name{};
  std::string tracker = kExportTracker;
  int channels = 8;
  std::uint16_t restart = 0;
  std::uint16_t flags = kLinearFrequencies;
  std::uint16_t speed = 6;  // ticks per row
  std::uint16_t bpm = 125;
  std::vector<std::uint8_t> orders{0};
  std::vector<Pattern> patterns{};
  std::vector<Instrument> instruments{};  // instrument n is instruments[n - 1]
};

}  // namespace brackleton::xm
