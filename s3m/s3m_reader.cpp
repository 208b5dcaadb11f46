/*
 * Turns the bytes of an S3M file into a Module in one forward pass: header, order list, pointer
 * lists, optional pan table, then the instruments and patterns the pointers lead to. ReadS3m
 * drives it and hands each nonzero pointer, scaled to a byte offset, to ReadInstrument or
 * ReadPattern. A running total of sample bytes is shared by all the instruments, so they have to
 * be read through the same counter. Damage that cannot be read around ends in Fail, which throws,
 * so no partial Module is returned.
 */
#include "s3m/s3m_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "xm/byte_reader.h"
#include "xm/xm_reader.h"

namespace brackleton::s3m {
namespace {

constexpr std::size_t kHeaderSize = 0x60;
constexpr std::size_t kSignatureAt = 0x2C;
constexpr std::size_t kInstrumentSize = 0x50;
constexpr std::size_t kParagraph = 16;  // parapointers count 16-byte paragraphs
constexpr std::uint16_t kMaxOrders = 256;
constexpr std::uint16_t kMaxInstruments = 255;  // a cell holds the number in a byte
constexpr std::uint16_t kMaxPatterns = 254;     // orders 254 and 255 are markers
constexpr std::uint16_t kUnsignedSamples = 2;   // the header's sample format
constexpr std::uint8_t kLoopFlag = 1;
constexpr std::uint8_t kStereoFlag = 2;
constexpr std::uint8_t kSixteenBitFlag = 4;
constexpr std::uint8_t kHasNoteFlag = 0x20;
constexpr std::uint8_t kHasVolumeFlag = 0x40;
constexpr std::uint8_t kHasCommandFlag = 0x80;
constexpr std::uint8_t kChannelBits = 0x1F;

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
  throw xm::FormatError(where + ": " + why);
}

using Reader = xm::ByteReader;

// The values of `count` samples at `at`, 8-bit or 16-bit, signed or not as the header says.
std::vector<int> Values(const Reader& r, std::size_t at, std::size_t count, bool sixteenBit,
                        bool isUnsigned) {
  // The caller must already have cut `count` to what the file holds. Unsigned values are recentred
  // on zero: an 8-bit 128 becomes 0 and 0 becomes -128, while a signed 0xFF becomes -1.
  std::vector<int> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (sixteenBit) {
      const int v = r.u16(at + 2 * i);
      out[i] = isUnsigned ? v - 32768 : static_cast<std::int16_t>(v);
    } else {
      const int v = r.u8(at + i);
      out[i] = isUnsigned ? v - 128 : static_cast<std::int8_t>(v);
    }
  }
  return out;
}

// `n` counts from 1, as cells do, and serves the error text. `claimed` is the total so far over
// all instruments, raised here before any sample values are copied.
Instrument ReadInstrument(const Reader& r, std::size_t at, bool isUnsigned, int n,
                          std::uint64_t& claimed) {
  const std::string where = "instrument " + std::to_string(n);
  r.need(at, kInstrumentSize, where);
  Instrument out;
  out.type = r.u8(at);
  out.fileName = r.text(at + 0x01, 12);
  out.name = r.text(at + 0x30, 28);
  // Other types keep just their type and names; the bytes below are read as sample fields, which
  // holds for samples alone.
  if (out.type != kSampleInstrument) return out;
  const std::uint8_t flags = r.u8(at + 0x1F);
  out.sixteenBit = flags & kSixteenBitFlag;
  out.stereo = flags & kStereoFlag;
  out.looped = flags & kLoopFlag;
  out.volume = r.u8(at + 0x1C);
  out.c2spd = r.u32(at + 0x20);
  out.loopStart = r.u32(at + 0x14);
  out.loopEnd = r.u32(at + 0x18);
  if (r.u8(at + 0x1E) != 0) Fail(where, "packed sample data (Scream Tracker 3 never wrote it)");
  // The paragraph number is 24 bits with its high byte stored first: a high byte of 1 and a low
  // word of 2 give 0x10002, byte offset 0x100020.
  const std::size_t data =
      (static_cast<std::size_t>(r.u8(at + 0x0D)) << 16 | r.u16(at + 0x0E)) * kParagraph;
  const std::uint32_t length = r.u32(at + 0x10);
  // An empty sample leaves before its data offset is looked at, so a meaningless pointer there is
  // no error.
  if (length == 0) return out;
  // This also keeps the subtraction below from wrapping round.
  if (data >= r.size()) Fail(where, "sample data lies past the end of the file (truncated?)");
  // A sample the file cuts short keeps the values it has; a stereo one whose right half the
  // file lacks plays its left.
  const std::size_t width = out.sixteenBit ? 2 : 1;
  const std::size_t room = (r.size() - data) / width;
  const std::size_t count = std::min<std::size_t>(length, room);
  // The right half follows the whole left one, so both need 2 * length values. With length 100 and
  // room for 150, count is 100 but bothHalves is false: the left half is kept and the sample is
  // marked truncated. When bothHalves is true, count equals length.
  const bool bothHalves = out.stereo && room / 2 >= length;
  out.truncated = count < length || (out.stereo && !bothHalves);
  // Each sample's values are copied: samples that claim the same bytes over and over could
  // make a small file take gigabytes.
  claimed += count * width * (bothHalves ? 2 : 1);
  if (claimed > r.size())
    Fail(where, "sample data overlaps another sample's (more bytes than the file holds)");
  out.data = Values(r, data, count, out.sixteenBit, isUnsigned);
  if (bothHalves) {
    const std::vector<int> right =
        Values(r, data + length * width, count, out.sixteenBit, isUnsigned);
    // The sum is taken in int, so two 16-bit values cannot overflow it; halving rounds toward
    // zero.
    for (std::size_t i = 0; i < count; ++i) out.data[i] = (out.data[i] + right[i]) / 2;
  }
  return out;
}

