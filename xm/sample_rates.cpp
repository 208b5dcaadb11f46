#include "xm/sample_rates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "modplayer/pitch.h"
#include "xm/xm_commands.h"

namespace brackleton::xm {
namespace {

constexpr double kMiddleCStep = 194.18;   // 8,363 Hz in 1/1024 samples per frame at 44,100 Hz
constexpr double kWantedStep = 1024;      // within half a 1/1024 of the pitch: under a cent
constexpr double kHighestSemitones = 72;  // above C-4: where imported songs' periods end
constexpr double kSlideRoom = 12;
constexpr double kWrapSemitones = -72;  // below C-4: where XM players' linear periods wrap
constexpr int kHighestRelativeNote = 120;
constexpr int kMaxFactor = 16;

constexpr double kAudibleCents = 5;

std::string NoteName(int note) {
  static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                         "F#", "G-", "G#", "A-", "A#", "B-"};
  return kNames[(note - 1) % 12] + std::to_string((note - 1) / 12);
}

// The replayer's step for a note of a sample with relative pitch r, in linear periods, as it
// rounds them under the XM rules an import carries.
int LinearStep(int note, int r) {
  return PeriodToStep(
      PeriodSystem::kLinear, StepRounding::kNearest,
      NotePeriod(PeriodSystem::kLinear, static_cast<unsigned>(note), static_cast<std::int16_t>(r)));
}

// The same for inverse periods, of a sample stored at 2^shift times its rate.
int InverseStep(int note, int r, unsigned shift) {
  return PeriodToStep(
      PeriodSystem::kInverse, StepRounding::kNearest,
      NotePeriod(PeriodSystem::kInverse, static_cast<unsigned>(note), static_cast<std::int16_t>(r)),
      shift);
}

// Whether every pair of notes sounds an exact number of octaves apart at the steps `step`
// gives: their phases then hold, as in XM players, instead of drifting.
bool OctavesHold(const std::set<std::pair<int, int>>& octaves,
                 const std::function<int(int)>& step) {
  for (const auto& [low, high] : octaves) {
    if (step(high) != step(low) << ((high - low) / 12)) return false;
  }
  return true;
}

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
    case command::kPortamentoUp:
      return 16 * remembered(s.up, c.parameter) * (ticks - 1);
    case command::kPortamentoDown:
      return -16 * remembered(s.down, c.parameter) * (ticks - 1);
    case command::kExtended:
      if ((c.parameter >> 4) == command::extended::kFinePortamentoUp)
        return 16 * remembered(s.fineUp, x);
      if ((c.parameter >> 4) == command::extended::kFinePortamentoDown)
        return -16 * remembered(s.fineDown, x);
      return 0;
    case command::kExtraFinePortamento:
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
  return s.note - 49 + RelativePitch(sample) / 256.0 + s.slid / 256.0;
}

// Whether portamento slid the sounding note below XM players' lowest linear period: 72
// semitones under C-4, where their periods wrap round (to silence, then ever higher pitches as
// it slides on down) while the replayer plays it lower still, unheard.
bool Wrapped(const Module& m, const Sounding& s) {
  return s.slid < 0 && Pitch(m, s) < kWrapSemitones;
}

// The rate, of the one chosen and the lower ones down to 2, that keeps the notes it plays
// octaves apart in phase; where none does, the one chosen and a warning.
SampleRate Lock(const Sample& sample, const SampleUse& use, bool linear, int factor, std::size_t n,
                std::size_t s, Warnings& warnings) {
  if (use.octaves.empty() || factor == 1) return {factor, !linear};
  const int base = RelativePitch(sample);
  for (int f = factor; f >= 2; f /= 2) {
    unsigned octaves = 0;
    for (int k = f; k > 1; k /= 2) ++octaves;
    const auto step = [&](int note) {
      return linear ? LinearStep(note, base + 3072 * static_cast<int>(octaves))
                    : InverseStep(note, base, octaves);
    };
    if (OctavesHold(use.octaves, step)) return {f, !linear};
  }
  warnings.add("instrument " + std::to_string(n + 1) + ", sample " + std::to_string(s) +
                   ": notes octaves apart drift in phase, the replayer's steps being the nearest "
                   "1/1024 sample per frame, where XM players hold them",
               use.octavePlace);
  return {factor, !linear};
}

}  // namespace

SampleSurvey::SampleSurvey(const Module& m)
    : module_(m),
      uses_(m.instruments.size()),
      offsetMemory_(static_cast<std::size_t>(m.channels), 0),
      started_(static_cast<std::size_t>(m.channels)),
      sounding_(started_),
      wrapped_(started_.size(), false) {
  for (std::size_t n = 0; n < m.instruments.size(); ++n)
    uses_[n].resize(m.instruments[n].samples.size());
}

