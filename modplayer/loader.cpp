/*
 * Checks a module image held in memory and prepares a player to use it in place. LoadModule resets
 * the player, has CheckModule walk the header, patterns, instruments, samples and names block, and
 * only then copies the header, decodes the sample data and keeps the image pointer. The later
 * steps read offsets and sizes without testing most of them again, so they depend on the check
 * having passed. A fault is reported as a static string, and null means that none was found.
 */
#include "modplayer/loader.h"

#include <cstring>

#include "modplayer/commands.h"
#include "modplayer/module_format.h"
#include "modplayer/names_block.h"

namespace brackleton {
namespace {

// Why a rules value is refused, by value: the reasons are static strings.
constexpr const char* kUnknownRules[16] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "rules 4 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 5 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 6 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 7 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 8 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 9 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 10 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 11 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 12 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 13 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 14 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
    "rules 15 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)",
};
// Entries 0 to 3 can stay null because checkHeader looks up only values above kHighestRules.
// Raising that limit or widening the field means changing the table too.
static_assert(kHighestRules == 3 && (kRulesMask >> kRulesShift) == 15,
              "the reasons above name every rules value the field holds");

// Stands in for an instrument whose offset is 0 although its number is valid: no samples, so
// a note on it starts nothing, exactly as a note mapped to a missing sample.
constexpr std::uint8_t kEmptyInstrument[instrument::kRecordSize] = {};

// A byte range [begin, end) of the image.
struct Extent {
  std::uint64_t begin;
  std::uint64_t end;
};

// Ends are exclusive, so [0, 8) and [8, 12) only touch and do not overlap.
bool Overlaps(Extent a, Extent b) {
  return a.begin < b.end && b.begin < a.end;
}

// Validation of one image. Reads only; reports the first fault found.
class Checker {
 public:
  // The image must hold at least kHeaderSize bytes, because header fields are read without a
  // bounds test. CheckModule makes sure of that.
  Checker(const std::uint8_t* image, std::size_t size) : image_(image), size_(size) {}

  // The header has to come first: it fills in the song length, restart position, instrument count
  // and data block that the later checks use.
  const char* check() {
    if (const char* fault = checkHeader()) return fault;
    if (const char* fault = checkPatterns()) return fault;
    if (const char* fault = checkInstruments()) return fault;
    return CheckNamesBlock(image_, size_);
  }

 private:
  // Comparing with the space left avoids adding two large numbers that could wrap. In an image of
  // 100 bytes, 20 bytes at offset 90 fail because only 10 remain.
  bool inside(std::uint64_t offset, std::uint64_t bytes) const {
    return offset <= size_ && bytes <= size_ - offset;
  }
  std::uint32_t u32(std::uint32_t offset) const { return ReadU32(image_ + offset); }

  // Data block extent for the overlap test of delta-coded modules.
  bool deltaCoded() const { return (ReadU16(image_ + header::kFlags) & kDeltaCoded) != 0; }
  // DecodeSampleData rewrites the data block in place, so a pattern or instrument sharing bytes
  // with it would change after it had been checked. Images without delta coding are not rewritten
  // and may overlap.
  const char* claim(Extent extent, const char* fault) const {
    return deltaCoded() && Overlaps(extent, dataBlock_) ? fault : nullptr;
  }

  const char* checkHeader() {
    const std::uint32_t channels = u32(header::kChannelCount);
    if (channels < 1 || channels > kMaxChannels) return "channel count is not 1..32";
    songLength_ = u32(header::kSongLength);
    if (songLength_ < 1 || songLength_ > kMaxOrders) return "song length is not 1..256";
    restartPosition_ = u32(header::kRestartPosition);
    if (restartPosition_ >= kMaxOrders) return "restart position is above 255";
    instrumentCount_ = u32(header::kInstrumentCount);
    if (instrumentCount_ > kMaxInstruments) return "instrument count is above 128";
    if (image_[header::kInitialSpeed] == 0) return "initial speed is 0";
    if (image_[header::kInitialTempo] == 0) return "initial tempo is 0";
    const std::uint16_t flags = ReadU16(image_ + header::kFlags);
    // The limit is tested before the table is indexed, so a null entry is never returned as if it
    // were a reason.
    if (const std::uint8_t rules = RulesOf(flags); rules > kHighestRules)
      return kUnknownRules[rules];
    if (RulesOf(flags) == kRulesMod && (flags & kLinearPeriods))
      return "rules 2 (MOD) play Amiga periods, and the flags ask for linear ones";
    // The sizes are added in 64 bits because two 32-bit header fields could wrap. The second one
    // counts 16-bit values, hence the factor 2.
    const std::uint64_t data = u32(header::kSampleDataOffset);
    const std::uint64_t bytes = std::uint64_t{u32(header::kSampleData8Size)} +
                                2 * std::uint64_t{u32(header::kSampleData16Count)};
    if (!inside(data, bytes)) return "sample data block lies outside the image";
    dataBlock_ = {data, data + bytes};
    // An empty block changes nothing when decoded, so its offset may point anywhere inside the
    // image.
    if (bytes != 0 && deltaCoded() && data < kHeaderSize)
      return "sample data block overlaps the header";
    return nullptr;
  }

