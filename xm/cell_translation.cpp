#include "xm/cell_translation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "modplayer/effect_numbers.h"
#include "modplayer/pitch.h"
#include "xm/xm_commands.h"
#include "xm/xm_mapping.h"

namespace brackleton::xm {
namespace {

constexpr int kMaxChannels = 32;
constexpr int kCentre = 128;
constexpr int kCentreEnvelope = 32;
constexpr double kAudibleDecibels = 1;
constexpr double kMiddleCStep = 194.18;  // 8,363 Hz in 1/1024 samples per frame at 44,100 Hz
constexpr double kAudibleCents = 5;
constexpr int kTickFrames = 110250;       // a tick at tempo 1, in whole frames at 44,100 Hz
constexpr double kLongSound = 2 * 44100;  // frames: a phrase, with attacks late in it
constexpr double kAudibleDrift = 44;  // frames (1 ms): an attack at a tick's end moves across it

// XM commands that have an MXM number of their own (the same number).
bool Supported(unsigned effect) {
  return effect <= command::kHighest && !effect::NamesNoCommand(effect);
}

// How far apart, in decibels, pan `pan` puts a side's level under XM players' square-root law
// and under the replayer's straight one, each against its own centre; a side the straight law
// silences counts from 48 dB down.
double PanLawGap(int pan) {
  const auto decibels = [](double gain) { return 20 * std::log10(std::max(gain, 1.0 / 256)); };
  const auto root = [](int p) { return std::sqrt(p / 256.0); };
  const auto straight = [](int p) { return p / 255.0; };
  double gap = 0;
  for (const int side : {pan, 255 - pan}) {
    // The right side's gain of pan p is the left side's of 255 - p under the straight law;
    // the square-root law's left side takes 256 - p.
    const int rootSide = side == pan ? pan : 256 - pan;
    const double xm = decibels(root(rootSide)) - decibels(root(kCentre));
    const double ours = decibels(straight(side)) - decibels(straight(kCentre));
    gap = std::max(gap, std::abs(xm - ours));
  }
  return gap;
}

}  // namespace

bool PansApart(const Module& m, const CellVisit& v) {
  const Cell& c = v.cell;
  const auto apart = [](int pan) { return PanLawGap(pan) >= kAudibleDecibels; };
  SampleRef ref;
  if (StartsNote(m, v) && SampleOf(m, v, ref)) {
    const Instrument& n = m.instruments[ref.instrument];
    if (apart(n.samples[ref.sample].pan)) return true;
    if (n.panning.type & kEnvelopeOn) {
      for (const EnvelopePoint& p : n.panning.points) {
        if (p.y != kCentreEnvelope) return true;
      }
    }
  }
  const unsigned column = c.volume & 0xF0;
  if (column == command::volume::kSetPan && apart((c.volume & 0x0F) << 4)) return true;
  if ((column == command::volume::kPanSlideLeft || column == command::volume::kPanSlideRight) &&
      (c.volume & 0x0F) != 0)
    return true;
  if (c.effect == command::kSetPan && apart(c.parameter)) return true;
  if (command::IsExtended(c.effect, c.parameter, command::extended::kSetCoarsePan) &&
      apart((c.parameter & 0x0F) << 4))
    return true;
  return c.effect == command::kPanSlide && c.parameter != 0;
}

modfile::Entry TranscodeCell(const Cell& cell, int channel) {
  modfile::Entry e{.channel = channel};
  if (cell.note != 0 && cell.note <= kKeyOff) e.note = cell.note;
  if (cell.instrument != 0) e.instrument = cell.instrument;
  if (command::volume::IsCommand(cell.volume)) e.volume = cell.volume;
  if (cell.effect == command::kExtended) {
    e.effect = effect::kExtendedBase + (cell.parameter >> 4);
    e.parameter = cell.parameter & 0x0F;
  } else if ((cell.effect != 0 || cell.parameter != 0) && Supported(cell.effect)) {
    e.effect = cell.effect;
    e.parameter = cell.parameter;
  }
  return e;
}

namespace {

// How many frames a one-shot sample played from its start by `note` for `played` frames has
// drifted from XM players' by its end, or the sample's: the replayer's step is the nearest
// 1/1024 sample per frame of the imported values, and the relative pitch it is imported with
// keeps the fine tune in steps of 8/128.
double EndDrift(const Sample& sample, int factor, int note, double played) {
  if ((sample.type & 3) != 0 && sample.loopLength != 0) return 0;  // a loop's phase, not time
  int octaves = 0;
  for (int k = factor; k > 1; k /= 2) ++octaves;
  const int relative = sample.relativeNote * 256 + (sample.finetune & ~7) * 2 + 3072 * octaves;
  const double exact = kMiddleCStep * factor *
                       std::exp2((note - 49 + sample.relativeNote + sample.finetune / 128.0) / 12);
  const double step = PeriodToStep(PeriodSystem::kLinear, StepRounding::kNearest,
                                   NotePeriod(PeriodSystem::kLinear, static_cast<unsigned>(note),
                                              static_cast<std::int16_t>(relative)));
  // Audibly out of tune, the note already has the sample rates' warning for its cause.
  if (step <= 0 || std::abs(1200 * std::log2(step / exact)) >= kAudibleCents) return 0;
  const double frames = static_cast<double>(sample.data.size()) * factor * 1024 / step;
  const double heard = std::min(frames, played);
  if (heard < kLongSound) return 0;  // a short sound's decay hides the drift
  return heard * std::abs(step - exact) / exact;
}

}  // namespace

CellSurvey::CellSurvey(const Module& m)
    : module_(m),
      memory_(static_cast<std::size_t>(m.channels)),
      sounding_(static_cast<std::size_t>(m.channels), -1) {}

void CellSurvey::visit(const CellVisit& v, Warnings& warnings) {
  if (v.channel >= kMaxChannels) return;
  const Module& m = module_;
  const Cell& c = v.cell;
  const Place place{v.order, v.row, v.channel};
  // A cell the import plays otherwise than stored (low_notes.h): its note, written where the
  // song first plays it.
  if (static_cast<std::size_t>(v.pattern) < m.patterns.size() &&
      !m.patterns[static_cast<std::size_t>(v.pattern)].cells.empty() &&
      m.patterns[static_cast<std::size_t>(v.pattern)].at(v.row, v.channel, m.channels).note !=
          c.note)
    notes_.try_emplace({v.pattern, v.row, v.channel}, c.note);
  if (c.note > kKeyOff)
    warnings.add("note values above 97 (key-off) are not notes: dropped", place);
  if (c.effect != command::kExtended && (c.effect != 0 || c.parameter != 0) && !Supported(c.effect))
    warnings.add("command " + CommandName(c.effect) + " is not supported: dropped", place);
  if (command::IsExtended(c.effect, c.parameter, command::extended::kSetFinetune))
    warnings.add("E5x (set fine tune) is not supported: ignored", place);
  // Each note counts the frames it sounds, until the channel's next note or key-off.
  long& sounding = sounding_[static_cast<std::size_t>(v.channel)];
  SampleRef started;
  if (StartsNote(m, v)) {
    sounding = SampleOf(m, v, started) ? static_cast<long>(started_.size()) : -1;
    if (sounding >= 0) started_.push_back({place, started, c.note, 0});
  }
  if (c.note == kKeyOff) sounding = -1;
  if (sounding >= 0 && v.tempo > 0)
    started_[static_cast<std::size_t>(sounding)].frames +=
        static_cast<double>(v.speed * (v.delay + 1) * (kTickFrames / v.tempo));
  if (c.effect != command::kSampleOffset) return;
  int& memory = memory_[static_cast<std::size_t>(v.channel)];
  if (c.parameter != 0) memory = c.parameter;
  Offset offset{place, v.pattern, c.parameter, memory, false};
  offset.startsNote = StartsNote(m, v) && SampleOf(m, v, offset.sample);
  offsets_.push_back(offset);
}

std::vector<modfile::Pattern> CellSurvey::patterns(
    const std::vector<std::vector<SampleRate>>& rateFactors, Warnings& warnings) const {
  const Module& m = module_;
  const int channels = std::min(m.channels, kMaxChannels);
  // The replayer keeps the offset memory as the entries give it; a note's offset is written out
  // wherever that memory would not count the values imported.
  std::map<std::tuple<int, int, int>, int> written;
  std::vector<int> memory(static_cast<std::size_t>(channels), 0);
  for (const Offset& o : offsets_) {
    int& held = memory[static_cast<std::size_t>(o.place.channel)];
    int parameter = o.parameter;
    if (o.startsNote) {
      // A rate the replayer counts in the sample's offsets itself leaves the cell as it is.
      const SampleRate rate = rateFactors[o.sample.instrument][o.sample.sample];
      const int wanted = std::min(o.memory * (rate.shifted ? 1 : rate.factor), 0xFF);
      if (parameter != 0 || held != wanted) parameter = wanted;
    }
    const auto [at, added] =
        written.try_emplace({o.pattern, o.place.row, o.place.channel}, parameter);
    if (!added && at->second != parameter)
      warnings.add(
          "a sample offset that means something else when the song comes back to it: played as "
          "the first time",
          o.place);
    if (at->second != 0) held = at->second;
  }
  if (m.flags & kLinearFrequencies) {
    for (const NoteStart& n : started_) {
      const int factor = rateFactors[n.sample.instrument][n.sample.sample].factor;
      const Sample& sample = m.instruments[n.sample.instrument].samples[n.sample.sample];
      if (EndDrift(sample, factor, n.note, n.frames) < kAudibleDrift) continue;
      warnings.add("instrument " + std::to_string(n.sample.instrument + 1) + ", sample " +
                       std::to_string(n.sample.sample) +
                       ": a long one-shot sample drifts in time from XM players' by milliseconds "
                       "towards its end, the replayer's steps being the nearest 1/1024 sample "
                       "per frame",
                   n.place);
    }
  }
  std::vector<modfile::Pattern> out;
  for (std::size_t p = 0; p < m.patterns.size(); ++p) {
    const Pattern& pattern = m.patterns[p];
    modfile::Pattern mxm{.rowCount = static_cast<std::uint32_t>(pattern.rowCount)};
    if (!pattern.cells.empty()) {
      mxm.rows.resize(static_cast<std::size_t>(pattern.rowCount));
      for (int row = 0; row < pattern.rowCount; ++row) {
        for (int c = 0; c < channels; ++c) {
          modfile::Entry e = TranscodeCell(pattern.at(row, c, m.channels), c);
          const auto at = written.find({static_cast<int>(p), row, c});
          if (at != written.end() && e.effect == command::kSampleOffset) e.parameter = at->second;
          const auto note = notes_.find({static_cast<int>(p), row, c});
          if (note != notes_.end()) e.note = note->second != 0 ? note->second : modfile::kAbsent;
          if (e.note != modfile::kAbsent || e.instrument != modfile::kAbsent ||
              e.volume != modfile::kAbsent || e.effect != modfile::kAbsent)
            mxm.rows[static_cast<std::size_t>(row)].push_back(e);
        }
      }
    }
    out.push_back(std::move(mxm));
  }
  return out;
}

}  // namespace brackleton::xm
