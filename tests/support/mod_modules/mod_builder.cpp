/*
 * Gathers samples, pattern cells and an order list in memory, then lays them out as a MOD file in
 * one pass. bytes() reads that state without changing it, so the setters may come in any order
 * before it, though samples are numbered as they are added. An empty tag selects the 15-sample
 * layout, which changes the header count and the unit of loop starts. Two generators supply sample
 * data to feed in.
 */
#include "tests/support/mod_modules/mod_builder.h"

#include <algorithm>
#include <cmath>

namespace brackleton::testing {
namespace {

constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
constexpr int kRows = 64;

void PutU16Be(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

}  // namespace

// Unchecked: octave 0..2, semitone 0..11. Period(2, 9) is entry 33, 127.
int Period(int octave, int semitone) {
  return kPeriods[octave * 12 + semitone];
}

ModBuilder::ModBuilder(std::string tag, int channels) : tag_(std::move(tag)), channels_(channels) {}

int ModBuilder::sample(const ModSample& s) {
  samples_.push_back(s);
  return static_cast<int>(samples_.size());
}

void ModBuilder::cell(int pattern, int row, int channel, const ModCell& c) {
  // Skipped pattern numbers are filled with blank patterns. Row and channel are not checked.
  if (patterns_.size() <= static_cast<std::size_t>(pattern))
    patterns_.resize(static_cast<std::size_t>(pattern) + 1,
                     std::vector<ModCell>(static_cast<std::size_t>(kRows * channels_)));
  patterns_[static_cast<std::size_t>(pattern)]
           [static_cast<std::size_t>(row * channels_ + channel)] = c;
}

std::vector<std::uint8_t> ModBuilder::bytes() const {
  const int slots = tag_.empty() ? 15 : 31;
  std::vector<std::uint8_t> out;
  PutText(out, title_, 20);
  for (int s = 0; s < slots; ++s) {
    const ModSample none{};
    const ModSample& m =
        s < static_cast<int>(samples_.size()) ? samples_[static_cast<std::size_t>(s)] : none;
    PutText(out, m.name, 22);
    // Lengths are stored in 16-bit words: 3000 values are written as 1500.
    PutU16Be(out, static_cast<int>(m.data.size() / 2));
    // The low four bits in two's complement: -1 becomes 15, -8 becomes 8.
    out.push_back(static_cast<std::uint8_t>(m.finetune & 0x0F));
    out.push_back(static_cast<std::uint8_t>(m.volume));
    const bool looped = m.loopLength > 2;
    // Soundtracker counts the loop start in bytes.
    PutU16Be(out, looped ? (tag_.empty() ? m.loopStart : m.loopStart / 2) : 0);
    PutU16Be(out, looped ? m.loopLength / 2 : (m.zeroLoopLength ? 0 : 1));
  }
  out.push_back(static_cast<std::uint8_t>(orders_.size()));
  out.push_back(tag_.empty() ? 0x78 : 0x7F);
  // The table is 128 bytes whatever its use, which puts the tag at 20 + 31 x 30 + 2 + 128 = 1080.
  for (int i = 0; i < 128; ++i)
    out.push_back(i < static_cast<int>(orders_.size())
                      ? static_cast<std::uint8_t>(orders_[static_cast<std::size_t>(i)])
                      : 0);
  if (!tag_.empty()) PutText(out, tag_, 4);
  // A MOD file stores no pattern count; readers take it from the highest order. Patterns above
  // that are left out, and ordered ones never filled are written blank.
  int highest = 0;
  for (const int o : orders_) highest = std::max(highest, o);
  for (int p = 0; p <= highest; ++p) {
    for (int i = 0; i < kRows * channels_; ++i) {
      ModCell c{};
      if (static_cast<std::size_t>(p) < patterns_.size())
        c = patterns_[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)];
      // The sample number is split around the period: period 428 (0x1AC), sample 17, effect 0xC,
      // parameter 0x20 give 11 AC 1C 20.
      out.push_back(static_cast<std::uint8_t>((c.sample & 0xF0) | (c.period >> 8 & 0x0F)));
      out.push_back(static_cast<std::uint8_t>(c.period));
      out.push_back(static_cast<std::uint8_t>((c.sample & 0x0F) << 4 | (c.effect & 0x0F)));
      out.push_back(static_cast<std::uint8_t>(c.parameter));
    }
  }
  for (const ModSample& s : samples_)
    for (const std::int8_t v : s.data) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

ModSample LoopedSaw(int period, int repeats) {
  ModSample s;
  for (int r = 0; r < repeats; ++r)
    for (int i = 0; i < period; ++i)
      s.data.push_back(static_cast<std::int8_t>(-100 + 200 * i / period));
  s.loopStart = 0;
  s.loopLength = static_cast<int>(s.data.size());
  return s;
}

ModSample Sweep(int length) {
  ModSample s;
  double phase = 0;
  for (int i = 0; i < length; ++i) {
    // t runs from 0 towards 1, raising the phase step from 0.02 to 0.22 and lowering the amplitude
    // from 110 to 30. Summing the steps keeps the wave continuous as its pitch rises.
    const double t = static_cast<double>(i) / length;
    phase += 0.02 + 0.2 * t;
    s.data.push_back(static_cast<std::int8_t>(std::lround(std::sin(phase) * (110 - 80 * t))));
  }
  return s;
}

}  // namespace brackleton::testing
