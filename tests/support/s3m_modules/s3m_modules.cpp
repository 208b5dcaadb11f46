/*
 * Builds Scream Tracker 3 modules in memory and uses them for a set of short songs, each trying
 * one group of playing rules. S3mFamilyModules fills lists of cells, Family adds a title and,
 * where no sample is given, a tone, and WriteS3mFile turns the result into bytes, packing the
 * patterns on the way. The writer appends blocks to one growing vector and fills in the pointers
 * to them as their places become known, so it works with offsets and not with references.
 */
#include "tests/support/s3m_modules/s3m_modules.h"

#include <algorithm>
#include <cmath>

namespace brackleton::testing {
namespace {

// Takes in the 32 channel settings at 0x40 to 0x5F, so the orders start right behind them.
constexpr std::size_t kHeaderSize = 0x60;
constexpr std::size_t kInstrumentSize = 0x50;
constexpr int kChannels = 32;
constexpr int kRows = 64;

// Low byte first, over bytes that must already exist; bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, unsigned v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}
// Cuts longer text at `width` and adds no terminator; shorter text ends in the zeros already
// there.
void PutText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text,
             std::size_t width) {
  std::copy_n(text.begin(), std::min(text.size(), width), out.begin() + at);
}
// Pads with zeros to the next multiple of 16, 0x61 bytes becoming 0x70, and returns the offset
// where the next block starts. The file's pointers count in units of 16 bytes, so a block that
// starts elsewhere could not be pointed to.
std::size_t Align(std::vector<std::uint8_t>& out) {
  out.resize((out.size() + 15) / 16 * 16);
  return out.size();
}

// Searches the whole list for each row and channel, so cells may come in any order. A cell outside
// the 64 rows or 32 channels is never matched and leaves no bytes.
std::vector<std::uint8_t> PackPattern(const std::vector<S3mCell>& cells) {
  std::vector<std::uint8_t> out{0, 0};
  for (int row = 0; row < kRows; ++row) {
    for (int c = 0; c < kChannels; ++c) {
      for (const S3mCell& cell : cells) {
        if (cell.row != row || cell.channel != c) continue;
        // The channel takes the low five bits, and the three flags above it tell the reader which
        // fields follow. A note with a volume on channel 2 gives 0x62, then note, instrument and
        // volume.
        std::uint8_t what = static_cast<std::uint8_t>(c);
        if (cell.note != 255 || cell.instrument != 0) what |= 0x20;
        if (cell.volume != 255) what |= 0x40;
        if (cell.command != 0) what |= 0x80;
        out.push_back(what);
        if (what & 0x20) {
          out.push_back(cell.note);
          out.push_back(cell.instrument);
        }
        if (what & 0x40) out.push_back(cell.volume);
        if (what & 0x80) {
          // Commands are stored as letters counted from 1: 'A' is 1, 'D' is 4.
          out.push_back(static_cast<std::uint8_t>(cell.command - 'A' + 1));
          out.push_back(cell.info);
        }
      }
    }
    out.push_back(0);
  }
  // The length is known only now, and it counts its own two bytes.
  Put16(out, 0, static_cast<unsigned>(out.size()));
  return out;
}

}  // namespace

S3mSample S3mTone(const std::string& name, std::uint32_t c2spd) {
  S3mSample s;
  s.name = name;
  s.fileName = name.substr(0, 8) + ".SMP";
  s.c2spd = c2spd;
  // 64 whole cycles of 32 values, so the loop's end meets its start without a click. At 8363
  // values a second the tone is about 261 Hz.
  for (int i = 0; i < 32 * 64; ++i)
    s.data.push_back(static_cast<std::int8_t>(std::lround(100 * std::sin(i * 2 * M_PI / 32))));
  return s;
}

