#include "xm/sample_rates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace brackleton::xm {
namespace {

constexpr double kMiddleCStep = 194.18;   // 8,363 Hz in 1/1024 samples per frame at 44,100 Hz
constexpr double kWantedStep = 1024;      // within 2/1024 of the pitch: 3.4 cents
constexpr double kHighestSemitones = 72;  // above C-4: where imported songs' periods end
constexpr double kSlideRoom = 12;
constexpr int kHighestRelativeNote = 120;
constexpr int kMaxFactor = 16;
constexpr std::uint8_t kSampleOffset = 0x09;
constexpr unsigned kRetrigger = 0x9;

constexpr double kAudibleCents = 5;

struct Use {
  bool played = false;
  int offset = 0;       // the largest sample offset parameter it starts with
  double lowest = 1e9;  // semitones from C-4, relative note and fine tune included
  double highest = -1e9;
  int lowestNote = 0;
  Place lowestPlace{};  // where the lowest note first plays
};

std::string NoteName(int note) {
  static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                         "F#", "G-", "G#", "A-", "A#", "B-"};
  return kNames[(note - 1) % 12] + std::to_string((note - 1) / 12);
}

}  // namespace

std::vector<std::vector<int>> RateFactors(const Module& m, Warnings& warnings) {
  std::vector<std::vector<Use>> uses(m.instruments.size());
  for (std::size_t n = 0; n < m.instruments.size(); ++n)
    uses[n].resize(m.instruments[n].samples.size());
  std::vector<int> offsetMemory(static_cast<std::size_t>(m.channels), 0);
  WalkSong(m, [&](const CellVisit& v) {
    int& memory = offsetMemory[static_cast<std::size_t>(v.channel)];
    if (v.cell.effect == kSampleOffset && v.cell.parameter != 0) memory = v.cell.parameter;
    SampleRef ref;
    if (!SampleOf(m, v, ref)) return;
    const Sample& sample = m.instruments[ref.instrument].samples[ref.sample];
    Use& use = uses[ref.instrument][ref.sample];
    const double pitch = v.cell.note - 49 + sample.relativeNote + sample.finetune / 128.0;
    use.played = true;
    if (pitch < use.lowest) {
      use.lowestNote = v.cell.note;
      use.lowestPlace = {v.order, v.row, v.channel};
    }
    use.lowest = std::min(use.lowest, pitch);
    use.highest = std::max(use.highest, pitch);
    if (v.cell.effect == kSampleOffset) use.offset = std::max(use.offset, memory);
  });
  std::vector<std::vector<int>> factors(m.instruments.size());
  // A song mxm export wrote keeps its samples' rates: the replayer played them so.
  const bool ours = m.tracker == kExportTracker;
  const bool linear = m.flags & kLinearFrequencies;
  for (std::size_t n = 0; n < m.instruments.size(); ++n) {
    for (std::size_t s = 0; s < uses[n].size(); ++s) {
      const Use& use = uses[n][s];
      int factor = 1;
      const double step = kMiddleCStep * std::exp2(use.lowest / 12);
      const int relativeNote = m.instruments[n].samples[s].relativeNote;
      const auto roomFor = [&](int f) {
        return use.highest + 12 * std::log2(f) + kSlideRoom <= kHighestSemitones &&
               relativeNote + 12 * std::log2(f) <= kHighestRelativeNote;
      };
      // With inverse periods a slide or a vibrato moves a period by a fixed amount, which
      // would move a sample at another rate by another interval: those keep their rates.
      if (use.played && linear && !ours) {
        while (factor < kMaxFactor && step * factor < kWantedStep && roomFor(2 * factor) &&
               use.offset * 2 * factor <= 0xFF)
          factor *= 2;
      }
      factors[n].push_back(factor);
      const double cents = 1200 * std::log2(1 + 2 / (step * factor));
      if (!use.played || ours || cents <= kAudibleCents) continue;
      const std::string why = !linear                ? "inverse periods"
                              : factor == kMaxFactor ? "it is raised sixteen times"
                              : !roomFor(2 * factor) ? "it also plays high notes"
                                                     : "sample offsets count its values";
      char text[240];
      std::snprintf(text, sizeof text,
                    "instrument %zu, sample %zu: notes down to %s play up to %.0f cents flat, the "
                    "replayer's steps being whole 1/512 samples per frame; its rate is not raised "
                    "further (%s)",
                    n + 1, s, NoteName(use.lowestNote).c_str(), cents, why.c_str());
      warnings.add(text, use.lowestPlace);
    }
  }
  return factors;
}

std::vector<std::vector<std::size_t>> RetriggerLengths(const Module& m) {
  std::vector<std::vector<std::size_t>> lengths(m.instruments.size());
  for (std::size_t n = 0; n < m.instruments.size(); ++n)
    lengths[n].assign(m.instruments[n].samples.size(), 0);
  WalkSong(m, [&](const CellVisit& v) {
    const Cell& c = v.cell;
    const int x = c.parameter & 0x0F;
    SampleRef ref;
    if (c.effect != kExtendedCommand || (c.parameter >> 4) != kRetrigger || x == 0 ||
        !StartsNote(m, v) || !SampleOf(m, v, ref))
      return;
    const Sample& sample = m.instruments[ref.instrument].samples[ref.sample];
    if ((sample.type & kLoopMask) != 0 && sample.loopLength != 0) return;
    const int ticks = v.speed * (v.delay + 1);
    const int last = (ticks - 1) / x * x;  // the row's last retrigger
    if (last == 0 || v.tempo <= 0) return;
    const double rate =
        8363.0 *
        std::exp2((c.note - 49 + sample.relativeNote + (sample.finetune & ~7) / 128.0) / 12);
    const double frames = last * 110250.0 / v.tempo;
    const auto needed = static_cast<std::size_t>(std::ceil(frames * rate / 44100)) + 2;
    std::size_t& length = lengths[ref.instrument][ref.sample];
    length = std::max(length, needed);
  });
  return lengths;
}

std::vector<int> RaiseRate(const std::vector<int>& values, bool sixteenBit, int next, int factor) {
  const long scale = sixteenBit ? 1 : 256;
  std::vector<int> out;
  out.reserve(values.size() * static_cast<std::size_t>(factor));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const long a = values[i] * scale;
    const long b = (i + 1 < values.size() ? values[i + 1] : next) * scale;
    for (long j = 0; j < factor; ++j) {
      // Rounded to the nearest, halves away from zero.
      const long sum = a * (factor - j) + b * j;
      out.push_back(static_cast<int>(sum >= 0 ? (sum + factor / 2) / factor
                                              : -((-sum + factor / 2) / factor)));
    }
  }
  return out;
}

}  // namespace brackleton::xm