void SampleSurvey::visit(const CellVisit& v) {
  const Module& m = module_;
  const auto c = static_cast<std::size_t>(v.channel);
  int& memory = offsetMemory_[c];
  if (v.cell.effect == command::kSampleOffset && v.cell.parameter != 0) memory = v.cell.parameter;
  SampleRef ref;
  const bool plays = SampleOf(m, v, ref);
  if (plays && StartsNote(m, v)) started_[c] = {true, ref, v.cell.note};
  // How far portamento takes the note up: the end of the periods, where a slide stops, comes
  // down by as many octaves as the rate goes up.
  Sounding& now = sounding_[c];
  if (plays) wrapped_[c] = false;
  Follow(m, v, now);
  if (now.on) {
    SampleUse& use = uses_[now.sample.instrument][now.sample.sample];
    use.slidHighest = std::max(use.slidHighest, Pitch(m, now));
    if (m.flags & kLinearFrequencies) {
      const bool wrapped = Wrapped(m, now);
      if (wrapped) wrappedPlaces_.push_back({{v.order, v.row, v.channel}, !wrapped_[c]});
      wrapped_[c] = wrapped;
    }
  }
  if (v.channel == m.channels - 1) {
    // The row read: the pairs of channels sounding one sample octaves apart.
    for (const Sounding& a : started_) {
      for (const Sounding& b : started_) {
        if (!a.on || !b.on || a.sample.instrument != b.sample.instrument ||
            a.sample.sample != b.sample.sample || b.note <= a.note || (b.note - a.note) % 12 != 0)
          continue;
        SampleUse& use = uses_[a.sample.instrument][a.sample.sample];
        if (use.octaves.empty()) use.octavePlace = {v.order, v.row, -1};
        use.octaves.insert({a.note, b.note});
      }
    }
  }
  if (!plays) return;
  const Sample& sample = m.instruments[ref.instrument].samples[ref.sample];
  SampleUse& use = uses_[ref.instrument][ref.sample];
  // The pitch an imported sample keeps, which comes back the same through mxm export.
  const double pitch = v.cell.note - 49 + RelativePitch(sample) / 256.0;
  use.played = true;
  if (pitch < use.lowest) {
    use.lowestNote = v.cell.note;
    use.lowestPlace = {v.order, v.row, v.channel};
  }
  use.lowest = std::min(use.lowest, pitch);
  use.highest = std::max(use.highest, pitch);
  if (v.cell.effect == command::kSampleOffset) use.offset = std::max(use.offset, memory);
}

std::vector<std::vector<SampleRate>> RateFactors(const Module& m, Warnings& warnings) {
  SampleSurvey survey(m);
  WalkSong(m, [&](const CellVisit& v) { survey.visit(v); });
  return RateFactors(m, survey, warnings);
}

std::vector<std::vector<SampleRate>> RateFactors(const Module& m, const SampleSurvey& survey,
                                                 Warnings& warnings) {
  const auto& uses = survey.uses();
  const bool linear = m.flags & kLinearFrequencies;
  std::vector<std::vector<SampleRate>> factors(m.instruments.size());
  // A song mxm export wrote keeps its samples' rates: the replayer played them so. Export
  // lowers the rates raised for inverse periods, which are raised again.
  const bool ours =
      linear && (m.tracker == kExportTracker || m.tracker == kExportTrackerSquareRoot);
  for (std::size_t n = 0; n < m.instruments.size(); ++n) {
    for (std::size_t s = 0; s < uses[n].size(); ++s) {
      const SampleUse& use = uses[n][s];
      int factor = 1;
      const double step = kMiddleCStep * std::exp2(use.lowest / 12);
      const int relativeNote = m.instruments[n].samples[s].relativeNote;
      const auto roomAbove = [&](double highest, int f) {
        return highest + 12 * std::log2(f) + kSlideRoom <= kHighestSemitones &&
               (!linear || relativeNote + 12 * std::log2(f) <= kHighestRelativeNote);
      };
      const auto roomFor = [&](int f) {
        return roomAbove(std::max(use.highest, use.slidHighest), f);
      };
      // With inverse periods a slide or a vibrato moves a period by a fixed amount, which would
      // move a sample at another relative pitch by another interval: there the replayer counts
      // the rate in the step instead, and in the offsets.
      if (use.played && !ours) {
        while (factor < kMaxFactor && step * factor < kWantedStep && roomFor(2 * factor) &&
               (!linear || use.offset * 2 * factor <= 0xFF))
          factor *= 2;
      }
      factors[n].push_back(Lock(m.instruments[n].samples[s], use, linear, factor, n, s, warnings));
      // A step rounded to the nearest 1/1024 sample is at most half of one off.
      const double cents = 1200 * std::log2(1 + 0.5 / (step * factor));
      if (!use.played || ours || cents <= kAudibleCents) continue;
      const std::string why = factor == kMaxFactor                  ? "it is raised sixteen times"
                              : !roomAbove(use.highest, 2 * factor) ? "it also plays high notes"
                              : !roomFor(2 * factor)                ? "portamento slides it up"
                                                     : "sample offsets count its values";
      char text[240];
      std::snprintf(text, sizeof text,
                    "instrument %zu, sample %zu: notes down to %s play up to %.0f cents flat, the "
                    "replayer's steps being the nearest 1/1024 sample per frame; its rate is not "
                    "raised further (%s)",
                    n + 1, s, NoteName(use.lowestNote).c_str(), cents, why.c_str());
      warnings.add(text, use.lowestPlace);
    }
  }
  for (const auto& [place, sinks] : survey.wrappedSlides()) {
    if (sinks)
      warnings.add(
          "portamento slides a note more than 72 semitones below C-4, where XM players' periods "
          "wrap round, silent at first and then ever higher as it slides on; the replayer slides "
          "it on down, unheard",
          place);
  }
  return factors;
}

std::vector<Place> WrappedSlides(const Module& m) {
  SampleSurvey survey(m);
  WalkSong(m, [&](const CellVisit& v) { survey.visit(v); });
  std::vector<Place> places;
  for (const auto& [place, sinks] : survey.wrappedSlides()) places.push_back(place);
  return places;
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
