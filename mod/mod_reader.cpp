/*
 * Reads a MOD file's bytes into an xm::Module, leaving effects as stored for the importer to
 * translate. TaggedChannels looks for a known tag, and from its answer LayoutOf picks the
 * 31-sample layout or, with no tag, the older 15-sample one. ReadMod then takes header, patterns
 * and samples in that order, since the number of patterns decides where the sample data begin. It
 * does not itself judge whether a tagless file is a MOD at all: LooksLikeSoundtracker is the test
 * for that. What cannot be read throws FormatError, while smaller damage is mended and added to
 * the warnings.
 */
#include "mod/mod_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace brackleton::mod {
namespace {

constexpr std::size_t kTitleSize = 20;
// Name 22, length 2, fine tune 1, volume 1, loop start 2 and loop length 2 bytes.
constexpr std::size_t kSampleHeaderSize = 30;
constexpr std::size_t kSampleNameSize = 22;
// After the title (20), 31 sample headers (930), the song length and one more byte (2) and the
// order slots (128).
constexpr std::size_t kTagAt = 1080;
constexpr int kOrderSlots = 128;
constexpr int kRows = 64;
constexpr int kCellSize = 4;
constexpr int kMaxChannels = 99;  // the most a tag can name
constexpr int kSoundtrackerSamples = 15;
constexpr int kSoundtrackerMaxPatterns = 64;
constexpr int kProTrackerSamples = 31;
// The note whose period is 428 (ProTracker's C-2) is XM's C-4.
constexpr int kC2Note = 49;
constexpr double kC2Period = 428.0;

[[noreturn]] void Fail(const std::string& why) {
  throw FormatError(why);
}

bool Digit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

std::uint16_t U16Be(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// Where the parts of a file lie.
struct Layout {
  int samples;
  int channels;
  bool flt8;  // Startrekker's 8 channels: each pattern stored as two 4-channel halves
  // The order slots begin two bytes after this one.
  std::size_t songLengthAt;
  // Also the header's full size, so the least a file must hold.
  std::size_t patternsAt;
};

// The offsets follow from the sample count: 20 + 31 * 30 = 950 and 20 + 15 * 30 = 470 for the song
// length, and 470 + 2 + 128 = 600 for the tagless patterns. A tag found means at least 1084 bytes,
// so the FLT8 comparison stays in bounds; the tagless case is checked by ReadMod.
Layout LayoutOf(const std::uint8_t* bytes, std::size_t size) {
  if (const int channels = TaggedChannels(bytes, size); channels > 0) {
    const bool flt8 = std::memcmp(bytes + kTagAt, "FLT8", 4) == 0;
    return {kProTrackerSamples, channels, flt8, 950, kTagAt + 4};
  }
  return {kSoundtrackerSamples, 4, false, 470, 600};
}

std::string Text(const std::uint8_t* p, std::size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  // Cuts at the first NUL. A field filled to its end has none, but the string's own terminator
  // stops strlen there.
  s.resize(std::strlen(s.c_str()));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The note nearest a period, 1..96 (ProTracker's periods count 1/16 of XM's Amiga ones' steps
// the same way: 428 is C-4 in XM's note numbers).
std::uint8_t NoteOfPeriod(int period) {
  // The period must not be 0, which ReadCell sees to. Halving a period raises the note an octave:
  // 214 gives 12 semitones and note 61, 856 gives -12 and note 37.
  const double semitones = 12.0 * std::log2(kC2Period / period);
  const long note = kC2Note + std::lround(semitones);
  return static_cast<std::uint8_t>(std::clamp<long>(note, 1, 96));
}

// The highest pattern the order slots name, over the first `count` of them.
int HighestPattern(const std::uint8_t* orders, int count) {
  // All-zero orders give 0, which still names pattern 0, so callers add 1 to get a count.
  int highest = 0;
  for (int i = 0; i < count; ++i) highest = std::max<int>(highest, orders[i]);
  return highest;
}

// Whether 30 bytes could be a Soundtracker sample header. Name bytes from 0x80 up pass, as
// accented letters may be there; control characters do not.
bool SaneSampleHeader(const std::uint8_t* h) {
  for (std::size_t i = 0; i < kSampleNameSize; ++i)
    if (h[i] != 0 && (h[i] < 0x20 || h[i] == 0x7F)) return false;
  const std::uint32_t length = U16Be(h + 22);
  const std::uint32_t loopStart = U16Be(h + 26);
  const std::uint32_t loopLength = U16Be(h + 28);
  // Soundtracker had no fine tune; its loop start counts bytes.
  return h[24] == 0 && h[25] <= 64 && length <= 0x8000 &&
         (loopLength <= 1 || loopStart + loopLength <= 2 * length + 2);
}

// The sample number is split over two bytes around the 12-bit period. Bytes 11 AC 2C 40 give
// period 0x1AC = 428 (note 49), instrument 0x12 = 18, effect 0xC and parameter 0x40.
void ReadCell(const std::uint8_t* p, xm::Cell& cell) {
  const int period = (p[0] & 0x0F) << 8 | p[1];
  cell.instrument = static_cast<std::uint8_t>((p[0] & 0xF0) | p[2] >> 4);
  cell.note = period != 0 ? NoteOfPeriod(period) : 0;
  cell.effect = p[2] & 0x0F;
  cell.parameter = p[3];
}

}  // namespace

// True for a tag outside the five listed, or for a sample with data whose loop length is 0, where
// ProTracker writes 1 for no loop. An untagged file gives false. Past the first test the file has
// 1084 bytes, so all 31 headers can be read.
bool OtherTrackersFile(const std::uint8_t* bytes, std::size_t size) {
  if (TaggedChannels(bytes, size) == 0) return false;
  const std::uint8_t* t = bytes + kTagAt;
  bool proTrackersTag = false;
  for (const char* tag : {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4"})
    proTrackersTag = proTrackersTag || std::memcmp(t, tag, 4) == 0;
  if (!proTrackersTag) return true;
  for (int s = 0; s < kProTrackerSamples; ++s) {
    const std::uint8_t* h = bytes + kTitleSize + static_cast<std::size_t>(s) * kSampleHeaderSize;
    if (U16Be(h + 22) != 0 && U16Be(h + 28) == 0) return true;
  }
  return false;
}

// The channels the tag names, or 0 for an unknown tag or a file too short to have one. "6CHN"
// gives 6 and "16CH" gives 16; "0CHN" and "00CH" give 0.
int TaggedChannels(const std::uint8_t* bytes, std::size_t size) {
  if (size < kTagAt + 4) return 0;
  const std::uint8_t* t = bytes + kTagAt;
  const auto is = [t](const char* tag) { return std::memcmp(t, tag, 4) == 0; };
  if (is("M.K.") || is("M!K!") || is("M&K!") || is("N.T.") || is("FLT4")) return 4;
  if (is("FLT8") || is("CD81") || is("OKTA") || is("OCTA")) return 8;
  if (is("CD61")) return 6;
  if (Digit(t[0]) && std::memcmp(t + 1, "CHN", 3) == 0 && t[0] != '0') return t[0] - '0';
  if (Digit(t[0]) && Digit(t[1]) &&
      (std::memcmp(t + 2, "CH", 2) == 0 || std::memcmp(t + 2, "CN", 2) == 0)) {
    const int n = (t[0] - '0') * 10 + (t[1] - '0');
    return n > 0 ? n : 0;
  }
  if (std::memcmp(t, "TDZ", 3) == 0 && t[3] >= '1' && t[3] <= '3') return t[3] - '0';
  return 0;
}

// With no tag to go by, every header field has to be plausible and the file's size has to fit what
// the header describes.
bool LooksLikeSoundtracker(const std::uint8_t* bytes, std::size_t size) {
  constexpr std::size_t kPatternsAt = 600;
  if (size < kPatternsAt) return false;
  for (std::size_t i = 0; i < kTitleSize; ++i)
    if (bytes[i] != 0 && (bytes[i] < 0x20 || bytes[i] == 0x7F)) return false;
  std::uint64_t sampleBytes = 0;
  for (int s = 0; s < kSoundtrackerSamples; ++s) {
    const std::uint8_t* h = bytes + kTitleSize + s * kSampleHeaderSize;
    if (!SaneSampleHeader(h)) return false;
    sampleBytes += 2u * U16Be(h + 22);
  }
  const int songLength = bytes[470];
  if (songLength < 1 || songLength > kOrderSlots) return false;
  const std::uint8_t* orders = bytes + 472;
  for (int i = 0; i < kOrderSlots; ++i)
    if (orders[i] >= kSoundtrackerMaxPatterns) return false;
  const std::uint64_t patterns = HighestPattern(orders, kOrderSlots) + 1u;
  // A 4-channel pattern takes 64 * 4 * 4 = 1024 bytes, so a highest order of 9 needs 600 + 10 *
  // 1024 = 10840.
  const std::uint64_t needed = kPatternsAt + patterns * kRows * 4 * kCellSize;
  // Room for every pattern, and no more than a few bytes past the samples.
  return needed <= size && (sampleBytes == 0 || size <= needed + sampleBytes + 1024);
}

xm::Module ReadMod(const std::uint8_t* bytes, std::size_t size, modfile::Warnings& warnings) {
  const Layout layout = LayoutOf(bytes, size);
  // Must come before any header byte is read; it also keeps the subtraction for `room` below from
  // wrapping.
  if (size < layout.patternsAt)
    Fail("header: " + std::to_string(size) + " bytes, fewer than a MOD header's " +
         std::to_string(layout.patternsAt) + " (truncated?)");
  if (layout.channels > kMaxChannels) Fail("header: more channels than a tag names");

  xm::Module m;
  m.name = Text(bytes, kTitleSize);
  m.tracker = "";
  m.channels = layout.channels;
  m.flags = 0;  // Amiga periods
  m.speed = 6;
  m.bpm = 125;
  m.restart = 0;

  const int songLength = bytes[layout.songLengthAt];
  if (songLength < 1 || songLength > kOrderSlots)
    Fail("header: song length " + std::to_string(songLength) + " is not 1..128");
  const std::uint8_t* orders = bytes + layout.songLengthAt + 2;
  const std::size_t channels = static_cast<std::size_t>(layout.channels);
  const std::size_t patternBytes = kRows * channels * kCellSize;
  // Trackers count the patterns over every order slot; some files store only those the song
  // plays, which the slots past its length then overstate.
  int stored = HighestPattern(orders, kOrderSlots) + 1;
  // FLT8 orders count 4-channel halves, two to a pattern: a highest order of 6 makes 7 here, then
  // 7 / 2 + 1 = 4 patterns. The orders are halved below to match.
  if (layout.flt8) stored = stored / 2 + 1;
  const std::size_t room = (size - layout.patternsAt) / patternBytes;
  if (static_cast<std::size_t>(stored) > room) {
    const int played = HighestPattern(orders, songLength) + 1;
    stored = layout.flt8 ? played / 2 + 1 : played;
  }
  if (static_cast<std::size_t>(stored) > room)
    Fail("pattern " + std::to_string(room) + ": runs past the end of the file (truncated?)");

  m.orders.assign(orders, orders + songLength);
  if (layout.flt8)
    for (std::uint8_t& o : m.orders) o = static_cast<std::uint8_t>(o / 2);
  m.patterns.resize(static_cast<std::size_t>(stored));
  for (int p = 0; p < stored; ++p) {
    xm::Pattern& pattern = m.patterns[static_cast<std::size_t>(p)];
    pattern.rowCount = kRows;
    pattern.cells.resize(kRows * channels);
    const std::uint8_t* at = bytes + layout.patternsAt + p * patternBytes;
    for (int row = 0; row < kRows; ++row) {
      for (std::size_t c = 0; c < channels; ++c) {
        // Startrekker keeps channels 5..8 of a row in the second half of the pattern.
        const std::uint8_t* cell =
            layout.flt8 ? at + (c / 4) * (patternBytes / 2) + (row * 4 + c % 4) * kCellSize
                        : at + (row * channels + c) * kCellSize;
        ReadCell(cell, pattern.cells[row * channels + c]);
      }
    }
  }

  // The samples follow the last stored pattern directly, so a wrong `stored` would shift every
  // sample's data.
  std::size_t data = layout.patternsAt + static_cast<std::size_t>(stored) * patternBytes;
  bool cut = false;
  // Empty samples keep their instrument too, so the numbers in the cells still point to the right
  // one.
  m.instruments.resize(static_cast<std::size_t>(layout.samples));
  for (int s = 0; s < layout.samples; ++s) {
    const std::uint8_t* h = bytes + kTitleSize + s * kSampleHeaderSize;
    xm::Instrument& instrument = m.instruments[static_cast<std::size_t>(s)];
    instrument.name = Text(h, kSampleNameSize);
    xm::Sample sample;
    const std::size_t length = 2u * U16Be(h + 22);
    const int fine = h[24] & 0x0F;
    // The fine tune is a signed nibble, 8..15 standing for -8..-1, scaled to XM's finer steps: 7
    // becomes 112, 15 becomes -16 and 8 becomes -128.
    sample.finetune = static_cast<std::int8_t>((fine < 8 ? fine : fine - 16) * 16);
    if (h[25] > 64)
      warnings.add("sample " + std::to_string(s + 1) + " volume above 64: taken as 64");
    sample.volume = std::min<std::uint8_t>(h[25], 64);
    std::size_t loopStart = U16Be(h + 26);
    const std::size_t loopLength = 2u * U16Be(h + 28);
    // Soundtracker counts the loop start in bytes, ProTracker in words.
    if (layout.samples == kProTrackerSamples) loopStart *= 2;
    // A loop of one word (2 bytes) or less means the sample does not loop.
    if (loopLength > 2) {
      // Some trackers wrote a byte count where ProTracker reads words.
      if (loopStart + loopLength > length && loopStart / 2 + loopLength <= length) loopStart /= 2;
      sample.type = xm::kForwardLoopType;
      sample.loopStart = static_cast<std::uint32_t>(loopStart);
      sample.loopLength = static_cast<std::uint32_t>(loopLength);
    }
    // `data` can already lie past the end after an earlier cut sample; testing it first keeps size
    // - data from wrapping.
    const std::size_t have = data < size ? std::min(length, size - data) : 0;
    if (have < length) cut = true;
    // Soundtracker plays a looped sample's loop alone, from its start.
    const std::size_t skip = layout.samples == kSoundtrackerSamples && sample.loopLength != 0
                                 ? std::min(loopStart, have)
                                 : 0;
    // The bytes before the loop are left out, so the loop now starts at 0: with 1000 bytes and a
    // loop of 300 at 200, 800 bytes are kept.
    if (skip != 0) sample.loopStart = 0;
    sample.data.resize(have - skip);
    for (std::size_t i = skip; i < have; ++i)
      sample.data[i - skip] = static_cast<std::int8_t>(bytes[data + i]);
    // Steps by the length the header gives, not by what was found, so the next sample starts where
    // the file's layout puts it.
    data += length;
    instrument.samples.push_back(std::move(sample));
  }
  if (cut) warnings.add("sample data run past the end of the file (truncated?): cut there");
  return m;
}

}  // namespace brackleton::mod