std::vector<std::uint8_t> WriteS3mFile(const S3mSpec& spec) {
  std::vector<std::uint8_t> orders = spec.orders;
  // One order {0} is thus written as {0, 255}, and the count in the header includes the end mark.
  if (orders.size() % 2 != 0) orders.push_back(255);  // Scream Tracker 3 keeps the count even
  const std::size_t instruments = spec.samples.size();
  const std::size_t patterns = spec.patterns.size();
  std::vector<std::uint8_t> out(kHeaderSize, 0);
  PutText(out, 0, spec.title, 28);
  out[0x1C] = 0x1A;
  out[0x1D] = 16;
  Put16(out, 0x20, static_cast<unsigned>(orders.size()));
  Put16(out, 0x22, static_cast<unsigned>(instruments));
  Put16(out, 0x24, static_cast<unsigned>(patterns));
  Put16(out, 0x26, spec.flags);
  Put16(out, 0x28, spec.trackerVersion);
  Put16(out, 0x2A, 2);  // unsigned sample values
  PutText(out, 0x2C, "SCRM", 4);
  out[0x30] = spec.globalVolume;
  out[0x31] = spec.speed;
  out[0x32] = spec.tempo;
  out[0x33] = spec.masterVolume;
  // 252 tells the reader that a pan table follows the pointers; with any other value it would not
  // look for one.
  out[0x35] = spec.panTable ? 252 : 0;
  for (int c = 0; c < kChannels; ++c)
    out[0x40 + c] =
        c < static_cast<int>(spec.channelSettings.size()) ? spec.channelSettings[c] : 255;
  out.insert(out.end(), orders.begin(), orders.end());
  const std::size_t pointers = out.size();
  // Room for one 16-bit pointer per instrument, then one per pattern; the loops below fill them in
  // that order.
  out.resize(out.size() + 2 * (instruments + patterns));
  if (spec.panTable) out.insert(out.end(), spec.panTable->begin(), spec.panTable->end());

  // Instrument headers are placed first and filled last, since each needs the offset of sample
  // data that comes after the patterns.
  std::vector<std::size_t> instrumentAt;
  for (std::size_t i = 0; i < instruments; ++i) {
    instrumentAt.push_back(Align(out));
    Put16(out, pointers + 2 * i, static_cast<unsigned>(instrumentAt.back() / 16));
    out.resize(out.size() + kInstrumentSize);
  }
  for (std::size_t p = 0; p < patterns; ++p) {
    const std::size_t at = Align(out);
    Put16(out, pointers + 2 * (instruments + p), static_cast<unsigned>(at / 16));
    const std::vector<std::uint8_t> packed = PackPattern(spec.patterns[p]);
    out.insert(out.end(), packed.begin(), packed.end());
  }
  for (std::size_t i = 0; i < instruments; ++i) {
    const S3mSample& s = spec.samples[i];
    const std::size_t at = instrumentAt[i];
    out[at] = s.type;
    PutText(out, at + 1, s.fileName, 12);
    PutText(out, at + 0x30, s.name, 28);
    PutText(out, at + 0x4C, s.type == 1 ? "SCRS" : "SCRI", 4);
    out[at + 0x1C] = s.volume;
    Put32(out, at + 0x20, s.c2spd);
    // An AdLib instrument has no sample data; its pointer, length and loop fields keep their
    // zeros.
    if (s.type != 1) continue;
    const std::size_t data = Align(out);
    // The data pointer has 24 bits, its high byte stored apart, ahead of the low 16. Data at
    // 0x123450 is unit 0x12345: 0x01 here, 0x2345 in the next field.
    out[at + 0x0D] = static_cast<std::uint8_t>(data >> 20);
    Put16(out, at + 0x0E, static_cast<unsigned>((data >> 4) & 0xFFFF));
    Put32(out, at + 0x10, static_cast<std::uint32_t>(s.data.size()));
    // The loop's start stays 0, so an end at the data's length loops the whole sample.
    Put32(out, at + 0x18, s.looped ? static_cast<std::uint32_t>(s.data.size()) : 0);
    out[at + 0x1F] = s.looped ? 1 : 0;
    // Moves signed values to unsigned ones around 128, as the header's sample format says: -100
    // becomes 28, 0 becomes 128.
    for (std::int8_t v : s.data) out.push_back(static_cast<std::uint8_t>(v + 128));
  }
  return out;
}