Pattern ReadPattern(const Reader& r, std::size_t at, int n) {
  const std::string where = "pattern " + std::to_string(n);
  Pattern out;
  r.need(at, 2, where);
  // The stored length is not to be trusted (trackers count it with or without its own two
  // bytes, and some write less than there is): the rows run on to the file's end.
  const std::size_t end = r.size();
  // Skips the two length bytes.
  std::size_t p = at + 2;
  for (int row = 0; row < kRows; ++row) {
    for (;;) {
      if (p >= end)
        Fail(where + ", row " + std::to_string(row), "runs past the end of the file (truncated?)");
      const std::uint8_t what = r.u8(p++);
      // A zero byte ends the row, so an empty row takes one byte and channels not named keep the
      // Cell defaults.
      if (what == 0) break;
      // The flags tell how many bytes follow: 0x23 is channel 3 with a note and instrument (2
      // bytes), 0xE1 is channel 1 with all three groups (5 bytes). Counting them first lets one
      // check cover the reads below.
      const std::size_t fields = (what & kHasNoteFlag ? 2u : 0u) +
                                 (what & kHasVolumeFlag ? 1u : 0u) +
                                 (what & kHasCommandFlag ? 2u : 0u);
      if (end - p < fields)
        Fail(where + ", row " + std::to_string(row), "runs past the end of the file (truncated?)");
      // The mask gives 0..31, exactly the range of kChannels, which matters because at() does no
      // checking. A channel named twice in a row has just the flagged fields overwritten.
      Cell& cell = out.at(row, what & kChannelBits);
      if (what & kHasNoteFlag) {
        cell.note = r.u8(p);
        cell.instrument = r.u8(p + 1);
        p += 2;
      }
      if (what & kHasVolumeFlag) cell.volume = r.u8(p++);
      if (what & kHasCommandFlag) {
        cell.command = r.u8(p);
        cell.info = r.u8(p + 1);
        p += 2;
      }
    }
  }
  return out;
}

}  // namespace

Module ReadS3m(const std::uint8_t* bytes, std::size_t size) {
  const Reader r(bytes, size);
  // The size test has to come first, since memcmp reads the bytes directly.
  if (!r.has(kSignatureAt, 4) || std::memcmp(bytes + kSignatureAt, "SCRM", 4) != 0)
    Fail("header", "not an S3M module (no \"SCRM\" at byte 44)");
  r.need(0, kHeaderSize, "header");
  Module m;
  m.title = r.text(0, 28);
  const std::uint16_t orderCount = r.u16(0x20);
  const std::uint16_t instrumentCount = r.u16(0x22);
  const std::uint16_t patternCount = r.u16(0x24);
  if (orderCount > kMaxOrders) Fail("header", "more than 256 orders");
  m.flags = r.u16(0x26);
  m.trackerVersion = r.u16(0x28);
  // Any other format value is read as signed.
  const bool isUnsigned = r.u16(0x2A) == kUnsignedSamples;
  m.globalVolume = r.u8(0x30);
  m.speed = r.u8(0x31);
  m.tempo = r.u8(0x32);
  m.masterVolume = r.u8(0x33);
  m.hasPanTable = r.u8(0x35) == kPanTableFollows;
  for (int c = 0; c < kChannels; ++c) m.channelSettings[c] = r.u8(0x40 + c);

  std::size_t at = kHeaderSize;
  // One check covers all three lists, with the full stored counts, so the pointer reads below need
  // none of their own.
  r.need(at, orderCount + 2u * instrumentCount + 2u * patternCount, "order and offset lists");
  m.orders.assign(bytes + at, bytes + at + orderCount);
  at += orderCount;
  const std::size_t instrumentPointers = at;
  // Uses the stored count, not the capped one, because the pattern pointers start after every
  // instrument pointer in the file.
  const std::size_t patternPointers = at + 2u * instrumentCount;
  at = patternPointers + 2u * patternCount;
  if (m.hasPanTable) {
    r.need(at, kChannels, "channel pan table");
    for (int c = 0; c < kChannels; ++c) m.panTable[c] = r.u8(at + c);
  }

  // Instruments past the limit are dropped without an error, unlike too many orders, since no cell
  // could name them.
  const int instruments = std::min(instrumentCount, kMaxInstruments);
  std::uint64_t claimed = 0;
  for (int i = 0; i < instruments; ++i) {
    const std::size_t pointer = r.u16(instrumentPointers + 2u * i);
    // A zero pointer still takes a slot; leaving it out would shift the number of every later
    // instrument.
    m.instruments.push_back(
        pointer == 0 ? Instrument{}
                     : ReadInstrument(r, pointer * kParagraph, isUnsigned, i + 1, claimed));
  }
  const int patterns = std::min(patternCount, kMaxPatterns);
  for (int p = 0; p < patterns; ++p) {
    const std::size_t pointer = r.u16(patternPointers + 2u * p);
    // Patterns count from 0, the way orders name them, and a zero pointer holds its place here
    // too.
    m.patterns.push_back(pointer == 0 ? Pattern{} : ReadPattern(r, pointer * kParagraph, p));
  }
  return m;
}

}  // namespace brackleton::s3m
