/*
 * Checks a Song against the limits of the MXM format, then lays it out as one growing byte vector.
 * Write runs every Check function before the first Put function, so the latter index and narrow
 * values without testing them again. The header is reserved at full size first, and each Put
 * function appends its block and writes the block's offset back into the header. PutInstrument
 * also queues a DataItem per sample, and PutSampleData stores that queue once all instruments and
 * patterns are in place. The names block, if there is one, ends the image.
 */
#include "modfile/module_writer.h"

#include <string>

#include "modplayer/module_format.h"
#include "modplayer/names_block.h"

namespace brackleton::modfile {
namespace {

// Throwing here leaves the caller with no partial image, as the buffer is local to Write.
[[noreturn]] void Fail(const std::string& where, const std::string& why) {
  throw WriteError(where + ": " + why);
}

// Stores the low byte first, so 0x1234 becomes 34 12. It overwrites and never grows the image:
// both bytes must already exist.
void Put16(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
  image[at] = static_cast<std::uint8_t>(value);
  image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
  Put16(image, at, value & 0xFFFF);
  Put16(image, at + 2, value >> 16);
}

// kAbsent is -1 and fails this test, so callers rule it out first.
bool IsByte(int value) {
  return value >= 0 && value <= 255;
}

// The order matters in one place: the order list is known not to be empty before the restart
// position is compared with its size.
void CheckSettings(const Song& song) {
  if (song.channelCount < 1 || song.channelCount > kMaxChannels)
    Fail("song", "channel count is not 1..32");
  if (song.speed == 0) Fail("song", "speed is 0");
  if (song.tempo == 0) Fail("song", "tempo is 0");
  if (!KnownRules(RulesOf(song.flags)))
    Fail("song", "rules " + std::to_string(RulesOf(song.flags)) +
                     " are unknown (0 = MXM, 1 = XM, 3 = S3M)");
  if (song.orders.empty() || song.orders.size() > kMaxOrders)
    Fail("song", "the order list does not have 1..256 entries");
  if (song.restartPosition >= song.orders.size())
    Fail("song", "restart position lies outside the order list");
  if (song.patterns.size() > kMaxPatterns) Fail("song", "more than 256 patterns");
  if (song.instruments.size() > kMaxInstruments) Fail("song", "more than 128 instruments");
  // A default Song fails here, because its order list names pattern 0 while it has no patterns
  // yet.
  for (std::size_t i = 0; i < song.orders.size(); ++i) {
    if (song.orders[i] >= song.patterns.size())
      Fail("order " + std::to_string(i),
           "names pattern " + std::to_string(song.orders[i]) + ", which does not exist");
  }
}

// `previousChannel` is -1 at the start of a row, which lets channel 0 come first. The comparison
// is strict, so two entries for the same channel are refused as well.
void CheckEntry(const Entry& e, std::uint32_t channelCount, int previousChannel,
                const std::string& where) {
  if (e.channel < 0 || static_cast<std::uint32_t>(e.channel) >= channelCount)
    Fail(where, "channel " + std::to_string(e.channel) + " is not below the channel count");
  if (e.channel <= previousChannel) Fail(where, "entries are not in ascending channel order");
  if (e.note != kAbsent && (e.note < 0 || e.note > kKeyOffNote)) Fail(where, "note is not 0..97");
  if (e.instrument != kAbsent && !IsByte(e.instrument)) Fail(where, "instrument is not 0..255");
  if (e.volume != kAbsent && !IsByte(e.volume)) Fail(where, "volume byte is not 0..255");
  // The parameter is tested only along with an effect, because PackRow writes it only then.
  if (e.effect != kAbsent && (!IsByte(e.effect) || !IsByte(e.parameter)))
    Fail(where, "effect or parameter is not 0..255");
}

// Fewer rows than the row count are fine, as PutPattern fills up the rest; more would be cut off
// silently, so they are refused. Ready-packed rows skip the entry checks but still need a row
// count above 0.
void CheckPattern(const Pattern& pattern, std::uint32_t channelCount, const std::string& where) {
  if (pattern.rowCount == 0) Fail(where, "has no rows");
  if (!pattern.packedRows.empty()) return;
  if (pattern.rows.size() > pattern.rowCount) Fail(where, "has more rows than its row count");
  for (std::size_t r = 0; r < pattern.rows.size(); ++r) {
    int previous = -1;
    for (const Entry& e : pattern.rows[r]) {
      CheckEntry(e, channelCount, previous, where + ", row " + std::to_string(r));
      previous = e.channel;
    }
  }
}

// kNoPoint is exempt from the range tests, and the loop start is looked at only when there is a
// loop end. For an envelope without points, index 0 passes and 1 does not.
void CheckEnvelope(const Envelope& envelope, const std::string& where) {
  const std::size_t count = envelope.points.size();
  if (count > envelope::kMaxPoints) Fail(where, "has more than 12 points");
  // The constant envelope has its one point, whatever the song gives.
  const std::size_t points = count == 0 ? 1 : count;
  if (envelope.sustainPoint != kNoPoint && envelope.sustainPoint >= points)
    Fail(where, "sustain point is not one of its points");
  // A loop that starts after its end is the loader's too: reaching the end, the envelope
  // jumps on to the start and plays out from there.
  if (envelope.loopEnd != kNoPoint) {
    if (envelope.loopEnd >= points) Fail(where, "loop end is not one of its points");
    if (envelope.loopStart >= points) Fail(where, "loop start is not one of its points");
  }
}

// The loop test also protects GuardValue, which reads the value at the loop start. It refuses a
// looped sample without data (0 >= 0), while an empty one-shot sample passes and is stored as its
// single closing 0.
void CheckSample(const Sample& sample, const std::string& where) {
  if (sample.flags & ~(kSample16Bit | kLoopFlags))
    Fail(where, "flags other than 16-bit and a loop kind");
  if ((sample.flags & kLoopFlags) == kLoopFlags) Fail(where, "both loop kinds at once");
  if (sample.data.size() > kMaxSampleEnd) Fail(where, "longer than 2^31 values");
  if ((sample.flags & kLoopFlags) && sample.loopStart >= sample.data.size())
    Fail(where, "loop starts at or past its end");
  // PutSampleData narrows the values with a plain cast, so 128 in an 8-bit sample would turn into
  // -128 if it got past this.
  const bool wide = sample.flags & kSample16Bit;
  const int low = wide ? -32768 : -128;
  const int high = wide ? 32767 : 127;
  for (int v : sample.data) {
    if (v < low || v > high) Fail(where, "value " + std::to_string(v) + " does not fit its width");
  }
}

// The limit of 255 comes from the single length byte that PutName writes.
void CheckName(const std::string& name, const std::string& where) {
  if (name.size() > names::kMaxBytes)
    Fail(where, "name is longer than 255 bytes (" + std::to_string(name.size()) + ")");
  if (!IsNameText(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()))
    Fail(where, "name is not UTF-8 text without control characters");
}

void CheckNames(const Song& song) {
  CheckName(song.title, "song title");
  for (std::size_t n = 0; n < song.instruments.size(); ++n) {
    const Instrument& instrument = song.instruments[n];
    const std::string where = "instrument " + std::to_string(n + 1);
    CheckName(instrument.name, where);
    for (std::size_t s = 0; s < instrument.samples.size(); ++s)
      CheckName(instrument.samples[s].name, where + ", sample " + std::to_string(s));
  }
}

// PutHeader sets kHasNames from this and Write decides on the block by it. Both must use the same
// test, or the flag and the image would disagree.
bool HasNames(const Song& song) {
  if (!song.title.empty()) return true;
  for (const Instrument& instrument : song.instruments) {
    if (!instrument.name.empty()) return true;
    for (const Sample& sample : instrument.samples) {
      if (!sample.name.empty()) return true;
    }
  }
  return false;
}

void PutName(std::vector<std::uint8_t>& image, const std::string& name) {
  image.push_back(static_cast<std::uint8_t>(name.size()));
  image.insert(image.end(), name.begin(), name.end());
}

// Nothing in the block says whose name it is, only the sequence does: the title, then each
// instrument followed by its samples. Empty names therefore still take their zero length byte, and
// ReadNames has to walk in the same order.
void PutNames(std::vector<std::uint8_t>& image, const Song& song) {
  image.insert(image.end(), names::kMagic, names::kMagic + names::kMagicSize);
  PutName(image, song.title);
  for (const Instrument& instrument : song.instruments) {
    PutName(image, instrument.name);
    for (const Sample& sample : instrument.samples) PutName(image, sample.name);
  }
}

// Each sample becomes one data item, so the limit applies to the sum over all instruments and can
// only be tested after the loop.
void CheckInstruments(const Song& song) {
  std::size_t items = 0;
  for (std::size_t n = 0; n < song.instruments.size(); ++n) {
    const Instrument& instrument = song.instruments[n];
    const std::string where = "instrument " + std::to_string(n + 1);
    if (instrument.autoVibratoWaveform >= kWaveformCount)
      Fail(where, "auto-vibrato waveform is above 3");
    CheckEnvelope(instrument.volumeEnvelope, where + ", volume envelope");
    CheckEnvelope(instrument.panningEnvelope, where + ", panning envelope");
    for (std::size_t s = 0; s < instrument.samples.size(); ++s)
      CheckSample(instrument.samples[s], where + ", sample " + std::to_string(s));
    items += instrument.samples.size();
  }
  if (items > kMaxSampleItems) Fail("song", "more than 2,048 samples");
}

// `neutral` is the value of the single point that stands in for an empty envelope. Unused point
// slots keep the zeros that PutInstrument's resize gave them.
void PutEnvelope(std::vector<std::uint8_t>& image, std::size_t at, const Envelope& envelope,
                 std::uint16_t neutral) {
  std::vector<EnvelopePoint> points = envelope.points;
  if (points.empty()) points.push_back({1, neutral});
  // The format stores the index of the last point, not the count: 12 points give 11. The point
  // added above keeps this from wrapping to 255 for an empty envelope.
  image[at + envelope::kLastPoint] = static_cast<std::uint8_t>(points.size() - 1);
  image[at + envelope::kSustainPoint] = envelope.sustainPoint;
  image[at + envelope::kLoopStart] = envelope.loopStart;
  image[at + envelope::kLoopEnd] = envelope.loopEnd;
  for (std::size_t i = 0; i < points.size(); ++i) {
    Put16(image, at + envelope::kPoints + i * envelope::kPointSize, points[i].ticks);
    Put16(image, at + envelope::kPoints + i * envelope::kPointSize + 2, points[i].value);
  }
}

// Fills the fixed fields only. The offset tables and the sample area sizes stay zero until the
// later Put functions know them, so the image must already span the whole header.
void PutHeader(std::vector<std::uint8_t>& image, const Song& song) {
  image[0] = 'M';
  image[1] = 'X';
  image[2] = 'M';
  Put32(image, header::kSongLength, static_cast<std::uint32_t>(song.orders.size()));
  Put32(image, header::kRestartPosition, song.restartPosition);
  Put32(image, header::kChannelCount, song.channelCount);
  Put32(image, header::kPatternCount, static_cast<std::uint32_t>(song.patterns.size()));
  Put32(image, header::kInstrumentCount, static_cast<std::uint32_t>(song.instruments.size()));
  image[header::kInitialSpeed] = song.speed;
  image[header::kInitialTempo] = song.tempo;
  // A song read from a module with names carries the bit already. If its names were emptied since,
  // a bit left set would announce a block that Write does not append.
  const auto flags = static_cast<std::uint16_t>(song.flags & ~kHasNames);
  Put16(image, header::kFlags, HasNames(song) ? flags | kHasNames : flags);
  Put32(image, header::kLowestPeriod, static_cast<std::uint32_t>(song.lowestPeriod));
  Put32(image, header::kHighestPeriod, static_cast<std::uint32_t>(song.highestPeriod));
  for (std::size_t c = 0; c < song.pans.size(); ++c) image[header::kChannelPans + c] = song.pans[c];
  for (std::size_t i = 0; i < song.orders.size(); ++i)
    image[header::kOrderList + i] = song.orders[i];
}

// One sample data item: its stored values (end + 1 of them) and width.
struct DataItem {
  // Points into the song given to Write, which has to stay unchanged until PutSampleData is done.
  // The item's position in the queue is the data index its sample header holds.
  const Sample* sample;
  bool wide;
};

// With data 5, 9, -3 and a loop start of 1 the result is 9, so 5, 9, -3, 9 are stored; without a
// loop the last value is 0.
int GuardValue(const Sample& sample) {
  const bool looped = sample.flags & kLoopFlags;
  return looped ? sample.data[sample.loopStart] : 0;
}

// Appends the record and its sample headers in one resize, then fills them in. Positions are kept
// as offsets from `at`, not as pointers, because growing the vector can move its storage.
void PutInstrument(std::vector<std::uint8_t>& image, std::size_t n, const Instrument& instrument,
                   std::vector<DataItem>& items) {
  const std::size_t at = image.size();
  Put32(image, header::kInstrumentOffsets + 4 * n, static_cast<std::uint32_t>(at));
  image.resize(at + instrument::kRecordSize +
               instrument::kSampleHeaderSize * instrument.samples.size());
  Put32(image, at + instrument::kSampleCount,
        static_cast<std::uint32_t>(instrument.samples.size()));
  for (std::size_t i = 0; i < 96; ++i)
    image[at + instrument::kNoteToSample + i] = instrument.noteToSample[i];
  Put16(image, at + instrument::kFadeout, instrument.fadeout);
  image[at + instrument::kAutoVibratoWaveform] = instrument.autoVibratoWaveform;
  image[at + instrument::kAutoVibratoSweep] = instrument.autoVibratoSweep;
  image[at + instrument::kAutoVibratoDepth] = instrument.autoVibratoDepth;
  image[at + instrument::kAutoVibratoRate] = instrument.autoVibratoRate;
  PutEnvelope(image, at + instrument::kVolumeEnvelope, instrument.volumeEnvelope, 64);
  PutEnvelope(image, at + instrument::kPanningEnvelope, instrument.panningEnvelope, 32);
  for (std::size_t s = 0; s < instrument.samples.size(); ++s) {
    const Sample& sample = instrument.samples[s];
    const std::size_t h = at + instrument::kSampleHeaders + s * instrument::kSampleHeaderSize;
    Put32(image, h + sample::kLoopStart, sample.loopStart);
    Put32(image, h + sample::kEnd, static_cast<std::uint32_t>(sample.data.size()));
    image[h + sample::kFlags] = sample.flags;
    image[h + sample::kDefaultVolume] = sample.volume;
    image[h + sample::kDefaultPan] = sample.pan;
    Put16(image, h + sample::kRelativePitch, static_cast<std::uint16_t>(sample.relativePitch));
    // Taken before the push below, so it is the index this sample's item is about to get. After a
    // first instrument with three samples, the next instrument's first sample gets 3.
    Put16(image, h + sample::kDataIndex, static_cast<std::uint32_t>(items.size()));
    image[h + sample::kRateShift] = sample.rateShift;
    items.push_back({&sample, (sample.flags & kSample16Bit) != 0});
  }
}

void PutPattern(std::vector<std::uint8_t>& image, std::size_t p, const Pattern& pattern) {
  const std::size_t at = image.size();
  Put32(image, header::kPatternOffsets + 4 * p, static_cast<std::uint32_t>(at));
  image.resize(at + pattern::kRows);
  Put32(image, at + pattern::kRowCount, pattern.rowCount);
  if (!pattern.packedRows.empty()) {
    image.insert(image.end(), pattern.packedRows.begin(), pattern.packedRows.end());
    return;
  }
  // Runs to the row count, not to the number of rows given: a reader counts terminating zeros, and
  // with too few it would run on into the next block. A pattern of 64 rows with 3 given gets 61
  // single zero bytes.
  for (std::uint32_t r = 0; r < pattern.rowCount; ++r) {
    if (r < pattern.rows.size()) {
      const std::vector<std::uint8_t> row = PackRow(pattern.rows[r]);
      image.insert(image.end(), row.begin(), row.end());
    } else {
      image.push_back(0);
    }
  }
}

// The sample data block: the 8-bit area, then the 16-bit area, each coded as one running sum
// when delta-coded.
void PutSampleData(std::vector<std::uint8_t>& image, const std::vector<DataItem>& items,
                   bool delta) {
  const std::size_t start = image.size();
  Put32(image, header::kSampleDataOffset, static_cast<std::uint32_t>(start));
  // Declared outside the loop because the sum runs on from one item to the next without a restart.
  // Items of 10, 12 and then 9 are stored as 10, 2, 253, the last being -3 modulo 256. The closing
  // value of each sample goes through the same sum.
  std::uint8_t running8 = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (items[k].wide) continue;
    // The table is indexed by item number although the bytes are grouped by width. For items of 8,
    // 16 and 8 bits the data come in the order 0, 2, 1, while slots 0, 1 and 2 still belong to
    // their own items.
    Put32(image, header::kSampleDataOffsets + 4 * k, static_cast<std::uint32_t>(image.size()));
    const auto put = [&](int v) {
      const auto value = static_cast<std::uint8_t>(v);
      image.push_back(delta ? static_cast<std::uint8_t>(value - running8) : value);
      running8 = value;
    };
    for (int v : items[k].sample->data) put(v);
    put(GuardValue(*items[k].sample));
  }
  Put32(image, header::kSampleData8Size, static_cast<std::uint32_t>(image.size() - start));
  std::uint16_t running16 = 0;
  // Counts values, closing ones included, whereas the 8-bit area's size above is in bytes.
  std::uint32_t count16 = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!items[k].wide) continue;
    // No padding separates the two areas, so a 16-bit item can begin at an odd offset.
    Put32(image, header::kSampleDataOffsets + 4 * k, static_cast<std::uint32_t>(image.size()));
    const auto put = [&](int v) {
      const auto value = static_cast<std::uint16_t>(v);
      const auto stored = delta ? static_cast<std::uint16_t>(value - running16) : value;
      image.push_back(static_cast<std::uint8_t>(stored));
      image.push_back(static_cast<std::uint8_t>(stored >> 8));
      running16 = value;
      ++count16;
    };
    for (int v : items[k].sample->data) put(v);
    put(GuardValue(*items[k].sample));
  }
  Put32(image, header::kSampleData16Count, count16);
}

}  // namespace

