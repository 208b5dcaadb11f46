#include "xm/xm_import.h"

#include <algorithm>

#include "modplayer/module_player.h"
#include "xm/cell_translation.h"
#include "xm/low_notes.h"
#include "xm/name_text.h"
#include "xm/off_centre_steps.h"
#include "xm/sample_rates.h"
#include "xm/song_walk.h"
#include "xm/xm_mapping.h"

namespace brackleton::xm {
namespace {

constexpr int kMaxChannels = 32;
constexpr int kMaxInstruments = 128;
constexpr int kMaxTempo = 255;

[[noreturn]] void Refuse(const std::string& why) {
  throw ConversionError(why);
}

void CheckChannelsAndInstruments(const Module& m, Warnings& warnings) {
  for (std::size_t p = 0; p < m.patterns.size(); ++p) {
    const Pattern& pattern = m.patterns[p];
    for (int row = 0; row < pattern.rowCount; ++row) {
      for (int c = 0; c < m.channels; ++c) {
        const Cell& cell = pattern.at(row, c, m.channels);
        if (c >= kMaxChannels && !cell.empty())
          Refuse("pattern " + std::to_string(p) + ", row " + std::to_string(row) + ": channel " +
                 std::to_string(c + 1) + " is in use; MXM holds 32 channels");
        if (cell.instrument > kMaxInstruments &&
            static_cast<std::size_t>(cell.instrument) <= m.instruments.size())
          Refuse("pattern " + std::to_string(p) + ", row " + std::to_string(row) + ": instrument " +
                 std::to_string(cell.instrument) + " is in use; MXM holds 128 instruments");
      }
    }
  }
  if (m.channels > kMaxChannels)
    warnings.add("channels 33 to " + std::to_string(m.channels) + " are empty: dropped");
  if (m.instruments.size() > kMaxInstruments)
    warnings.add("instruments 129 to " + std::to_string(m.instruments.size()) +
                 " are not used: dropped");
}

// XM envelopes count absolute ticks; MXM counts ticks to the next point. MXM's loop never
// repeats at the last point or from a point one tick long, and a loop of one point walks on
// to the next: there the points after the loop end (which an XM loop never reaches) make
// way for one of the loop end's value, two ticks on.
modfile::Envelope ToEnvelope(const Envelope& xm, const std::string& where, Warnings& warnings) {
  modfile::Envelope out;
  if (!(xm.type & kEnvelopeOn) || xm.points.empty()) return out;
  const std::size_t n = xm.points.size();
  // Time never runs backwards: a point before an earlier one counts from the latest time
  // reached, so the whole envelope stays within XM's 65,535 ticks.
  int reached = xm.points[0].x;
  for (std::size_t i = 0; i < n; ++i) {
    int ticks = 0;
    if (i + 1 < n) {
      ticks = xm.points[i + 1].x - reached;
      if (ticks < 0) {
        warnings.add(where + " points are not in time order: taken as 0 ticks apart");
        ticks = 0;
      }
      reached += ticks;
    }
    out.points.push_back({static_cast<std::uint16_t>(ticks), xm.points[i].y});
  }
  // One point on its own stays an envelope (key-off fades rather than cuts).
  if (n == 1) out.points = {{1, xm.points[0].y}, {0, xm.points[0].y}};
  const std::size_t points = out.points.size();
  if (xm.type & kEnvelopeSustain) {
    if (xm.sustain < points) {
      out.sustainPoint = xm.sustain;
    } else {
      warnings.add(where + " sustain point is not one of its points: dropped");
    }
  }
  if (xm.type & kEnvelopeLoop) {
    if (xm.loopEnd >= points || xm.loopStart > xm.loopEnd) {
      warnings.add(where + " loop is not between its points: dropped");
    } else {
      const std::size_t end = xm.loopEnd;
      out.loopStart = xm.loopStart;
      out.loopEnd = xm.loopEnd;
      if (end + 1 == points || out.points[end].ticks < 2 || xm.loopStart == xm.loopEnd) {
        int before = 0;
        for (std::size_t i = 0; i < end; ++i) before += out.points[i].ticks;
        if (end + 1 < static_cast<std::size_t>(kMaxEnvelopePoints) && before + 2 <= 0xFFFF) {
          out.points.resize(end + 1);
          out.points[end].ticks = 2;
          out.points.push_back({0, out.points[end].value});
          if (out.sustainPoint != modfile::kNoPoint && out.sustainPoint > end)
            out.sustainPoint = modfile::kNoPoint;
        } else {
          // No room for the extra point: the envelope ends on the loop end and holds it,
          // which a one-point loop does anyway.
          if (xm.loopStart != xm.loopEnd)
            warnings.add(
                where + " loop ends on the twelfth point or the 65,535th tick: it does not repeat");
          out.points.resize(end + 1);
          out.points[end].ticks = 0;
          out.loopStart = 0;
          out.loopEnd = modfile::kNoPoint;
          if (out.sustainPoint != modfile::kNoPoint && out.sustainPoint > end)
            out.sustainPoint = modfile::kNoPoint;
        }
      }
    }
  }
  return out;
}

modfile::Sample ToSample(const Sample& xm, SampleRate rate, const std::string& where,
                         Warnings& warnings) {
  modfile::Sample out;
  out.data = xm.data;
  if (xm.type & kSixteenBitType) out.flags |= kSample16Bit;
  const unsigned loop = xm.type & kLoopMask;
  if (loop == 3) warnings.add("sample loop type 3 is not a loop kind: taken as a forward loop");
  const std::uint64_t length = xm.data.size();
  if (loop != 0 && xm.loopLength != 0) {
    std::uint64_t start = xm.loopStart;
    std::uint64_t end = start + xm.loopLength;
    if (start >= length) {
      warnings.add(where + " loop starts past the sample's end: played without the loop");
    } else {
      if (end > length) {
        warnings.add(where + " loop ends past the sample's end: ended there");
        end = length;
      }
      out.flags |= loop == kPingPongLoopType ? kPingPongLoop : kForwardLoop;
      out.loopStart = static_cast<std::uint32_t>(start);
      out.data.resize(end);  // values past the loop end are never played
    }
  }
  if (xm.volume > 64) warnings.add(where + " volume above 64: taken as 64");
  out.volume = std::min<std::uint8_t>(xm.volume, 64);
  out.pan = xm.pan;
  // XM players use a fine tune's top five bits only: steps of 1/16 semitone.
  const int pitch = RelativePitch(xm);
  if (pitch < INT16_MIN)
    warnings.add(where + " relative note is below the lowest MXM holds: raised");
  out.relativePitch = static_cast<std::int16_t>(std::max(pitch, INT16_MIN));
  const int rateFactor = rate.factor;
  if (rateFactor > 1 && !out.data.empty()) {
    const bool looped = out.flags & (kForwardLoop | kPingPongLoop);
    out.data = RaiseRate(out.data, out.flags & kSample16Bit, looped ? out.data[out.loopStart] : 0,
                         rateFactor);
    out.loopStart *= static_cast<std::uint32_t>(rateFactor);
    out.flags |= kSample16Bit;
    for (int f = rateFactor; f > 1; f /= 2) {
      if (rate.shifted)
        ++out.rateShift;
      else
        out.relativePitch += 12 * 256;
    }
  }
  return out;
}

modfile::Instrument ToInstrument(const Instrument& xm, int n,
                                 const std::vector<SampleRate>& rateFactors, Warnings& warnings) {
  const std::string where = "instrument " + std::to_string(n);
  modfile::Instrument out;
  out.name = NameFromXm(xm.name);
  for (std::size_t s = 0; s < xm.samples.size(); ++s) {
    out.samples.push_back(
        ToSample(xm.samples[s], rateFactors[s], where + ", sample " + std::to_string(s), warnings));
    out.samples.back().name = NameFromXm(xm.samples[s].name);
  }
  out.noteToSample = xm.sampleMap;
  out.fadeout = xm.fadeout;
  if (xm.vibratoType > 3) warnings.add(where + ": auto-vibrato type above 3: taken modulo 4");
  out.autoVibratoWaveform = WaveformFromXm(xm.vibratoType);
  out.autoVibratoSweep = xm.vibratoSweep;
  out.autoVibratoDepth = xm.vibratoDepth;
  out.autoVibratoRate = xm.vibratoRate;
  out.volumeEnvelope = ToEnvelope(xm.volume, where + ", volume envelope", warnings);
  out.panningEnvelope = ToEnvelope(xm.panning, where + ", panning envelope", warnings);
  return out;
}

}  // namespace

modfile::Song ImportXm(const Module& m, Warnings& warnings) {
  if (m.speed == 0) Refuse("the speed (ticks per row) is 0");
  if (m.bpm == 0) Refuse("the tempo is 0");
  CheckChannelsAndInstruments(m, warnings);

  modfile::Song song;
  song.title = NameFromXm(m.name);
  song.channelCount = static_cast<std::uint32_t>(std::min(m.channels, kMaxChannels));
  if (m.speed > 255) warnings.add("the speed is above 255: taken as 255");
  song.speed = static_cast<std::uint8_t>(std::min<int>(m.speed, 255));
  if (m.bpm > kMaxTempo) warnings.add("the tempo is above 255: taken as 255");
  song.tempo = static_cast<std::uint8_t>(std::min<int>(m.bpm, kMaxTempo));
  const bool linear = m.flags & kLinearFrequencies;
  // XM players mix the songs of some trackers as those trackers do: so does the replayer.
  song.flags = WithRules(static_cast<std::uint16_t>((linear ? kLinearPeriods : 0) | kDeltaCoded |
                                                    (SquareRootPans(m) ? kSquareRootMixing : 0)),
                         kRulesXm);
  song.lowestPeriod = linear ? kLinearLowestPeriod : kInverseLowestPeriod;
  song.highestPeriod = linear ? kLinearHighestPeriod : kInverseHighestPeriod;
  song.orders = m.orders;
  if (m.restart >= m.orders.size())
    warnings.add("the restart position lies past the order list: taken as 0");
  song.restartPosition = m.restart < m.orders.size() ? m.restart : 0;

  // One walk of the song, in the order XM players play it, for all the import learns from it.
  SampleSurvey samples(m);
  CellSurvey cells(m);
  WalkSong(m, [&](const CellVisit& visit) {
    bool stays = false;
    const Cell cell = InRange(m, visit, stays);
    if (stays)
      warnings.add(
          "a note a semitone below C-0 (its relative note counted), which XM players play as "
          "C-0, where its instrument maps another sample: played a semitone low",
          {visit.order, visit.row, visit.channel});
    const CellVisit v{visit.order,      visit.pattern, visit.row,   visit.channel, cell,
                      visit.instrument, visit.speed,   visit.tempo, visit.delay};
    samples.visit(v);
    cells.visit(v, warnings);
  });
  const std::vector<std::vector<SampleRate>> rateFactors = RateFactors(m, samples, warnings);
  song.patterns = cells.patterns(rateFactors, warnings);
  // Trackers play an order naming a pattern the file lacks as 64 empty rows.
  const std::uint8_t highest = *std::max_element(song.orders.begin(), song.orders.end());
  if (highest >= song.patterns.size()) {
    warnings.add("the order list names patterns the file lacks: played as 64 empty rows");
    song.patterns.resize(highest + 1u);
  }
  const std::size_t instruments = std::min<std::size_t>(m.instruments.size(), kMaxInstruments);
  for (std::size_t n = 0; n < instruments; ++n)
    song.instruments.push_back(
        ToInstrument(m.instruments[n], static_cast<int>(n + 1), rateFactors[n], warnings));
  return song;
}

}  // namespace brackleton::xm
