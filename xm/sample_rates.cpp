#include "xm/sample_rates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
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
constexpr double kWrapSemitones = -72;  // below C-4: where XM players' linear periods wrap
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
  double slidHighest = -1e9;  // portamento included
  int lowestNote = 0;
  Place lowestPlace{};  // where the lowest note first plays
};

std::string NoteName(int note) {
  static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                         "F#", "G-", "G#", "A-", "A#", "B-"};
  return kNames[(note - 1) % 12] + std::to_string((note - 1) / 12);
}

// The replayer's step for a linear period.
int StepOf(int period) {
  return static_cast<int>((PeriodToFactor(period) * 14 / 494) & ~1u & 0xFFFFu);
}

// The replayer's step for a note of a sample with relative pitch r, in linear periods.
int LinearStep(int note, int r) {
  return StepOf(static_cast<std::int16_t>(12288 - (256 * (note - 1) + r)));
}

// Whether every pair of notes sounds an exact number of octaves apart: their phases then hold,
// as in XM players, instead of drifting.
bool OctavesHold(const std::set<std::pair<int, int>>& octaves, int r) {
  for (const auto& [low, high] : octaves) {
    if (LinearStep(high, r) != LinearStep(low, r) << ((high - low) / 12)) return false;
  }
  return true;
}

// What a sound channel plays: the sample and the note that started it, and how far portamento
// has slid it since, in 1/256 semitones (the replayer's linear periods; XM players' are 1/64).
struct Sounding {
  bool on = false;
  SampleRef sample{};
  int note = 0;
  int slid = 0;
  int up = 0, down = 0, fineUp = 0, fineDown = 0, extraUp = 0, extraDown = 0;  // memories
};

// How far the row's portamento slides the channel's note up (down, negative), in 1/256
// semitones: 1xx and 2xx on every tick but the first, E1x, E2x, X1x and X2x once, each with its
// memory.
int Slide(const CellVisit& v, Sounding& s) {
  const Cell& c = v.cell;
  const int x = c.parameter & 0x0F, ticks = v.speed * (v.delay + 1);
  const auto remembered = [](int& memory, int parameter) {
    if (parameter != 0) memory = parameter;
    return memory;
  };
  switch (c.effect) {
    case 0x01:
      return 16 * remembered(s.up, c.parameter) * (ticks - 1);
    case 0x02:
      return -16 * remembered(s.down, c.parameter) * (ticks - 1);
    case kExtendedCommand:
      if ((c.parameter >> 4) == 1) return 16 * remembered(s.fineUp, x);
      if ((c.parameter >> 4) == 2) return -16 * remembered(s.fineDown, x);
      return 0;
    case 0x21:
      if ((c.parameter >> 4) == 1) return 4 * remembered(s.extraUp, x);
      if ((c.parameter >> 4) == 2) return -4 * remembered(s.extraDown, x);
      return 0;
    default:
      return 0;
  }
}

// The channel's note after the visited cell: a new note starts unslid, tone portamento takes
// it to its note (as it does once it arrives), the row's slides move it.
void Follow(const Module& m, const CellVisit& v, Sounding& s) {
  SampleRef ref;
  if (SampleOf(m, v, ref)) {
    if (StartsNote(m, v) || !s.on) s.sample = ref;
    s.on = true;
    s.note = v.cell.note;
    s.slid = 0;
  }
  if (s.on) s.slid += Slide(v, s);
}

// The note's pitch in semitones from C-4, slides included.
double Pitch(const Module& m, const Sounding& s) {
  const Sample& sample = m.instruments[s.sample.instrument].samples[s.sample.sample];
  return s.note - 49 + sample.relativeNote + sample.finetune / 128.0 + s.slid / 256.0;
}

// Whether portamento slid the sounding note below XM players' lowest linear period: 72
// semitones under C-4, where their periods wrap round (to silence, then ever higher pitches as
// it slides on down) while the replayer plays it lower still, unheard.
bool Wrapped(const Module& m, const Sounding& s) {
  return s.slid < 0 && Pitch(m, s) < kWrapSemitones;
}

