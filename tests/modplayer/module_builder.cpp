/*
 * Turns a module described in code into the bytes of one MXM image. The setters and add methods
 * only record values, and build() lays everything out in a single pass: header, instrument records
 * with their sample headers, patterns, then sample data. Each block is appended at the current end
 * of the image, and its offset is written back into the header, which is why the header is
 * allocated first. Patterns arrive already packed, either through PackRow or as raw bytes.
 */
#include "tests/modplayer/module_builder.h"

#include <stdexcept>

#include "modplayer/module_format.h"
#include "modplayer/module_player.h"

namespace brackleton::test {
namespace {

// Stores the low 16 bits with the low byte first and drops higher bits. Both bytes must already
// exist, since this overwrites and never grows the image.
void Put16(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
  image[at] = static_cast<std::uint8_t>(value);
  image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The low half goes first, so 0x00012345 is stored as 45 23 01 00.
void Put32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
  Put16(image, at, value & 0xFFFF);
  Put16(image, at + 2, value >> 16);
}

// The point indexes are copied as given and not checked against the number of points, so a spec
// can describe an inconsistent envelope.
void PutEnvelope(std::vector<std::uint8_t>& image, std::size_t at, const EnvelopeSpec& spec,
                 std::uint16_t neutral) {
  image[at + envelope::kLastPoint] = spec.lastPoint;
  image[at + envelope::kSustainPoint] = spec.sustainPoint;
  image[at + envelope::kLoopStart] = spec.loopStart;
  image[at + envelope::kLoopEnd] = spec.loopEnd;
  // Works on a copy so that the neutral point can be added without changing the caller's spec.
  std::vector<EnvelopePoint> points = spec.points;
  if (points.empty()) points.push_back({1, neutral});
  if (points.size() > envelope::kMaxPoints) throw std::invalid_argument("too many envelope points");
  for (std::size_t i = 0; i < points.size(); ++i) {
    Put16(image, at + envelope::kPoints + i * envelope::kPointSize, points[i].ticks);
    Put16(image, at + envelope::kPoints + i * envelope::kPointSize + 2, points[i].value);
  }
}

}  // namespace

InstrumentSpec Instrument(std::vector<SampleSpec> samples) {
  InstrumentSpec spec;
  spec.samples = std::move(samples);
  return spec;
}

// A flag byte starts each entry and says which fields follow, so absent fields take no space. An
// entry on channel 0 needs at least one field, because its flag byte would otherwise be 0, the
// same as the terminator. The parameter is written only together with an effect.
std::vector<std::uint8_t> PackRow(const Row& row) {
  std::vector<std::uint8_t> bytes;
  for (const Entry& e : row) {
    std::uint8_t flag = static_cast<std::uint8_t>(e.channel & pattern::kChannelMask);
    const bool hasNote = e.note >= 0 || e.instrument >= 0;
    if (hasNote) flag |= pattern::kHasNote;
    if (e.volume >= 0) flag |= pattern::kHasVolume;
    if (e.effect >= 0) flag |= pattern::kHasEffect;
    bytes.push_back(flag);
    if (hasNote) {
      bytes.push_back(static_cast<std::uint8_t>(e.note < 0 ? 0 : e.note));
      bytes.push_back(static_cast<std::uint8_t>(e.instrument < 0 ? 0 : e.instrument));
    }
    if (e.volume >= 0) bytes.push_back(static_cast<std::uint8_t>(e.volume));
    if (e.effect >= 0) {
      bytes.push_back(static_cast<std::uint8_t>(e.effect));
      bytes.push_back(static_cast<std::uint8_t>(e.parameter));
    }
  }
  bytes.push_back(0);
  return bytes;
}

// The pans have no initializer in the class, so they must be filled here before build() reads all
// 32.
ModuleBuilder::ModuleBuilder() { pans_.fill(128); }

ModuleBuilder& ModuleBuilder::channels(std::uint32_t count) { channelCount_ = count; return *this; }
ModuleBuilder& ModuleBuilder::speed(std::uint8_t ticks) { speed_ = ticks; return *this; }
ModuleBuilder& ModuleBuilder::tempo(std::uint8_t bpm) { tempo_ = bpm; return *this; }
ModuleBuilder& ModuleBuilder::flags(std::uint16_t bits) { flags_ = bits; return *this; }
ModuleBuilder& ModuleBuilder::periods(std::int32_t lowest, std::int32_t highest) {
  lowestPeriod_ = lowest;
  highestPeriod_ = highest;
  return *this;
}
ModuleBuilder& ModuleBuilder::restart(std::uint32_t order) { restart_ = order; return *this; }
ModuleBuilder& ModuleBuilder::orders(std::vector<std::uint8_t> list) {
  orders_ = std::move(list);
  return *this;
}
ModuleBuilder& ModuleBuilder::pan(int channel, std::uint8_t value) {
  // A negative channel becomes a huge index, so at() throws for it just as it does for 32 and
  // above.
  pans_.at(static_cast<std::size_t>(channel)) = value;
  return *this;
}

int ModuleBuilder::addPattern(std::uint32_t rowCount, std::vector<Row> rows) {
  std::vector<std::uint8_t> packed;
  for (std::uint32_t r = 0; r < rowCount; ++r) {
    // Even an empty row needs its terminating zero, so the packed data always hold rowCount rows.
    // Entries of `rows` past rowCount are ignored.
    const std::vector<std::uint8_t> row = r < rows.size() ? PackRow(rows[r]) : PackRow({});
    packed.insert(packed.end(), row.begin(), row.end());
  }
  return addRawPattern(rowCount, std::move(packed));
}

int ModuleBuilder::addRawPattern(std::uint32_t rowCount, std::vector<std::uint8_t> packedRows) {
  patterns_.emplace_back(rowCount, std::move(packedRows));
  // Pattern numbers start at 0, matching the default order list {0}, which plays the first pattern
  // added.
  return static_cast<int>(patterns_.size()) - 1;
}

int ModuleBuilder::addInstrument(const InstrumentSpec& spec) {
  instruments_.push_back(spec);
  return static_cast<int>(instruments_.size());
}

std::vector<std::uint8_t> ModuleBuilder::build() const {
  std::vector<std::uint8_t> image(kHeaderSize, 0);
  image[0] = 'M';
  image[1] = 'X';
  image[2] = 'M';
  Put32(image, header::kSongLength, static_cast<std::uint32_t>(orders_.size()));
  Put32(image, header::kRestartPosition, restart_);
  Put32(image, header::kChannelCount, channelCount_);
  Put32(image, header::kPatternCount, static_cast<std::uint32_t>(patterns_.size()));
  Put32(image, header::kInstrumentCount, static_cast<std::uint32_t>(instruments_.size()));
  image[header::kInitialSpeed] = speed_;
  image[header::kInitialTempo] = tempo_;
  Put16(image, header::kFlags, flags_);
  // The cast keeps the two's complement bits of a negative period: -18432 is stored as 0xFFFFB800.
  Put32(image, header::kLowestPeriod, static_cast<std::uint32_t>(lowestPeriod_));
  Put32(image, header::kHighestPeriod, static_cast<std::uint32_t>(highestPeriod_));
  for (std::size_t c = 0; c < 32; ++c) image[header::kChannelPans + c] = pans_[c];
  for (std::size_t i = 0; i < orders_.size(); ++i) image[header::kOrderList + i] = orders_[i];

  // Sample values in storage order, with each item's index and width.
  struct Item { std::vector<int> values; bool wide; };
  // An item's index links its sample header to its slot in the data offset table. It follows the
  // order of adding, not of storage: with a 16-bit sample added before an 8-bit one, slot 1 points
  // to the start of the data and slot 0 behind it.
  std::vector<Item> items;

  for (std::size_t n = 0; n < instruments_.size(); ++n) {
    const InstrumentSpec& spec = instruments_[n];
    const std::size_t at = image.size();
    Put32(image, header::kInstrumentOffsets + 4 * n, static_cast<std::uint32_t>(at));
    // Reserves the record and all its sample headers at once, zero-filled, so the writes below
    // stay within the image.
    image.resize(at + instrument::kRecordSize + instrument::kSampleHeaderSize * spec.samples.size());
    Put32(image, at + instrument::kSampleCount, static_cast<std::uint32_t>(spec.samples.size()));
    for (std::size_t i = 0; i < 96; ++i) image[at + instrument::kNoteToSample + i] = spec.noteToSample[i];
    Put16(image, at + instrument::kFadeout, spec.fadeout);
    image[at + instrument::kAutoVibratoWaveform] = spec.autoVibratoWaveform;
    image[at + instrument::kAutoVibratoSweep] = spec.autoVibratoSweep;
    image[at + instrument::kAutoVibratoDepth] = spec.autoVibratoDepth;
    image[at + instrument::kAutoVibratoRate] = spec.autoVibratoRate;
    PutEnvelope(image, at + instrument::kVolumeEnvelope, spec.volumeEnvelope, 64);
    PutEnvelope(image, at + instrument::kPanningEnvelope, spec.panningEnvelope, 32);
    for (std::size_t s = 0; s < spec.samples.size(); ++s) {
      const SampleSpec& sample = spec.samples[s];
      const std::size_t h = at + instrument::kSampleHeaders + s * instrument::kSampleHeaderSize;
      // The end excludes the extra value appended below: 64 played values give an end of 64 but 65
      // stored values.
      const auto end = static_cast<std::uint32_t>(sample.data.size());
      Put32(image, h + sample::kLoopStart, sample.loopStart);
      Put32(image, h + sample::kEnd, end);
      image[h + sample::kFlags] = sample.flags;
      image[h + sample::kDefaultVolume] = sample.volume;
      image[h + sample::kDefaultPan] = sample.pan;
      Put16(image, h + sample::kRelativePitch, static_cast<std::uint16_t>(sample.relativePitch));
      Put16(image, h + sample::kDataIndex, static_cast<std::uint32_t>(items.size()));
      Item item{sample.data, (sample.flags & 0x04) != 0};
      const bool looped = (sample.flags & 0x18) != 0;
      // The loopStart < end test also covers empty data, where there is no value to copy.
      item.values.push_back(looped && sample.loopStart < end ? sample.data[sample.loopStart] : 0);
      items.push_back(std::move(item));
    }
  }

  for (std::size_t p = 0; p < patterns_.size(); ++p) {
    const std::size_t at = image.size();
    Put32(image, header::kPatternOffsets + 4 * p, static_cast<std::uint32_t>(at));
    image.resize(at + pattern::kRows);
    Put32(image, at + pattern::kRowCount, patterns_[p].first);
    image.insert(image.end(), patterns_[p].second.begin(), patterns_[p].second.end());
  }

  // Sample data block: the 8-bit area, then the 16-bit area.
  const std::size_t dataStart = image.size();
  Put32(image, header::kSampleDataOffset, static_cast<std::uint32_t>(dataStart));
  // This is bit 0x0004 of the module's flags, unrelated to the sample flag 0x04 that selects
  // 16-bit data.
  const bool delta = (flags_ & 0x0004) != 0;
  // Declared outside the loop because deltas run on across samples. If one sample stores 10, 12,
  // 10 and the next begins with 5, the bytes are 10, 2, 254, 251, with differences wrapping modulo
  // 256.
  std::uint8_t running8 = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (items[k].wide) continue;
    Put32(image, header::kSampleDataOffsets + 4 * k, static_cast<std::uint32_t>(image.size()));
    for (int v : items[k].values) {
      const auto value = static_cast<std::uint8_t>(v);
      image.push_back(delta ? static_cast<std::uint8_t>(value - running8) : value);
      running8 = value;
    }
  }
  const std::size_t size8 = image.size() - dataStart;
  Put32(image, header::kSampleData8Size, static_cast<std::uint32_t>(size8));
  // The 16-bit area starts its own sum at 0 instead of continuing from the last 8-bit value.
  std::uint16_t running16 = 0;
  std::size_t count16 = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!items[k].wide) continue;
    Put32(image, header::kSampleDataOffsets + 4 * k, static_cast<std::uint32_t>(image.size()));
    for (int v : items[k].values) {
      const auto value = static_cast<std::uint16_t>(v);
      const auto stored = delta ? static_cast<std::uint16_t>(value - running16) : value;
      image.push_back(static_cast<std::uint8_t>(stored));
      image.push_back(static_cast<std::uint8_t>(stored >> 8));
      running16 = value;
      ++count16;
    }
  }
  // Counts values, not bytes, unlike the 8-bit size: one 16-bit sample of 32 played values counts
  // 33 and takes 66 bytes.
  Put32(image, header::kSampleData16Count, static_cast<std::uint32_t>(count16));
  return image;
}

}  // namespace brackleton::test
