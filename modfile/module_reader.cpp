/*
 * Turns an MXM image back into the Song records that the module writer takes. ReadModule has
 * CheckModule vet the bytes first, then works on a private copy: CopyModuleHeader resolves the
 * offsets and DecodeSampleData undoes the stored coding in place. The helpers follow the resolved
 * addresses to patterns, instruments, envelopes and samples, and mostly rely on that first check;
 * ReadRows keeps its own bounds because patterns outside the order list may be broken. Whatever
 * the records cannot express is changed, with a warning for the caller.
 */
#include "modfile/module_reader.h"

#include <algorithm>
#include <memory>

#include "modplayer/loader.h"
#include "modplayer/module_player.h"
#include "modplayer/names_block.h"

namespace brackleton::modfile {
namespace {

// The image with its sample data decoded and its header's offsets turned into addresses.
struct Image {
  // The addresses in `header` point into this vector, so it must not be resized or reassigned once
  // CopyModuleHeader has run.
  std::vector<std::uint8_t> bytes;
  ModuleHeader header;
};

// Reads the packed rows of one pattern, bounded by the image; false when they run outside.
bool ReadRows(const Image& image, const std::uint8_t* record, Pattern& pattern, int p,
              Warnings& warnings) {
  // Each row takes at least its terminating zero byte, so a huge row count runs into `end` and
  // fails instead of looping on. A failure can leave rows already stored in `pattern`; the caller
  // discards them.
  const std::uint8_t* end = image.bytes.data() + image.bytes.size();
  if (record == nullptr || end - record < static_cast<std::ptrdiff_t>(pattern::kRows)) return false;
  pattern.rowCount = ReadU32(record + pattern::kRowCount);
  if (pattern.rowCount == 0) return false;
  const std::uint8_t* at = record + pattern::kRows;
  const std::uint32_t channels = image.header.channelCount;
  for (std::uint32_t r = 0; r < pattern.rowCount; ++r) {
    Row row;
    int previous = -1;
    bool ignoring = false;
    for (;;) {
      if (at >= end) return false;
      const std::uint8_t flag = *at++;
      if (flag == 0) break;
      const auto fields = static_cast<std::ptrdiff_t>(pattern::EntryFieldBytes(flag));
      // This one test covers the note, volume and effect bytes read below, and the skip of an
      // ignored entry.
      if (end - at < fields) return false;
      const int channel = flag & pattern::kChannelMask;
      // The sequencer ends a row at an entry out of channel order or past the channel count.
      if (channel <= previous || static_cast<std::uint32_t>(channel) >= channels) ignoring = true;
      // Once set, this holds to the end of the row: with channels 0, 3, 2, 5 both 2 and 5 are
      // dropped, though 5 is in order again. The fields are still stepped over, or the next flag
      // would be read from the middle of an entry.
      if (ignoring) {
        warnings.add("pattern " + std::to_string(p) +
                     ": entries out of channel order are ignored by the player: dropped");
        at += fields;
        continue;
      }
      previous = channel;
      Entry e{.channel = channel};
      if (flag & pattern::kHasNote) {
        e.note = at[0] <= kKeyOffNote ? at[0] : 0;  // the player takes other numbers for no note
        e.instrument = at[1];
        at += 2;
      }
      if (flag & pattern::kHasVolume) e.volume = *at++;
      if (flag & pattern::kHasEffect) {
        e.effect = at[0];
        e.parameter = at[1];
        at += 2;
      }
      row.push_back(e);
    }
    pattern.rows.push_back(row);
  }
  return true;
}

// The last point is stored as an index, so a block saying 11 gives 12 points, and a larger number
// is cut to 11 to stay inside the block.
Envelope ReadEnvelope(const std::uint8_t* block) {
  Envelope out;
  const unsigned last = std::min<unsigned>(block[envelope::kLastPoint], envelope::kMaxPoints - 1);
  for (unsigned i = 0; i <= last; ++i) {
    const std::uint8_t* point = block + envelope::kPoints + i * envelope::kPointSize;
    out.points.push_back({ReadU16(point), ReadU16(point + 2)});
  }
  // Indices past the last point are never reached: the same as none.
  out.sustainPoint =
      block[envelope::kSustainPoint] <= last ? block[envelope::kSustainPoint] : kNoPoint;
  out.loopEnd = block[envelope::kLoopEnd] <= last ? block[envelope::kLoopEnd] : kNoPoint;
  // Without a loop end the start has no meaning and is zeroed. With one it is kept as stored, even
  // when it lies after the end.
  out.loopStart = out.loopEnd == kNoPoint ? 0 : block[envelope::kLoopStart];
  return out;
}

// Builds one sample from its header `h`, keeping only the width and loop flags. The image must
// already be decoded, since the values are taken as they stand.
Sample ReadSample(const Image& image, const std::uint8_t* h, const std::string& where,
                  Warnings& warnings) {
  Sample out;
  out.flags = h[sample::kFlags] & (kSample16Bit | kLoopFlags);
  // The mixer takes a ping-pong loop before a forward one.
  if ((out.flags & kLoopFlags) == kLoopFlags) out.flags &= static_cast<std::uint8_t>(~kForwardLoop);
  const std::uint32_t end = ReadU32(h + sample::kEnd);
  out.loopStart = out.flags & kLoopFlags ? ReadU32(h + sample::kLoopStart) : 0;
  out.volume = std::min<std::uint8_t>(h[sample::kDefaultVolume], 64);
  out.pan = h[sample::kDefaultPan];
  out.relativePitch = ReadS16(h + sample::kRelativePitch);
  if (BuildsOnXm(RulesOf(image.header.flags))) out.rateShift = h[sample::kRateShift];
  // The header holds an index into the table of data addresses, not an address. Each record gets
  // its own copy of the values, even if two headers name the same item.
  const std::uint8_t* data = image.header.sampleData[ReadU16(h + sample::kDataIndex)];
  const bool wide = out.flags & kSample16Bit;
  const auto value = [data, wide](std::uint32_t i) {
    return wide ? static_cast<int>(ReadS16(data + 2 * i))
                : static_cast<int>(static_cast<std::int8_t>(data[i]));
  };
  out.data.resize(end);
  for (std::uint32_t i = 0; i < end; ++i) out.data[i] = value(i);
  // The data hold end + 1 values. The extra one is not kept in the record, because the writer
  // derives it anew from the loop start; a different value in the image is therefore lost, hence
  // the warning.
  const int guard = out.flags & kLoopFlags ? value(out.loopStart) : 0;
  if (value(end) != guard)
    warnings.add(where + ": the value after the sample's end is not " +
                 std::string(out.flags & kLoopFlags ? "the loop start's" : "0") +
                 ", as written modules have it: rewritten");
  return out;
}

// `n` is the instrument's number from 1, used only to say where a warning belongs.
Instrument ReadInstrument(const Image& image, const std::uint8_t* record, int n,
                          Warnings& warnings) {
  Instrument out;
  const std::uint32_t samples = ReadU32(record + instrument::kSampleCount);
  std::copy_n(record + instrument::kNoteToSample, 96, out.noteToSample.begin());
  out.fadeout = ReadU16(record + instrument::kFadeout);
  out.autoVibratoWaveform = record[instrument::kAutoVibratoWaveform];
  out.autoVibratoSweep = record[instrument::kAutoVibratoSweep];
  out.autoVibratoDepth = record[instrument::kAutoVibratoDepth];
  out.autoVibratoRate = record[instrument::kAutoVibratoRate];
  out.volumeEnvelope = ReadEnvelope(record + instrument::kVolumeEnvelope);
  out.panningEnvelope = ReadEnvelope(record + instrument::kPanningEnvelope);
  for (std::uint32_t s = 0; s < samples; ++s) {
    const std::uint8_t* h = record + instrument::kSampleHeaders + s * instrument::kSampleHeaderSize;
    out.samples.push_back(ReadSample(
        image, h, "instrument " + std::to_string(n) + ", sample " + std::to_string(s), warnings));
  }
  return out;
}

// Reads the names block CheckModule has accepted: they go where the writer takes them from.
void ReadNames(const std::uint8_t* image, Song& song) {
  const std::uint8_t* at = image + NamesBlockOffset(image) + names::kMagicSize;
  // A name is a length byte followed by that many bytes of text. Nothing is bounded here, so the
  // block must have passed CheckModule.
  const auto name = [&at] {
    const std::uint8_t bytes = *at++;
    std::string text(reinterpret_cast<const char*>(at), bytes);
    at += bytes;
    return text;
  };
  song.title = name();
  for (Instrument& instrument : song.instruments) {
    instrument.name = name();
    for (Sample& sample : instrument.samples) sample.name = name();
  }
}

}  // namespace

Song ReadModule(const std::uint8_t* bytes, std::size_t size, Warnings& warnings) {
  if (const char* fault = CheckModule(bytes, size))
    throw ReadError(std::string("not a valid module: ") + fault);
  const auto image = std::make_unique<Image>();
  image->bytes.assign(bytes, bytes + size);
  // The bytes must be in place before this call, as the header's addresses are taken from them.
  CopyModuleHeader(image->header, image->bytes.data(), size);
  DecodeSampleData(image->bytes.data());
  const ModuleHeader& h = image->header;
  Song song;
  song.channelCount = h.channelCount;
  song.speed = h.initialSpeed;
  song.tempo = h.initialTempo;
  // A kDeltaCoded bit stays set although the values are now decoded: it tells the writer how to
  // store them again.
  song.flags = h.flags;
  song.restartPosition = h.restartPosition;
  // The loader lets the song go on at an entry past the order list; the records have no such
  // entries.
  if (song.restartPosition >= h.songLength) {
    warnings.add("the restart position " + std::to_string(song.restartPosition) +
                 " lies past the order list: taken as 0, so the song starts again at the end");
    song.restartPosition = 0;
  }
  song.lowestPeriod = h.lowestPeriod;
  song.highestPeriod = h.highestPeriod;
  std::copy_n(h.channelPans, 32, song.pans.begin());
  song.orders.assign(h.orderList, h.orderList + h.songLength);

  bool named[kMaxPatterns] = {};
  // The list must reach the highest pattern that is present or named by an order, or the writer
  // would refuse the order. With patterns 0, 1 and 4 present the count is 5, and 2 and 3 become
  // empty patterns of one row.
  for (std::uint8_t p : song.orders) named[p] = true;
  int count = 0;
  for (int p = 0; p < static_cast<int>(kMaxPatterns); ++p) {
    if (h.patterns[p] != nullptr || named[p]) count = p + 1;
  }
  song.patterns.resize(static_cast<std::size_t>(count));
  for (int p = 0; p < count; ++p) {
    Pattern& pattern = song.patterns[static_cast<std::size_t>(p)];
    if (h.patterns[p] != nullptr && !ReadRows(*image, h.patterns[p], pattern, p, warnings)) {
      // Only patterns no order names can fail: the loader checked the others.
      warnings.add("pattern " + std::to_string(p) +
                   " lies outside the module and no order plays it: left empty");
      // Replaced whole, since ReadRows may have filled part of it. One row is the least the writer
      // accepts.
      pattern = Pattern{.rowCount = 1};
    } else if (h.patterns[p] == nullptr) {
      pattern = Pattern{.rowCount = 1};
    }
  }
  for (std::uint32_t n = 1; n <= h.instrumentCount; ++n)
    song.instruments.push_back(
        ReadInstrument(*image, h.instruments[n - 1], static_cast<int>(n), warnings));
  // Must come last: ReadNames walks the instruments and samples already in the song to know whose
  // name comes next. It reads the caller's bytes, not the decoded copy.
  if (h.flags & kHasNames) ReadNames(bytes, song);
  return song;
}

}  // namespace brackleton::modfile