// Walks the song and calls `visit` for every cell of a channel whose note portamento slid below
// XM players' lowest period, with whether the row is where it sinks there.
void WalkWrappedSlides(const Module& m,
                       const std::function<void(const CellVisit&, bool sinks)>& visit) {
  if (!(m.flags & kLinearFrequencies)) return;
  std::vector<Sounding> sounding(static_cast<std::size_t>(m.channels));
  std::vector<bool> wrapped(sounding.size(), false);
  WalkSong(m, [&](const CellVisit& v) {
    const auto c = static_cast<std::size_t>(v.channel);
    Sounding& s = sounding[c];
    SampleRef ref;
    if (SampleOf(m, v, ref)) wrapped[c] = false;
    Follow(m, v, s);
    if (!s.on) return;
    const bool now = Wrapped(m, s);
    if (now) visit(v, !wrapped[c]);
    wrapped[c] = now;
  });
}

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
  const bool linear = m.flags & kLinearFrequencies;
  std::vector<int> offsetMemory(static_cast<std::size_t>(m.channels), 0);
  // The notes started on each channel, and where portamento takes each channel's note.
  std::vector<Sounding> started(static_cast<std::size_t>(m.channels));
  std::vector<Sounding> sounding = started;
  WalkSong(m, [&](const CellVisit& v) {
    int& memory = offsetMemory[static_cast<std::size_t>(v.channel)];
    if (v.cell.effect == kSampleOffset && v.cell.parameter != 0) memory = v.cell.parameter;
    SampleRef ref;
    if (StartsNote(m, v) && SampleOf(m, v, ref))
      started[static_cast<std::size_t>(v.channel)] = {true, ref, v.cell.note};
    // How far portamento takes the note up: the end of the periods, where a slide stops, comes
    // down by as many octaves as the rate goes up.
    Sounding& now = sounding[static_cast<std::size_t>(v.channel)];
    Follow(m, v, now);
    if (now.on) {
      Use& use = uses[now.sample.instrument][now.sample.sample];
      use.slidHighest = std::max(use.slidHighest, Pitch(m, now));
    }
    if (v.channel == m.channels - 1) {
      // The row read: the pairs of channels sounding one sample octaves apart.
      for (const Sounding& a : started) {
        for (const Sounding& b : started) {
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
  for (std::size_t n = 0; n < m.instruments.size(); ++n) {
    for (std::size_t s = 0; s < uses[n].size(); ++s) {
      const Use& use = uses[n][s];
      int factor = 1;
      const double step = kMiddleCStep * std::exp2(use.lowest / 12);
      const int relativeNote = m.instruments[n].samples[s].relativeNote;
      const auto roomAbove = [&](double highest, int f) {
        return highest + 12 * std::log2(f) + kSlideRoom <= kHighestSemitones &&
               relativeNote + 12 * std::log2(f) <= kHighestRelativeNote;
      };
      const auto roomFor = [&](int f) {
        return roomAbove(std::max(use.highest, use.slidHighest), f);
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
      const std::string why = !linear                               ? "inverse periods"
                              : factor == kMaxFactor                ? "it is raised sixteen times"
                              : !roomAbove(use.highest, 2 * factor) ? "it also plays high notes"
                              : !roomFor(2 * factor)                ? "portamento slides it up"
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
  WalkWrappedSlides(m, [&](const CellVisit& v, bool sinks) {
    if (sinks)
      warnings.add(
          "portamento slides a note more than 72 semitones below C-4, where XM players' periods "
          "wrap round, silent at first and then ever higher as it slides on; the replayer slides "
          "it on down, unheard",
          {v.order, v.row, v.channel});
  });
  return factors;
}

std::vector<Place> WrappedSlides(const Module& m) {
  std::vector<Place> places;
  WalkWrappedSlides(m, [&](const CellVisit& v, bool) {
    places.push_back({v.order, v.row, v.channel});
  });
  return places;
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