  // The patterns of the song's orders and of the restart position, which may lie past the
  // song: the end of the order list and jumps past it continue there.
  const char* checkPatterns() {
    bool checked[256] = {};
    // The loop makes one extra round for the restart position, which may name a pattern that the
    // song's own orders do not.
    for (std::uint32_t i = 0; i <= songLength_; ++i) {
      const std::uint32_t order = i < songLength_ ? i : restartPosition_;
      const std::uint8_t number = image_[header::kOrderList + order];
      // Orders often repeat a pattern, and one walk through it is enough.
      if (checked[number]) continue;
      checked[number] = true;
      const std::uint32_t offset = u32(header::kPatternOffsets + 4 * number);
      if (offset == 0) return "order list names a missing pattern";
      // The fixed part must lie inside the image before the row count is read from it.
      if (!inside(offset, pattern::kRows)) return "pattern lies outside the image";
      const std::uint32_t rows = ReadU32(image_ + offset + pattern::kRowCount);
      if (rows == 0) return "pattern has no rows";
      std::uint64_t at = std::uint64_t{offset} + pattern::kRows;
      // The row count has no upper limit of its own. Each row takes at least its zero byte, so a
      // huge count ends with a fault once the image is used up.
      for (std::uint32_t row = 0; row < rows; ++row) {
        if (!skipRow(at)) return "pattern rows run past the end of the image";
      }
      // The end of a packed pattern is known only after its rows have been walked, so the overlap
      // test comes last.
      if (const char* fault = claim({offset, at}, "pattern overlaps the delta-coded sample data"))
        return fault;
    }
    return nullptr;
  }

  // Walks one packed row from `at`, leaving `at` after its terminating zero byte.
  bool skipRow(std::uint64_t& at) const {
    for (;;) {
      // Skipping an entry's fields can carry the position past the end. This test catches that
      // before the next byte is read.
      if (at >= size_) return false;
      const std::uint8_t flag = image_[at++];
      if (flag == 0) return true;
      at += pattern::EntryFieldBytes(flag);
    }
  }

  const char* checkInstruments() const {
    for (std::uint32_t n = 1; n <= instrumentCount_; ++n) {
      // Instrument numbers start at 1, but their offsets are stored from slot 0.
      const std::uint32_t offset = u32(header::kInstrumentOffsets + 4 * (n - 1));
      if (offset == 0) continue;  // becomes the empty instrument
      if (!inside(offset, instrument::kRecordSize)) return "instrument lies outside the image";
      const std::uint8_t* record = image_ + offset;
      const std::uint64_t samples = ReadU32(record + instrument::kSampleCount);
      // The sample count is widened first, so a large count cannot wrap the product and slip
      // through the next bounds test.
      const std::uint64_t bytes = instrument::kRecordSize + samples * instrument::kSampleHeaderSize;
      if (!inside(offset, bytes)) return "instrument sample headers lie outside the image";
      if (const char* fault =
              claim({offset, offset + bytes}, "instrument overlaps the delta-coded sample data"))
        return fault;
      // The range is tested once here, for the instrument as a whole, before its samples.
      if (record[instrument::kAutoVibratoWaveform] >= kWaveformCount)
        return "instrument auto-vibrato waveform is above 3";
      if (!envelopeValid(record + instrument::kVolumeEnvelope) ||
          !envelopeValid(record + instrument::kPanningEnvelope))
        return "instrument envelope points are out of range";
      for (std::uint64_t s = 0; s < samples; ++s) {
        if (const char* fault = checkSample(record + instrument::kSampleHeaders +
                                            s * instrument::kSampleHeaderSize))
          return fault;
      }
    }
    return nullptr;
  }

