/*
 * Decodes an XM file held in memory into the plain records of a Module, in one forward pass.
 * ReadXm checks the header and copies the order list, then walks the patterns and after them the
 * instruments. Each section reader is given the offset where its section starts and returns the
 * offset just past it, so the sections have to be read in file order. Lengths come from the file,
 * so a range goes through the reader's need before the fields or data in it are used, and bad
 * values end in Fail, which throws FormatError.
 */
#include "xm/xm_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "xm/byte_reader.h"

namespace brackleton::xm {
namespace {

constexpr char kSignature[] = "Extended Module: ";
constexpr std::size_t kSignatureSize = 17;
constexpr std::uint16_t kVersion = 0x0104;
// The size counts its own four bytes too: a header size of 276 puts the first pattern at 60 + 276
// = 336.
constexpr std::size_t kHeaderSizeOffset = 60;  // the header size field counts from here
constexpr std::size_t kFixedHeader = 20;       // header fields before the order table
constexpr int kMaxChannels = 64;               // beyond any tracker that writes 1.04 files
constexpr int kMaxPatterns = 256;
constexpr int kMaxInstruments = 256;
constexpr std::size_t kInstrumentPrefix = 29;  // size, name, type, sample count
// Offsets into this block are file offsets less 29. Each envelope has room for 12 points of 4
// bytes, 100..147 for volume and 148..195 for panning.
constexpr std::size_t kInstrumentBody = 214;   // sample header size .. fadeout
constexpr std::size_t kSampleHeaderSize = 40;
constexpr std::uint8_t kPackedCell = 0x80;

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
  throw FormatError(where + ": " + why);
}

using Reader = ByteReader;

// Reads the first 17 bytes unchecked by itself, so the caller tests the file's size first.
bool SignatureMatches(const Reader& r) {
  // Some trackers write "Extended module: "; the case of the letters does not matter.
  for (std::size_t i = 0; i < kSignatureSize; ++i) {
    // tolower is defined for unsigned char values and EOF, hence the cast from a possibly signed
    // char.
    const auto a = static_cast<unsigned char>(kSignature[i]);
    const auto b = r.u8(i);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

// Reads one pattern at `at`; returns the offset after it.
std::size_t ReadPattern(const Reader& r, std::size_t at, int channels, Pattern& pattern,
                        const std::string& where) {
  r.need(at, 9, where);
  const std::uint32_t headerLength = r.u32(at);
  if (headerLength < 9)
    Fail(where, "header length " + std::to_string(headerLength) + " is below 9");
  if (r.u8(at + 4) != 0)
    Fail(where, "packing type " + std::to_string(r.u8(at + 4)) + " is unknown");
  pattern.rowCount = r.u16(at + 5);
  if (pattern.rowCount < 1 || pattern.rowCount > kMaxRows)
    Fail(where, "row count " + std::to_string(pattern.rowCount) + " is not 1..256");
  const std::size_t packedSize = r.u16(at + 7);
  // The header may be longer than the nine bytes read here; the data start after its stated
  // length, which skips any extra fields.
  r.need(at, headerLength, where);
  const std::size_t data = at + headerLength;
  r.need(data, packedSize, where + " data");
  // The cells stay unallocated, and Pattern::at answers with a shared empty cell.
  if (packedSize == 0) return data;  // every cell empty

  pattern.cells.assign(
      static_cast<std::size_t>(pattern.rowCount) * static_cast<std::size_t>(channels), Cell{});
  std::size_t p = data;
  const std::size_t end = data + packedSize;
  // Bounded by this pattern's packed size rather than the file's end, so a short pattern fails
  // instead of taking bytes of the next one.
  const auto next = [&]() -> std::uint8_t {
    if (p >= end) Fail(where, "packed data end in the middle of a row");
    return r.u8(p++);
  };
  for (Cell& cell : pattern.cells) {
    // With the top bit set, the low five bits tell which fields follow, in file order: 0x83 is
    // followed by a note and an instrument, and 0x80 alone is an empty cell. Otherwise the byte is
    // itself the note and the other four fields follow. Absent fields keep the zero set by assign.
    const std::uint8_t first = next();
    if (first & kPackedCell) {
      if (first & 0x01) cell.note = next();
      if (first & 0x02) cell.instrument = next();
      if (first & 0x04) cell.volume = next();
      if (first & 0x08) cell.effect = next();
      if (first & 0x10) cell.parameter = next();
    } else {
      cell.note = first;
      cell.instrument = next();
      cell.volume = next();
      cell.effect = next();
      cell.parameter = next();
    }
  }
  // Bytes left over are ignored, as trackers do.
  return end;
}

// `which` is 0 for the volume envelope and 1 for panning; `body` must hold all kInstrumentBody
// bytes.
void ReadEnvelope(const std::uint8_t* body, Envelope& envelope, int which,
                  const std::string& where) {
  // Offsets inside the instrument body (after the 29-byte prefix).
  const std::size_t points = which == 0 ? 100 : 148;
  // The limit of 12 also keeps the loop inside this envelope's 48 bytes of points.
  const std::uint8_t count = body[196 + which];
  if (count > kMaxEnvelopePoints)
    Fail(where, std::to_string(count) + " envelope points, more than 12");
  envelope.points.resize(count);
  for (std::uint8_t i = 0; i < count; ++i) {
    const std::uint8_t* p = body + points + 4 * i;
    // Little-endian pairs: bytes 0x2C 0x01 give 300.
    envelope.points[i] = {static_cast<std::uint16_t>(p[0] | p[1] << 8),
                          static_cast<std::uint16_t>(p[2] | p[3] << 8)};
  }
  const std::size_t fields = which == 0 ? 198 : 201;
  envelope.sustain = body[fields];
  envelope.loopStart = body[fields + 1];
  envelope.loopEnd = body[fields + 2];
  envelope.type = body[204 + which];
}

std::size_t ReadInstrument(const Reader& r, std::size_t at, Instrument& instrument,
                           const std::string& where) {
  r.need(at, kInstrumentPrefix, where);
  const std::uint32_t size = r.u32(at);
  if (size < kInstrumentPrefix) Fail(where, "header size " + std::to_string(size) + " is below 29");
  r.need(at, size, where);
  instrument.name = r.text(at + 4, 22);
  const std::uint16_t sampleCount = r.u16(at + 27);
  std::size_t next = at + size;
  // An instrument without samples keeps its name and the default map and envelopes; the rest of
  // its header is skipped.
  if (sampleCount == 0) return next;

  // Fields past the header size the file gives read as zero.
  std::uint8_t body[kInstrumentBody] = {};
  // A 263-byte header has 234 bytes past the prefix, of which 214 are copied; a 33-byte one gives
  // 4 and leaves the rest zero.
  std::memcpy(body, r.at(at + kInstrumentPrefix),
              std::min<std::size_t>(size - kInstrumentPrefix, kInstrumentBody));
  std::memcpy(instrument.sampleMap.data(), body + 4, 96);
  ReadEnvelope(body, instrument.volume, 0, where + ", volume envelope");
  ReadEnvelope(body, instrument.panning, 1, where + ", panning envelope");
  instrument.vibratoType = body[206];
  instrument.vibratoSweep = body[207];
  instrument.vibratoDepth = body[208];
  instrument.vibratoRate = body[209];
  instrument.fadeout = static_cast<std::uint16_t>(body[210] | body[211] << 8);

  // Checked before the vectors are sized, so the file must really hold 40 bytes for each sample it
  // claims.
  r.need(next, kSampleHeaderSize * sampleCount, where + ", sample headers");
  // All the headers come before the first sample's data, so the byte lengths are kept for the
  // second loop.
  std::vector<std::uint32_t> bytes(sampleCount);
  instrument.samples.resize(sampleCount);
  for (std::uint16_t s = 0; s < sampleCount; ++s, next += kSampleHeaderSize) {
    Sample& sample = instrument.samples[s];
    const std::string place = where + ", sample " + std::to_string(s);
    bytes[s] = r.u32(next);
    sample.loopStart = r.u32(next + 4);
    sample.loopLength = r.u32(next + 8);
    sample.volume = r.u8(next + 12);
    sample.finetune = static_cast<std::int8_t>(r.u8(next + 13));
    sample.type = r.u8(next + 14);
    sample.pan = r.u8(next + 15);
    sample.relativeNote = static_cast<std::int8_t>(r.u8(next + 16));
    if (r.u8(next + 17) == 0xAD) Fail(place, "ADPCM-packed sample data are not supported");
    sample.name = r.text(next + 18, 22);
    if (sample.type & kSixteenBitType) {
      // The file gives lengths and loop points in bytes while Sample counts values, so 16-bit ones
      // are halved: a loop start of 1000 becomes 500.
      if (bytes[s] % 2 != 0) Fail(place, "16-bit data of an odd number of bytes");
      sample.loopStart /= 2;
      sample.loopLength /= 2;
    }
  }
  for (std::uint16_t s = 0; s < sampleCount; ++s) {
    Sample& sample = instrument.samples[s];
    r.need(next, bytes[s], where + ", sample " + std::to_string(s) + " data");
    const bool wide = sample.type & kSixteenBitType;
    const std::size_t count = wide ? bytes[s] / 2 : bytes[s];
    sample.data.resize(count);
    // The deltas start afresh from zero in each sample.
    int running = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (wide) {
        running = static_cast<std::int16_t>(running + r.u16(next + 2 * i));
      } else {
        // The sum wraps to the sample's width, which lets an unsigned byte stand for a negative
        // step: 5 + 0xFF is 260, which becomes 4. The 16-bit case works alike.
        running = static_cast<std::int8_t>(running + r.u8(next + i));
      }
      sample.data[i] = running;
    }
    next += bytes[s];
  }
  return next;
}

}  // namespace

Module ReadXm(const std::uint8_t* bytes, std::size_t size) {
  const Reader r(bytes, size);
  Module m;
  // The size test must come first: it covers the signature and each fixed field up to offset 79.
  if (!r.has(0, kHeaderSizeOffset + kFixedHeader) || !SignatureMatches(r))
    Fail("header", "not an XM module (no \"Extended Module: \")");
  const std::uint16_t version = r.u16(58);
  if (version != kVersion) {
    char text[16];
    // The low byte prints as hex, so 0x0103 reads "1.03".
    std::snprintf(text, sizeof text, "%d.%02x", version >> 8, version & 0xFF);
    Fail("header", std::string("version ") + text + " is not supported (only 1.04)");
  }
  m.name = r.text(17, 20);
  m.tracker = r.text(38, 20);
  const std::uint32_t headerSize = r.u32(kHeaderSizeOffset);
  if (headerSize < kFixedHeader)
    Fail("header", "header size " + std::to_string(headerSize) + " is below 20");
  r.need(kHeaderSizeOffset, headerSize, "header");
  const int length = r.u16(64);
  m.restart = r.u16(66);
  m.channels = r.u16(68);
  const int patterns = r.u16(70);
  const int instruments = r.u16(72);
  m.flags = r.u16(74);
  m.speed = r.u16(76);
  m.bpm = r.u16(78);
  if (length < 1 || length > 256)
    Fail("header", "song length " + std::to_string(length) + " is not 1..256");
  if (m.channels < 1 || m.channels > kMaxChannels)
    Fail("header", std::to_string(m.channels) + " channels, not 1..64");
  if (patterns > kMaxPatterns)
    Fail("header", std::to_string(patterns) + " patterns, more than 256");
  if (instruments > kMaxInstruments)
    Fail("header", std::to_string(instruments) + " instruments, more than 256");
  // A header size of 30 leaves room for 10 orders; space past 256 does not count.
  const std::size_t orderRoom = std::min<std::size_t>(headerSize - kFixedHeader, 256);
  if (static_cast<std::size_t>(length) > orderRoom)
    Fail("header", "the order list is longer than its header");
  m.orders.assign(r.at(80), r.at(80) + length);

  std::size_t at = kHeaderSizeOffset + headerSize;
  m.patterns.resize(static_cast<std::size_t>(patterns));
  for (int p = 0; p < patterns; ++p)
    at = ReadPattern(r, at, m.channels, m.patterns[static_cast<std::size_t>(p)],
                     "pattern " + std::to_string(p));
  m.instruments.resize(static_cast<std::size_t>(instruments));
  // Messages number instruments from 1, as the cells do.
  for (int n = 0; n < instruments; ++n)
    at = ReadInstrument(r, at, m.instruments[static_cast<std::size_t>(n)],
                        "instrument " + std::to_string(n + 1));
  return m;
}

}  // namespace brackleton::xm
