#pragma once
// A song as plain records, ready to be written as an MXM image (module_writer.h). Every
// default is the value the game's own module uses. Field meanings and units are the format's.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "modplayer/module_player.h"

namespace brackleton::modfile {

// A field of an entry that is not written.
inline constexpr int kAbsent = -1;
// An envelope point index meaning "none" (sustain point, loop end).
inline constexpr std::uint8_t kNoPoint = 255;

// One channel's entry in a row. A note or an instrument present writes both fields (the
// absent one as 0).
struct Entry {
  int channel = 0;           // 0 .. channel count - 1
  int note = kAbsent;        // 0 none, 1..96 (C-0 .. B-7), kKeyOffNote
  int instrument = kAbsent;  // 0 none, 1..128
  int volume = kAbsent;      // volume byte (volume_column commands)
  int effect = kAbsent;      // effect number (effect_numbers.h)
  int parameter = 0;         // written with the effect
};

// The entries of a row, in ascending channel order.
using Row = std::vector<Entry>;

struct Pattern {
  std::uint32_t rowCount = 64;  // at least 1
  std::vector<Row> rows{};      // row i of the pattern; rows past the end are empty
  // When not empty, written as the pattern's packed rows exactly as given, instead of `rows`
  // and unchecked: for rows that break the format on purpose.
  std::vector<std::uint8_t> packedRows{};
};

struct EnvelopePoint {
  std::uint16_t ticks;  // to the next point
  std::uint16_t value;  // 0..64; the panning envelope's 32 is the centre
};

// Points 0 .. size - 1, at most 12. No points: the constant envelope (64 for volume, 32 for
// panning), which the replayer treats as no envelope at all.
struct Envelope {
  std::vector<EnvelopePoint> points{};
  std::uint8_t sustainPoint = kNoPoint;
  std::uint8_t loopStart = 0;  // may lie after loopEnd: reaching the end jumps on to it
  std::uint8_t loopEnd = kNoPoint;
};

// Names are UTF-8 text of at most 255 bytes without control characters; empty for none. The
// module keeps them in its names block, written only when some name is not empty.
struct Sample {
  std::string name{};
  std::vector<int> data{};         // the values played, 0 .. end - 1: signed 8-bit or 16-bit
  std::uint32_t loopStart = 0;     // loops run from here to the end of the data
  std::uint8_t flags = 0;          // kSample16Bit, and kForwardLoop or kPingPongLoop
  std::uint8_t volume = 64;        // default volume 0..64
  std::uint8_t pan = 128;          // default pan 0 left .. 255 right
  std::int16_t relativePitch = 0;  // 1/256 semitone: relative note x 256 + fine tune
  std::uint8_t rateShift = 0;      // XM rules: stored at 2^n times that rate (sample::kRateShift)
};

struct Instrument {
  std::string name{};
  std::vector<Sample> samples{};
  std::array<std::uint8_t, 96> noteToSample{};  // for note n at n - 1; every note plays sample 0
  std::uint16_t fadeout = 0;                    // per tick after key-off, of 32,768
  std::uint8_t autoVibratoWaveform = 0;         // 0 sine, 1 ramp up, 2 square, 3 ramp down
  std::uint8_t autoVibratoSweep = 0;            // ticks to full depth
  std::uint8_t autoVibratoDepth = 0;
  std::uint8_t autoVibratoRate = 0;  // added to the position every tick
  Envelope volumeEnvelope{};
  Envelope panningEnvelope{};
};

constexpr std::array<std::uint8_t, 32> CentredPans() {
  std::array<std::uint8_t, 32> pans{};
  for (std::uint8_t& pan : pans) pan = 128;
  return pans;
}

struct Song {
  std::string title{};
  std::uint32_t channelCount = 8;  // 1..32
  std::uint8_t speed = 5;          // ticks per row at the start
  std::uint8_t tempo = 125;        // beats per minute at the start
  // kLinearPeriods, kKeepChannelPan, kDeltaCoded, kSquareRootMixing and the rules (WithRules,
  // RulesOf); the writer sets kHasNames itself, from the names
  std::uint16_t flags = kLinearPeriods | kDeltaCoded;
  std::uint32_t restartPosition = 0;
  std::int32_t lowestPeriod = -18432;
  std::int32_t highestPeriod = 24576;
  std::array<std::uint8_t, 32> pans = CentredPans();  // initial pan of every channel
  std::vector<std::uint8_t> orders{0};                // pattern numbers, 1..256 of them
  std::vector<Pattern> patterns{};                    // pattern p is patterns[p]
  std::vector<Instrument> instruments{};              // instrument n is instruments[n - 1]
};

}  // namespace brackleton::modfile