namespace {

constexpr std::uint8_t kC4 = S3mNote(4, 0);
constexpr std::uint8_t kCut = 254;

// A family: one pattern of cells on a tone, played once.
GeneratedFile Family(const std::string& name, std::vector<S3mCell> cells, S3mSpec spec = {}) {
  // `spec` is a copy, so a caller can go on changing its own and pass it again for the next
  // module.
  if (spec.samples.empty()) spec.samples = {S3mTone("tone " + name)};
  spec.title = name;
  spec.patterns = {std::move(cells)};
  return {"s3m_" + name, "s3m", WriteS3mFile(spec)};
}

// A note on channel `c` at `row`, then the command on the rows after it.
void NoteThen(std::vector<S3mCell>& cells, int row, int c, std::uint8_t note,
              std::initializer_list<std::pair<char, std::uint8_t>> commands) {
  // The commands take the rows right after the note, one each: a note at row 8 with three commands
  // fills rows 8 to 11. Callers must start the next run beyond that.
  cells.push_back({row, c, note, 1, 255, 0, 0});
  for (const auto& [command, info] : commands)
    cells.push_back({++row, c, 255, 0, 255, command, info});
}

}  // namespace

std::vector<GeneratedFile> S3mFamilyModules() {
  std::vector<GeneratedFile> out;
  {
    // One memory for D, E, F, I, J, K, L, Q, R: a zero parameter takes the last of any.
    std::vector<S3mCell> c;
    // E00 and F00 take the 04 of D04, and K00 takes the 40 of D40.
    NoteThen(c, 0, 0, kC4, {{'D', 0x04}, {'D', 0}, {'E', 0}, {'F', 0}, {'D', 0x40}, {'K', 0}});
    NoteThen(c, 8, 0, kC4, {{'E', 0x08}, {'D', 0}, {'F', 0}, {'J', 0x47}, {'E', 0}, {'J', 0}});
    NoteThen(c, 16, 0, kC4, {{'H', 0x46}, {'U', 0}, {'H', 0}, {'F', 0x02}, {'L', 0}});
    NoteThen(c, 24, 0, kC4, {{'I', 0x21}, {'I', 0}, {'D', 0}, {'Q', 0}});
    NoteThen(c, 32, 0, kC4, {{'R', 0x48}, {'D', 0}, {'R', 0}});
    // S too, with its whole byte: S00 repeats SC3, and D00 after SC3 slides down by 3.
    NoteThen(c, 40, 0, kC4, {{'S', 0xC3}});
    NoteThen(c, 42, 0, kC4, {{'S', 0}});
    NoteThen(c, 44, 0, kC4, {{'D', 0}});
    out.push_back(Family("memory", c));
  }
  {
    // DxF and DFy once on the row, EFx and EEx, FFx and FEx, and D00 repeating a fine slide.
    std::vector<S3mCell> c;
    NoteThen(c, 0, 0, kC4,
             {{'D', 0xF4}, {'D', 0xF4}, {'D', 0}, {'D', 0x3F}, {'D', 0}, {'D', 0xFF}});
    NoteThen(c, 8, 0, kC4,
             {{'E', 0xF4}, {'E', 0}, {'E', 0xE8}, {'E', 0}, {'F', 0xF8}, {'F', 0xEF}});
    NoteThen(c, 16, 0, kC4, {{'D', 0x32}, {'D', 0x0F}, {'D', 0xF0}, {'D', 0x08}});
    out.push_back(Family("fine_slides", c));
  }
  {
    S3mSpec spec;
    // A start of 40 lets the commands move it both ways: V20 sets 32, V40 sets 64.
    spec.globalVolume = 40;
    std::vector<S3mCell> c;
    NoteThen(c, 0, 0, kC4, {{0, 0}, {0, 0}, {'V', 0x20}, {0, 0}, {'V', 0x40}, {'V', 0x50}});
    // One channel: libopenmpt skips a muted channel's global commands, so another channel
    // heard alone would not hear them.
    c.push_back({12, 0, kC4, 1, 48, 'V', 0x10});
    out.push_back(Family("global_volume", c, spec));
  }
  {
    // Channels by their settings: left 0..7, right 8..15.
    std::vector<S3mCell> c;
    for (int ch = 0; ch < 4; ++ch) c.push_back({ch * 4, ch, S3mNote(4, ch), 1, 255, 0, 0});
    S3mSpec spec;
    out.push_back(Family("pans_settings", c, spec));
    std::array<std::uint8_t, 32> table{};
    // Bit 0x20 marks an entry as given; the low four bits are the pan, 0 left to 15 right.
    table.fill(0x20 | 7);
    table[0] = 0x20 | 2;
    table[1] = 0x20 | 13;
    table[2] = 0x05;  // no "given" bit: the setting's side
    table[3] = 0x20 | 15;
    spec.panTable = table;
    out.push_back(Family("pans_table", c, spec));
    // Only the top bit differs from the default 0xB0, so the volume in the low seven bits stays
    // the same.
    spec.masterVolume = 0x30;  // mono
    std::vector<S3mCell> mono = c;
    mono.push_back({20, 0, kC4, 1, 255, 'X', 0x00});
    mono.push_back({24, 1, kC4, 1, 255, 'S', 0x8F});
    out.push_back(Family("pans_mono", mono, spec));
  }
  {
    // Each sample names the rate C-4 plays at.
    S3mSpec spec;
    const std::uint32_t rates[] = {8363, 16726, 22050, 11025, 4181, 33452};
    for (std::uint32_t r : rates) spec.samples.push_back(S3mTone("c2 " + std::to_string(r), r));
    std::vector<S3mCell> c;
    for (int i = 0; i < 6; ++i) {
      c.push_back({i * 4, 0, kC4, static_cast<std::uint8_t>(i + 1), 255, 0, 0});
      // No instrument number here: the note must keep the rate of the sample already playing.
      c.push_back({i * 4 + 2, 0, S3mNote(5, 7), 0, 255, 0, 0});
    }
    c.push_back({26, 0, S3mNote(3, 0), 3, 255, 'E', 0x10});
    c.push_back({27, 0, 255, 0, 255, 'F', 0x20});
    out.push_back(Family("c2_speeds", c, spec));
  }
  {
    // SB0 marks, SB2 plays it twice more; SE2 holds a row three times; SD3 delays a note.
    std::vector<S3mCell> c;
    c.push_back({0, 0, kC4, 1, 255, 'S', 0xB0});
    c.push_back({1, 0, S3mNote(4, 4), 1, 255, 0, 0});
    c.push_back({2, 0, S3mNote(4, 7), 1, 255, 'S', 0xB2});
    c.push_back({4, 0, kC4, 1, 255, 'S', 0xE2});
    c.push_back({5, 0, S3mNote(5, 0), 1, 255, 'S', 0xD3});
    // A loop on a second channel, with its own start mark: rows 6 and 7 play twice.
    c.push_back({6, 1, S3mNote(5, 0), 1, 255, 'S', 0xB0});
    c.push_back({7, 1, S3mNote(5, 2), 1, 255, 'S', 0xB1});
    c.push_back({8, 0, 255, 0, 255, 'C', 0x00});
    out.push_back(Family("loop_delay", c));
  }
  {
    // ^^^ cuts the note; SCx cuts at tick x; a later note without an instrument.
    std::vector<S3mCell> c;
    c.push_back({0, 0, kC4, 1, 255, 0, 0});
    c.push_back({2, 0, kCut, 0, 255, 0, 0});
    c.push_back({4, 0, S3mNote(4, 5), 0, 255, 0, 0});
    c.push_back({6, 0, kC4, 1, 255, 'S', 0xC3});
    c.push_back({8, 0, S3mNote(4, 7), 0, 255, 0, 0});
    c.push_back({10, 0, kC4, 1, 40, 0, 0});
    // A lone instrument number after a volume of 40; the sample's own is 64, so a reset is heard.
    c.push_back({12, 0, 255, 1, 255, 0, 0});
    out.push_back(Family("note_cut", c));
  }
  {
    std::vector<S3mCell> c;
    NoteThen(c, 0, 0, kC4, {{'I', 0x21}, {'I', 0x21}, {'I', 0x13}, {'I', 0}});
    // The low digit is the ticks between retriggers, the high one the volume change: none for 0
    // and 8, two thirds for 6, one and a half times for E.
    NoteThen(c, 8, 0, kC4, {{'Q', 0x03}, {'Q', 0x83}, {'Q', 0x62}, {'Q', 0xE2}, {'Q', 0}});
    NoteThen(c, 16, 0, kC4, {{'Q', 0x14}, {'Q', 0xB2}, {'Q', 0x72}});
    out.push_back(Family("tremor_retrigger", c));
  }
  {
    std::vector<S3mCell> c;
    int row = 0;
    for (std::uint8_t wave = 0; wave < 3; ++wave) {
      // The waveform is set a row ahead, so it already holds when the note starts.
      c.push_back({row, 0, 255, 0, 255, 'S', static_cast<std::uint8_t>(0x30 | wave)});
      NoteThen(c, row + 1, 0, kC4, {{'H', 0x48}, {'H', 0}, {'H', 0x8F}, {'U', 0x48}});
      row += 6;
    }
    out.push_back(Family("vibrato_waveforms", c));
  }
  {
    std::vector<S3mCell> c;
    int row = 0;
    // Each wave for its first half cycle and more; where a ramp starts again the peers part.
    for (std::uint8_t wave = 0; wave < 3; ++wave) {
      c.push_back({row, 0, 255, 0, 255, 'S', static_cast<std::uint8_t>(0x40 | wave)});
      NoteThen(c, row + 1, 0, kC4, {{'R', 0x48}, {'R', 0x4F}, {'D', 0x08}, {'R', 0}});
      row += 7;
    }
    out.push_back(Family("tremolo_waveforms", c));
  }
  {
    // Axx sets any speed, Txx the tempo, T0x and T1x slide it.
    std::vector<S3mCell> c;
    // A24 means 36 ticks a row, where MOD's single speed command would take such a value as a
    // tempo.
    NoteThen(c, 0, 0, kC4,
             {{'A', 0x03},
              {'T', 0x80},
              {'A', 0x00},
              {'T', 0x05},
              {'T', 0x15},
              {'A', 0x24},
              {'A', 0x04},
              {'T', 0xFF},
              {'D', 0x02}});
    out.push_back(Family("speed_tempo", c));
  }
  {
    // A disabled channel, an AdLib channel and an AdLib instrument: silent.
    S3mSpec spec;
    // Bit 0x80 disables the second channel, and 16 makes the fourth an AdLib one. The disabled
    // channel also carries a speed command.
    spec.channelSettings = {0, 0x80 | 8, 1, 16};
    spec.samples = {S3mTone("tone"), S3mSample{"fm organ", "ORGAN.INS", {}, 8363, 64, false, 2}};
    std::vector<S3mCell> c;
    c.push_back({0, 0, kC4, 1, 255, 0, 0});
    c.push_back({0, 1, S3mNote(4, 4), 1, 255, 'A', 0x02});
    c.push_back({4, 2, S3mNote(4, 7), 2, 255, 0, 0});
    c.push_back({8, 3, S3mNote(5, 0), 1, 255, 0, 0});
    // The third channel again, now with the sampled tone, after the AdLib instrument on row 4.
    c.push_back({12, 2, S3mNote(4, 7), 1, 255, 0, 0});
    out.push_back(Family("channels", c, spec));
  }
  {
    // Scream Tracker 3.00's volume slides move on a row's first tick too.
    S3mSpec spec;
    // At 6 ticks a row, D04 then takes off 24 instead of 20.
    spec.trackerVersion = 0x1300;
    std::vector<S3mCell> c;
    NoteThen(c, 0, 0, kC4, {{'D', 0x04}, {'D', 0}, {'D', 0x30}, {'D', 0xF2}});
    out.push_back(Family("fast_slides", c, spec));
  }
  return out;
}

}  // namespace brackleton::testing