// Each entry is a flag byte, holding the channel and a bit per field group, followed by the groups
// present. Note and instrument share one bit, so a lone note 49 is packed as 49, 0 and reads back
// with instrument 0 instead of kAbsent.
std::vector<std::uint8_t> PackRow(const Row& row) {
  std::vector<std::uint8_t> bytes;
  for (const Entry& e : row) {
    auto flag = static_cast<std::uint8_t>(e.channel & pattern::kChannelMask);
    const bool hasNote = e.note != kAbsent || e.instrument != kAbsent;
    if (hasNote) flag |= pattern::kHasNote;
    if (e.volume != kAbsent) flag |= pattern::kHasVolume;
    if (e.effect != kAbsent) flag |= pattern::kHasEffect;
    bytes.push_back(flag);
    if (hasNote) {
      bytes.push_back(static_cast<std::uint8_t>(e.note == kAbsent ? 0 : e.note));
      bytes.push_back(static_cast<std::uint8_t>(e.instrument == kAbsent ? 0 : e.instrument));
    }
    if (e.volume != kAbsent) bytes.push_back(static_cast<std::uint8_t>(e.volume));
    if (e.effect != kAbsent) {
      bytes.push_back(static_cast<std::uint8_t>(e.effect));
      bytes.push_back(static_cast<std::uint8_t>(e.parameter));
    }
  }
  bytes.push_back(0);
  return bytes;
}

// The layout depends on this call order: the header must exist before offsets are written into it,
// and all instruments must have queued their samples before the sample data are stored.
std::vector<std::uint8_t> Write(const Song& song) {
  CheckSettings(song);
  for (std::size_t p = 0; p < song.patterns.size(); ++p)
    CheckPattern(song.patterns[p], song.channelCount, "pattern " + std::to_string(p));
  CheckInstruments(song);
  CheckNames(song);

  std::vector<std::uint8_t> image(kHeaderSize, 0);
  PutHeader(image, song);
  std::vector<DataItem> items;
  for (std::size_t n = 0; n < song.instruments.size(); ++n)
    PutInstrument(image, n, song.instruments[n], items);
  for (std::size_t p = 0; p < song.patterns.size(); ++p) PutPattern(image, p, song.patterns[p]);
  PutSampleData(image, items, (song.flags & kDeltaCoded) != 0);
  if (HasNames(song)) PutNames(image, song);
  // Offsets were cut to 32 bits as they were written, so in a larger image some could be wrong.
  // The size is known only now, and throwing discards the image.
  if (image.size() > 0xFFFFFFFFu) Fail("song", "the image is larger than 4 GiB");
  return image;
}

}  // namespace brackleton::modfile
