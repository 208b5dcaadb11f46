#include "xm/sample_rates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "modplayer/pitch.h"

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
  std::set<std::pair<int, int>> octaves;  // notes an octave or more apart sounding together
  Place octavePlace{};                    // where two first do
  int offset = 0;                         // the largest sample offset parameter it starts with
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

// The replayer's step for a note of a sample with relative pitch r, in linear periods.
int LinearStep(int note, int r) {
  const auto period = static_cast<std::int16_t>(12288 - (256 * (note - 1) + r));
  return static_cast<int>((PeriodToFactor(period) * 14 / 494) & ~1u & 0xFFFFu);
}

// Whether every pair of notes sounds an exact number of octaves apart: their phases then hold,
// as in XM players, instead of drifting.
bool OctavesHold(const std::set<std::pair<int, int>>& octaves, int r) {
  for (const auto& [low, high] : octaves) {
    if (LinearStep(high, r) != LinearStep(low, r) << ((high - low) / 12)) return false;
  }
  return true;
}

// What a sound channel plays: the sample and the note that started it.
struct Sounding {
  bool on = false;
  SampleRef sample{};
  int note = 0;
};

// The rate, of the one chosen and the lower ones down to 2, that keeps the notes it plays
// octaves apart in phase; where none does, the one chosen and a warning.
SampleRate Lock(const Sample& sample, const Use& use, int factor, std::size_t n, std::size_t s,
                Warnings& warnings) {
  if (use.octaves.empty() || factor == 1) return {factor};
  const int base = sample.relativeNote * 256 + (sample.finetune & ~7) * 2;
  for (int f = factor; f >= 2; f /= 2) {
    int octaves = 0;
    for (int k = f; k > 1; k /= 2) ++octaves;
    if (OctavesHold(use.octaves, base + 3072 * octaves)) return {f};
  }
  warnings.add("instrument " + std::to_string(n + 1) + ", sample " + std::to_string(s) +
                   ": notes octaves apart drift in phase, the replayer's steps being whole 1/512 "
                   "samples per frame, where XM players hold them",
               use.octavePlace);
  return {factor};
}

}  // namespace

std::vector<std::vector<SampleRate>> RateFactors(const Module& m, Warnings& warnings) {
  std::vector<std::vector<Use>> uses(m.instruments.size());
  for (std::size_t n = 0; n < m.instruments.size(); ++n)
    uses[n].resize(m.instruments[n].samples.size());
  std::vector<int> offsetMemory(static_cast<std::size_t>(m.channels), 0);
  std::vector<Sounding> sounding(static_cast<std::size_t>(m.channels));
  WalkSong(m, [&](const CellVisit& v) {
    int& memory = offsetMemory[static_cast<std::size_t>(v.channel)];
    if (v.cell.effect == kSampleOffset && v.cell.parameter != 0) memory = v.cell.parameter;
    SampleRef ref;
    if (StartsNote(m, v) && SampleOf(m, v, ref))
      sounding[static_cast<std::size_t>(v.channel)] = {true, ref, v.cell.note};
    if (v.channel == m.channels - 1) {
      // The row read: the pairs of channels sounding one sample octaves apart.
      for (const Sounding& a : sounding) {
        for (const Sounding& b : sounding) {
          if (!a.on || !b.on || a.sample.instrument != b.sample.instrument ||
              a.sample.sample != b.sample.sample || b.note <= a.note || (b.note - a.note) % 12 != 0)
            continue;
          Use& use = uses[a.sample.instrument][a.sample.sample];
          if (use.octaves.empty()) use.octavePlace = {v.order, v.row, -1};
          use.octaves.insert({a.note, b.note});
        }
      }
    }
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
  std::vector<std::vector<SampleRate>> factors(m.instruments.size());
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
      factors[n].push_back(Lock(m.instruments[n].samples[s], use, factor, n, s, warnings));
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