  // The point index of an envelope stays at or below its last point: a loop that can be
  // reached must start there too.
  static bool envelopeValid(const std::uint8_t* env) {
    const std::uint8_t last = env[envelope::kLastPoint];
    if (last >= envelope::kMaxPoints) return false;
    // EnvelopeTick loops only when the point equals the loop end. With a last point of 5, a loop
    // end of 9 is never met, so the loop start may then hold anything.
    const bool loopReachable = env[envelope::kLoopEnd] <= last;
    return !loopReachable || env[envelope::kLoopStart] <= last;
  }

  // The header at h is already known to lie inside the image, as checkInstruments tested the full
  // run of sample headers.
  const char* checkSample(const std::uint8_t* h) const {
    const std::uint32_t end = ReadU32(h + sample::kEnd);
    const std::uint32_t loopStart = ReadU32(h + sample::kLoopStart);
    const std::uint8_t flags = h[sample::kFlags];
    if (flags & kBackwards) return "sample flags carry the reserved bit 0x20";
    // The shift is limited only under rules for which BuildsOnXm holds; for others its value is
    // not looked at.
    if (BuildsOnXm(RulesOf(ReadU16(image_ + header::kFlags))) &&
        h[sample::kRateShift] > sample::kMaxRateShift)
      return "sample rate shift is above 4";
    if (end > kMaxSampleEnd) return "sample is longer than 2^31 values";
    // Only looped samples need a start below the end, so an unlooped one may have an end of 0.
    if ((flags & kLoopFlags) && loopStart >= end)
      return "sample loop is empty or starts past its end";
    const std::uint16_t index = ReadU16(h + sample::kDataIndex);
    if (index >= kMaxSampleItems) return "sample data index is above 2047";
    const std::uint32_t offset = u32(header::kSampleDataOffsets + 4 * index);
    if (offset == 0) return "sample data item is missing";
    // Interpolation reads one value after the last played one.
    const std::uint64_t width = flags & kSample16Bit ? 2 : 1;
    // The end is widened before 1 is added. A 16-bit sample with an end of 1000 needs 1001 values,
    // or 2002 bytes.
    if (!inside(offset, (std::uint64_t{end} + 1) * width))
      return "sample data lie outside the image";
    return nullptr;
  }

  const std::uint8_t* image_;
  std::size_t size_;
  std::uint32_t songLength_ = 0;
  std::uint32_t restartPosition_ = 0;
  std::uint32_t instrumentCount_ = 0;
  // Set by checkHeader once the block is known to lie inside the image, and read by claim.
  Extent dataBlock_{0, 0};
};

}  // namespace

// Replaces the stored differences with running sums inside the image itself. The offsets and sizes
// are used untested, so the image must have passed CheckModule.
void DecodeSampleData(std::uint8_t* image) {
  const std::uint16_t flags = ReadU16(image + header::kFlags);
  // Clearing the flag below makes a second call return here, where summing again would ruin the
  // samples.
  if ((flags & kDeltaCoded) == 0) return;
  const auto cleared = static_cast<std::uint16_t>(flags & ~kDeltaCoded);
  image[header::kFlags] = static_cast<std::uint8_t>(cleared);
  image[header::kFlags + 1] = static_cast<std::uint8_t>(cleared >> 8);

  std::uint8_t* data = image + ReadU32(image + header::kSampleDataOffset);
  const std::uint32_t size8 = ReadU32(image + header::kSampleData8Size);
  std::uint8_t running8 = 0;
  for (std::uint32_t i = 0; i < size8; ++i) {
    // The sum wraps at 256: the bytes 5, 3 and 254 become 5, 8 and 6. It runs through the whole
    // 8-bit part and does not restart for each sample.
    running8 = static_cast<std::uint8_t>(running8 + data[i]);
    data[i] = running8;
  }
  // The 16-bit values follow directly after the 8-bit ones and start a sum of their own.
  std::uint8_t* wide = data + size8;
  const std::uint32_t count16 = ReadU32(image + header::kSampleData16Count);
  std::uint16_t running16 = 0;
  for (std::uint32_t i = 0; i < count16; ++i, wide += 2) {
    running16 = static_cast<std::uint16_t>(running16 + ReadU16(wide));
    wide[0] = static_cast<std::uint8_t>(running16);
    wide[1] = static_cast<std::uint8_t>(running16 >> 8);
  }
}

