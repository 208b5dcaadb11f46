/*
 * Turns a Module into the bytes of an XM file in one forward pass. WriteXm appends the file
 * header, then the patterns, then the instruments, to a single Out buffer that the helpers share,
 * so the order of the calls is the file layout. Sizes are constants or computed from the module,
 * except a pattern's packed size, which is filled in after its cells are written. Nothing here
 * validates the module or reports an error.
 */
#include "xm/xm_writer.h"

#include <algorithm>

namespace brackleton::xm {
namespace {

// 4 bytes for this size itself, eight 16-bit fields and 256 orders: 4 + 16 + 256 = 276.
constexpr std::uint32_t kHeaderSize = 276;  // from offset 60: fixed fields and the order table
constexpr std::uint32_t kInstrumentSize = 263;
constexpr std::uint32_t kEmptyInstrumentSize = 33;
constexpr std::uint32_t kSampleHeaderSize = 40;
// Size field 4, packing type 1, row count 2, packed size 2. The cell data that follow are not
// counted.
constexpr std::uint32_t kPatternHeaderSize = 9;

class Out {
 public:
  std::vector<std::uint8_t> bytes;

  void u8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
  // Low byte first, whatever the host's byte order. Bits above the 16th are dropped by u8.
  void u16(unsigned v) {
    u8(v & 0xFF);
    u8(v >> 8);
  }
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  // Always emits exactly width bytes, so later fields keep their offsets. A string that fills the
  // field has no terminating zero.
  void text(const std::string& s, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
  }
  // Padded with spaces, as FastTracker 2 writes the song's title and its own name: players
  // take a title or a tracker name with a zero byte for another tracker's.
  void spaced(const std::string& s, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
      u8(i < s.size() ? static_cast<unsigned char>(s[i]) : ' ');
  }
  void zeros(std::size_t count) { bytes.insert(bytes.end(), count, 0); }
  // Overwrites two bytes already written and appends nothing, so at + 1 must be inside the buffer.
  void put16(std::size_t at, unsigned v) {
    bytes[at] = static_cast<std::uint8_t>(v);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
};

// One cell, packed: a flag byte naming the fields that follow, unless all five follow.
void PackCell(Out& out, const Cell& c) {
  // The high bit tells a flag byte from a note. A cell with only note 49 and instrument 1 becomes
  // 0x83, 49, 1; an empty cell is the single byte 0x80.
  unsigned flags = 0x80;
  if (c.note) flags |= 0x01;
  if (c.instrument) flags |= 0x02;
  if (c.volume) flags |= 0x04;
  if (c.effect) flags |= 0x08;
  if (c.parameter) flags |= 0x10;
  // A whole cell needs no flag byte, as long as its note cannot be taken for one.
  if (flags != 0x9F || c.note >= 0x80) out.u8(flags);
  if (flags & 0x01) out.u8(c.note);
  if (flags & 0x02) out.u8(c.instrument);
  if (flags & 0x04) out.u8(c.volume);
  if (flags & 0x08) out.u8(c.effect);
  if (flags & 0x10) out.u8(c.parameter);
}

void WritePattern(Out& out, const Pattern& pattern, int channels) {
  out.u32(kPatternHeaderSize);
  out.u8(0);
  out.u16(static_cast<unsigned>(pattern.rowCount));
  // The packed size is unknown until the cells are out, so a zero holds its place and its position
  // is kept as an index, which stays valid when the vector reallocates.
  const std::size_t sizeAt = out.bytes.size();
  out.u16(0);
  const bool empty = std::all_of(pattern.cells.begin(), pattern.cells.end(),
                                 [](const Cell& c) { return c.empty(); });
  if (empty) return;  // size 0: every cell empty
  const std::size_t start = out.bytes.size();
  for (int row = 0; row < pattern.rowCount; ++row) {
    for (int c = 0; c < channels; ++c) PackCell(out, pattern.at(row, c, channels));
  }
  // Only 16 bits are stored: 256 rows of 32 channels at 6 bytes a cell is 49152, which fits.
  out.put16(sizeAt, static_cast<unsigned>(out.bytes.size() - start));
}

// Unused slots are written as zeros, so the table takes the same space however many points there
// are.
void WriteEnvelopePoints(Out& out, const Envelope& envelope) {
  for (int i = 0; i < kMaxEnvelopePoints; ++i) {
    const bool present = static_cast<std::size_t>(i) < envelope.points.size();
    out.u16(present ? envelope.points[static_cast<std::size_t>(i)].x : 0);
    out.u16(present ? envelope.points[static_cast<std::size_t>(i)].y : 0);
  }
}

void WriteInstrument(Out& out, const Instrument& instrument) {
  // An instrument without samples is its first 33 bytes alone, as FastTracker 2 writes it.
  out.u32(instrument.samples.empty() ? kEmptyInstrumentSize : kInstrumentSize);
  out.text(instrument.name, 22);
  out.u8(0);
  out.u16(static_cast<unsigned>(instrument.samples.size()));
  // Belongs to the first 33 bytes (4 + 22 + 1 + 2 + 4), so it is written even when no sample
  // follows.
  out.u32(kSampleHeaderSize);
  if (instrument.samples.empty()) return;
  for (std::uint8_t s : instrument.sampleMap) out.u8(s);
  WriteEnvelopePoints(out, instrument.volume);
  WriteEnvelopePoints(out, instrument.panning);
  out.u8(static_cast<unsigned>(instrument.volume.points.size()));
  out.u8(static_cast<unsigned>(instrument.panning.points.size()));
  for (const Envelope* e : {&instrument.volume, &instrument.panning}) {
    out.u8(e->sustain);
    out.u8(e->loopStart);
    out.u8(e->loopEnd);
  }
  out.u8(instrument.volume.type);
  out.u8(instrument.panning.type);
  out.u8(instrument.vibratoType);
  out.u8(instrument.vibratoSweep);
  out.u8(instrument.vibratoDepth);
  out.u8(instrument.vibratoRate);
  out.u16(instrument.fadeout);
  // 241 bytes of the header are out by now, counting 96 map bytes and 12 points per envelope; the
  // padding must change if a field above does.
  out.zeros(kInstrumentSize - 241);

  // All the sample headers come before any sample data, hence two loops over the same samples.
  for (const Sample& s : instrument.samples) {
    // Length and loop are held in samples but written in bytes: 100 sixteen-bit samples give a
    // length of 200.
    const std::uint32_t width = s.type & kSixteenBitType ? 2 : 1;
    out.u32(static_cast<std::uint32_t>(s.data.size()) * width);
    out.u32(s.loopStart * width);
    out.u32(s.loopLength * width);
    out.u8(s.volume);
    out.u8(static_cast<std::uint8_t>(s.finetune));
    out.u8(s.type);
    out.u8(s.pan);
    out.u8(static_cast<std::uint8_t>(s.relativeNote));
    out.u8(0);
    out.text(s.name, 22);
  }
  for (const Sample& s : instrument.samples) {
    // Each sample's deltas start from zero. Values 10, 15, 12 are written as 10, 5, -3. A
    // difference too big for the width wraps, and adding it back modulo the width restores the
    // value: 100 to -100 in 8 bits is stored as 56.
    int previous = 0;
    for (int v : s.data) {
      if (s.type & kSixteenBitType) {
        out.u16(static_cast<std::uint16_t>(v - previous));
      } else {
        out.u8(static_cast<std::uint8_t>(v - previous));
      }
      previous = v;
    }
  }
}

}  // namespace

std::vector<std::uint8_t> WriteXm(const Module& m) {
  Out out;
  out.text("Extended Module: ", 17);
  out.spaced(m.name, 20);
  out.u8(0x1A);
  out.spaced(m.tracker, 20);
  out.u16(0x0104);
  out.u32(kHeaderSize);
  out.u16(static_cast<unsigned>(m.orders.size()));
  out.u16(m.restart);
  out.u16(static_cast<unsigned>(m.channels));
  out.u16(static_cast<unsigned>(m.patterns.size()));
  out.u16(static_cast<unsigned>(m.instruments.size()));
  out.u16(m.flags);
  out.u16(m.speed);
  out.u16(m.bpm);
  for (std::size_t i = 0; i < 256; ++i) out.u8(i < m.orders.size() ? m.orders[i] : 0);
  for (const Pattern& p : m.patterns) WritePattern(out, p, m.channels);
  for (const Instrument& n : m.instruments) WriteInstrument(out, n);
  // A member of a local is not moved implicitly on return; without std::move the whole file would
  // be copied.
  return std::move(out.bytes);
}

}  // namespace brackleton::xm
