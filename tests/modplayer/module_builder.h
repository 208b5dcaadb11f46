#pragma once
// Builds small MXM images in test code, so tests carry no binary fixtures.
#include <array>
#include <cstdint>
#include <vector>

namespace brackleton::test {

// One channel entry of a packed row. A field left at its default is absent; note or
// instrument present writes both (the other as 0).
struct Entry {
  int channel = 0;
  int note = -1;        // 0..97
  int instrument = -1;  // 0..255
  int volume = -1;      // volume byte
  int effect = -1;      // effect number
  int parameter = 0;
};

using Row = std::vector<Entry>;

struct EnvelopePoint {
  std::uint16_t ticks;
  std::uint16_t value;
};

struct EnvelopeSpec {
  std::uint8_t lastPoint = 0;
  std::uint8_t sustainPoint = 255;
  std::uint8_t loopStart = 0;
  std::uint8_t loopEnd = 255;
  std::vector<EnvelopePoint> points;  // empty: the neutral point (1, 64) or (1, 32)
};

struct SampleSpec {
  std::vector<int> data;         // the values played: 0 .. end - 1
  std::uint32_t loopStart = 0;
  std::uint8_t flags = 0;        // 0x04 16-bit, 0x08 forward loop, 0x10 ping-pong
  std::uint8_t volume = 64;
  std::uint8_t pan = 128;
  std::int16_t relativePitch = 0;
};

struct InstrumentSpec {
  std::vector<SampleSpec> samples;  // at least one
  std::array<std::uint8_t, 96> noteToSample{};  // all notes play sample 0 unless set
  std::uint16_t fadeout = 0;
  std::uint8_t autoVibratoWaveform = 0;
  std::uint8_t autoVibratoSweep = 0;
  std::uint8_t autoVibratoDepth = 0;
  std::uint8_t autoVibratoRate = 0;
  EnvelopeSpec volumeEnvelope;
  EnvelopeSpec panningEnvelope;
};

class ModuleBuilder {
 public:
  ModuleBuilder();

  ModuleBuilder& channels(std::uint32_t count);
  ModuleBuilder& speed(std::uint8_t ticks);
  ModuleBuilder& tempo(std::uint8_t bpm);
  ModuleBuilder& flags(std::uint16_t bits);  // linear periods (0x01) by default
  ModuleBuilder& periods(std::int32_t lowest, std::int32_t highest);
  ModuleBuilder& restart(std::uint32_t order);
  ModuleBuilder& orders(std::vector<std::uint8_t> list);
  ModuleBuilder& pan(int channel, std::uint8_t value);

  // Adds a pattern of `rowCount` rows; rows beyond `rows` are empty. Returns its number.
  int addPattern(std::uint32_t rowCount, std::vector<Row> rows = {});
  // Adds a pattern whose packed rows are given as raw bytes (for malformed data).
  int addRawPattern(std::uint32_t rowCount, std::vector<std::uint8_t> packedRows);
  // Adds an instrument; returns its number (1-based).
  int addInstrument(const InstrumentSpec& spec);

  // The image. With flag 0x04 the sample data are delta-coded as the format stores them.
  // Each sample gets its end + 1 values: the played values, then a copy of the loop start's
  // value for looped samples or 0 for one-shot samples.
  std::vector<std::uint8_t> build() const;

 private:
  std::uint32_t channelCount_ = 4;
  std::uint8_t speed_ = 6;
  std::uint8_t tempo_ = 125;
  std::uint16_t flags_ = 0x0001;
  std::int32_t lowestPeriod_ = -18432;
  std::int32_t highestPeriod_ = 24576;
  std::uint32_t restart_ = 0;
  std::vector<std::uint8_t> orders_{0};
  std::array<std::uint8_t, 32> pans_;
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> patterns_;
  std::vector<InstrumentSpec> instruments_;
};

// An instrument that plays sample 0 for every note, with neutral envelopes and no vibrato.
InstrumentSpec Instrument(std::vector<SampleSpec> samples);

// Packs one row: entries in the order given, then the terminating zero byte.
std::vector<std::uint8_t> PackRow(const Row& row);

}  // namespace brackleton::test