// Copies plain values, but turns the instrument, pattern and sample offsets into pointers into the
// image, so the header is usable only while the image stays in place.
void CopyModuleHeader(ModuleHeader& h, const std::uint8_t* image, std::size_t size) {
  h.songLength = ReadU32(image + header::kSongLength);
  h.restartPosition = ReadU32(image + header::kRestartPosition);
  h.channelCount = ReadU32(image + header::kChannelCount);
  h.patternCount = ReadU32(image + header::kPatternCount);
  h.instrumentCount = ReadU32(image + header::kInstrumentCount);
  h.initialSpeed = image[header::kInitialSpeed];
  h.initialTempo = image[header::kInitialTempo];
  h.flags = ReadU16(image + header::kFlags);
  h.sampleDataOffset = ReadU32(image + header::kSampleDataOffset);
  h.sampleData8Size = ReadU32(image + header::kSampleData8Size);
  h.sampleData16Count = ReadU32(image + header::kSampleData16Count);
  h.lowestPeriod = static_cast<std::int32_t>(ReadU32(image + header::kLowestPeriod));
  h.highestPeriod = static_cast<std::int32_t>(ReadU32(image + header::kHighestPeriod));
  std::memcpy(h.channelPans, image + header::kChannelPans, sizeof h.channelPans);
  std::memcpy(h.orderList, image + header::kOrderList, sizeof h.orderList);
  // An offset past the image (possible only in entries nothing plays) is no address either.
  const auto address = [image, size](std::uint32_t offset) {
    return offset == 0 || offset >= size ? nullptr : image + offset;
  };
  for (std::uint32_t n = 0; n < kMaxInstruments; ++n)
    h.instruments[n] = address(ReadU32(image + header::kInstrumentOffsets + 4 * n));
  for (std::uint32_t p = 0; p < 256; ++p)
    h.patterns[p] = address(ReadU32(image + header::kPatternOffsets + 4 * p));
  for (std::uint32_t k = 0; k < kMaxSampleItems; ++k)
    h.sampleData[k] = address(ReadU32(image + header::kSampleDataOffsets + 4 * k));
  for (std::uint32_t n = 0; n < h.instrumentCount; ++n) {
    if (h.instruments[n] == nullptr) h.instruments[n] = kEmptyInstrument;
  }
}

const char* CheckModule(const std::uint8_t* image, std::size_t size) {
  // The size is tested before the comparison, so a very short image is never read past its end.
  if (image == nullptr || size < sizeof kModuleMagic ||
      std::memcmp(image, kModuleMagic, sizeof kModuleMagic) != 0)
    return "not an MXM module (the magic \"MXM\" and a zero byte is missing)";
  if (size < kHeaderSize) return "image is shorter than the module header";
  return Checker(image, size).check();
}

// A failed load leaves the image untouched and the player cleared except for its master volume,
// mix path and command table.
LoadResult LoadModule(ModulePlayer& player, std::uint8_t* image, std::size_t size) {
  std::memset(&player, 0, sizeof player);
  player.masterVolume = 64;
  player.mixPath = WidestMixPath();
  // This default stays in place when the check fails; a good module replaces it with the table for
  // its own rules.
  player.commandTable = CommandTableFor(kRulesMxm);
  if (const char* fault = CheckModule(image, size)) return {false, fault};

  // The header is copied before decoding, so the player's flags still show delta coding while the
  // flag in the image is cleared.
  CopyModuleHeader(player.header, image, size);
  player.rules = RulesOf(player.header.flags);
  player.commandTable = CommandTableFor(player.rules);
  DecodeSampleData(image);
  BuildWaveTables(player);
  // Only the pointer is kept, so the caller's memory must outlive its use by the player.
  player.image = image;
  player.imageSize = size;
  return {true, nullptr};
}

}  // namespace brackleton
