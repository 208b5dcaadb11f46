#include "xm/cell_translation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

#include "modplayer/effect_numbers.h"
#include "xm/sample_rates.h"
#include "xm/song_walk.h"
#include "xm/xm_mapping.h"

namespace brackleton::xm {
namespace {

constexpr int kMaxChannels = 32;
using effect::kExtendedBase;
constexpr std::uint8_t kArpeggio = 0x00;
constexpr std::uint8_t kVibrato = 0x04;
constexpr std::uint8_t kSetPan = 0x08;
constexpr std::uint8_t kSampleOffset = 0x09;
constexpr std::uint8_t kSetVolume = 0x0C;
constexpr std::uint8_t kKeyOffAtTick = 0x14;
constexpr std::uint8_t kExtraFinePortamento = 0x21;
constexpr std::uint8_t kPanSlide = 0x19;
constexpr std::uint8_t kCoarsePan = kExtendedBase + 0x8;
constexpr std::uint8_t kRetrigger = kExtendedBase + 0x9;
constexpr std::uint8_t kNoteDelay = kExtendedBase + 0xD;
constexpr std::uint8_t kNoteCut = kExtendedBase + 0xC;
constexpr std::uint8_t kVolumeVibratoSpeed = 0xA0;
constexpr std::uint8_t kVolumePan = 0xC0;

using Warn = std::function<void(const std::string&)>;

// XM commands that have an MXM number of their own (the same number).
bool Supported(unsigned effect) {
  return effect <= kHighestCommand && !effect::NamesNoCommand(effect);
}

// MXM's vibrato moves by twice the speed nibble per tick, XM players' by four times.
int VibratoSpeed(int nibble, const Warn& warn) {
  if (nibble > 7) warn("vibrato speeds above 7 are faster than MXM's fastest: played at speed 7");
  return std::min(2 * nibble, 14);
}

// The cell on its own, as an entry of channel `channel`.
modfile::Entry Plain(const Cell& cell, int channel, bool squareRootPans, bool ours,
                     const Warn& warn) {
  modfile::Entry e{.channel = channel};
  if (cell.note != 0 && cell.note <= kKeyOff) e.note = cell.note;
  if (cell.note > kKeyOff) warn("note values above 97 (key-off) are not notes: dropped");
  if (cell.instrument != 0) e.instrument = cell.instrument;
  const bool noEffect = cell.effect == 0 && cell.parameter == 0;
  if (cell.volume >= 0x10 && cell.volume <= 0x50) {
    e.volume = cell.volume;
  } else if (cell.volume > 0x50 && cell.volume < 0x60) {
    warn("volume column values 0x51..0x5F are no command: dropped");
  } else if ((cell.volume & 0xF0) == kVolumeVibratoSpeed) {
    e.volume = kVolumeVibratoSpeed | VibratoSpeed(cell.volume & 0x0F, warn);
  } else if ((cell.volume & 0xF0) == kVolumePan && noEffect) {
    // The pan exactly, as a set-pan command the effect column has room for.
    e.effect = kSetPan;
    e.parameter = PanFromXm(static_cast<std::uint8_t>((cell.volume & 0x0F) << 4), squareRootPans);
  } else if ((cell.volume & 0xF0) == kVolumePan) {
    // Beside an effect, the nearest of the volume column's pans, which are x times 17; a song
    // mxm export wrote holds the replayer's own.
    int x = cell.volume & 0x0F;
    if (!ours) {
      x = std::clamp(static_cast<int>(std::lround(
                         PanFromXm(static_cast<std::uint8_t>(x << 4), squareRootPans) / 17.0)),
                     0, 15);
    }
    if (x * 17 != PanFromXm(static_cast<std::uint8_t>((cell.volume & 0x0F) << 4), squareRootPans))
      warn(
          "volume column pans (Cx) beside an effect: the nearest of MXM's sixteen, which are x "
          "times 17");
    e.volume = kVolumePan | x;
  } else if (cell.volume >= 0x60) {
    e.volume = cell.volume;
  }
  const unsigned effect = cell.effect;
  const unsigned parameter = cell.parameter;
  if (effect == kExtendedCommand) {
    const unsigned x = parameter >> 4;
    if (x == 5) warn("E5x (set fine tune) is not supported: ignored");
    if (x == 4 && (parameter & 0x04))
      warn("E4x with x of 4 or more (vibrato waveform kept across notes): restarted at each note");
    e.effect = static_cast<int>(kExtendedBase + x);
    e.parameter = static_cast<int>(parameter & 0x0F);
    if (e.effect == kCoarsePan) {
      // The pan exactly, as a set-pan command.
      e.effect = kSetPan;
      e.parameter = PanFromXm(static_cast<std::uint8_t>((parameter & 0x0F) << 4), squareRootPans);
    }
    if (e.effect == kNoteCut && e.parameter == 0) {
      // A cut on the row's first tick is a volume of 0 at once.
      e.effect = kSetVolume;
      e.parameter = 0;
    }
  } else if (noEffect) {
    // no effect
  } else if (!Supported(effect)) {
    warn("command " + CommandName(effect) + " is not supported: dropped");
  } else {
    if (effect == kExtraFinePortamento && (parameter >> 4) != 1 && (parameter >> 4) != 2)
      warn("X commands other than X1y and X2y are not supported: ignored");
    e.effect = static_cast<int>(effect);
    e.parameter = static_cast<int>(parameter);
    if (effect == kPanSlide) e.parameter = PanSlideFromXm(cell.parameter);
    if (effect == kSetPan) e.parameter = PanFromXm(cell.parameter, squareRootPans);
    if (effect == kVibrato)
      e.parameter = VibratoSpeed(static_cast<int>(parameter >> 4), warn) << 4 | (parameter & 0x0F);
  }
  return e;
}

// What the replayer's channel holds that a translation depends on.
struct Track {
  int arpeggioStep = 0;  // the step at which the next arpeggio tick starts
  int offset = 0;        // XM's sample offset memory
};

// XM players tick in whole frames at 44,100 Hz, rounded down; the replayer keeps the fraction.
void TickLength(const CellVisit& v, const Warn& warn) {
  constexpr int kFramesPerBeat = 110250;  // 2.5 seconds at 44,100 Hz
  if (v.channel != 0 || v.tempo <= 0 || kFramesPerBeat % v.tempo == 0) return;
  const int whole = kFramesPerBeat / v.tempo;
  char text[200];
  std::snprintf(
      text, sizeof text,
      "tempo %d: a tick lasts %.2f frames at 44,100 Hz, where XM players round it down to "
      "%d: the song runs %.2f%% slower than in XM players",
      v.tempo, static_cast<double>(kFramesPerBeat) / v.tempo, whole,
      100.0 * (static_cast<double>(kFramesPerBeat) / v.tempo / whole - 1));
  warn(text);
}

// Retrigger E9x: XM players restart the sample on ticks x, 2x, ... of the row, and E90 once, on
// the row's first tick; the replayer restarts it on every tick that is a multiple of x, the
// first included (a one-shot sample it restarts on the row of its note is long enough:
// RetriggerLengths).
void Retrigger(const Module& m, const CellVisit& v, modfile::Entry& e, const Warn& warn) {
  if (e.effect != kRetrigger) return;
  if (e.parameter == 0) {
    if (v.speed > 15) warn("E90 at a speed above 15: restarts the sample on tick 15 too");
    e.parameter = std::min(v.speed, 15);
    return;
  }
  if (!StartsNote(m, v) && e.parameter < v.speed)
    warn("retrigger E9x on a row without a note: restarts the sample on the row's first tick too");
}

// Under FastTracker 2's square-root pan law a voice near an edge sounds softer than a centred
// one (3 dB at the edges); under the replayer's straight law as loud. Pans within 24 of an
// edge make a decibel or more.
void PanLaw(const Module& m, const CellVisit& v, bool squareRootPans, const Warn& warn) {
  if (!squareRootPans) return;
  int pan = -1;
  SampleRef ref;
  if (StartsNote(m, v) && SampleOf(m, v, ref))
    pan = m.instruments[ref.instrument].samples[ref.sample].pan;
  if (v.cell.effect == kSetPan) pan = v.cell.parameter;
  if ((v.cell.volume & 0xF0) == kVolumePan) pan = (v.cell.volume & 0x0F) << 4;
  if (v.cell.effect == kExtendedCommand && (v.cell.parameter >> 4) == 0x8)
    pan = (v.cell.parameter & 0x0F) << 4;
  if (pan >= 0 && (pan <= 24 || pan >= 232))
    warn(
        "pans near an edge: as loud as the centre here, up to 3 dB softer in XM players' "
        "square-root pan law");
}

// XM players lower a fading note's volume on the tick of its key-off already, the replayer from
// the tick after. Key-off at tick x (Kxx) on an instrument whose volume envelope has no
// sustain point (which a key-off would release a tick early) moves a tick earlier and fades as
// XM players do; where it cannot, a fade-out of an eighth or more per tick is a tick late.
void KeyOffFade(const Module& m, const CellVisit& v, modfile::Entry& e, const Warn& warn) {
  constexpr std::uint16_t kAudibleFadeout = 4096;
  const bool atTick = e.effect == kKeyOffAtTick && e.parameter > 0;
  const bool onRow = v.cell.note == kKeyOff || (e.effect == kKeyOffAtTick && e.parameter == 0);
  const int ticks = v.speed * (v.delay + 1);
  if ((!atTick && !onRow) || (atTick && e.parameter >= ticks)) return;  // no key-off at all
  if (v.instrument < 1 || static_cast<std::size_t>(v.instrument) > m.instruments.size()) return;
  const Instrument& n = m.instruments[static_cast<std::size_t>(v.instrument - 1)];
  const bool envelope = (n.volume.type & kEnvelopeOn) && !n.volume.points.empty();
  if (!envelope || n.fadeout == 0) return;  // without an envelope a key-off silences at once
  if (atTick && !(n.volume.type & kEnvelopeSustain)) {
    --e.parameter;
    return;
  }
  if (n.fadeout >= kAudibleFadeout)
    warn("key-off of a note that fades out: its fade-out starts a tick later than in XM players");
}

// A delayed note (EDx) with an instrument starts at its sample's volume in XM players; the
// replayer keeps the channel's volume for a delayed note, so the volume column says it. The
// volume column acts on the row's first tick, though, on the note still playing too.
void DelayedNote(const Module& m, const CellVisit& v, modfile::Entry& e, const Warn& warn) {
  if (e.effect != kNoteDelay || e.parameter == 0 || e.parameter >= v.speed) return;
  SampleRef ref;
  if (v.cell.instrument != 0 && e.volume == modfile::kAbsent && SampleOf(m, v, ref))
    e.volume = 0x10 + std::min<int>(m.instruments[ref.instrument].samples[ref.sample].volume, 64);
  if (e.volume != modfile::kAbsent)
    warn(
        "the volume of a delayed note (EDx) applies from the row's first tick, to the note still "
        "playing too");
}

// The entry as the channel's state and the row's speed have it.
void InContext(const Module& m, const std::vector<std::vector<SampleRate>>& rateFactors,
               const CellVisit& v, Track& track, ArpeggioMap& arpeggios, modfile::Entry& e,
               const Warn& warn) {
  if (v.cell.effect == kSampleOffset && v.cell.parameter != 0) track.offset = v.cell.parameter;
  SampleRef sample;
  if (StartsNote(m, v) && SampleOf(m, v, sample)) {
    track.arpeggioStep = 0;
    // The offset always written out, counted in the values imported: the replayer keeps its
    // own memory only of offsets that start notes.
    if (e.effect == kSampleOffset)
      e.parameter = track.offset * rateFactors[sample.instrument][sample.sample].factor;
  }
  Retrigger(m, v, e, warn);
  KeyOffFade(m, v, e, warn);
  DelayedNote(m, v, e, warn);
  if (e.effect != kArpeggio || e.parameter == 0) return;
  const int ticks = v.speed * (v.delay + 1);
  bool exact = false;
  e.parameter = arpeggios.fromXm(static_cast<std::uint8_t>(e.parameter), track.arpeggioStep, ticks,
                                 v.speed, exact);
  if (!exact)
    warn("arpeggio at speed " + std::to_string(v.speed) +
         ": its notes come in another order than in XM players");
  if (e.parameter == 0) {
    e.effect = modfile::kAbsent;  // nothing to play: no tick action, no step
    return;
  }
  track.arpeggioStep = (track.arpeggioStep + ticks) % 3;
}

bool Kept(const modfile::Entry& e) {
  return e.note != modfile::kAbsent || e.instrument != modfile::kAbsent ||
         e.volume != modfile::kAbsent || e.effect != modfile::kAbsent;
}

bool Same(const modfile::Entry& a, const modfile::Entry& b) {
  return std::tie(a.note, a.instrument, a.volume, a.effect, a.parameter) ==
         std::tie(b.note, b.instrument, b.volume, b.effect, b.parameter);
}

}  // namespace

std::vector<modfile::Pattern> TranslatePatterns(
    const Module& m, const std::vector<std::vector<SampleRate>>& rateFactors, Warnings& warnings) {
  const int channels = std::min(m.channels, kMaxChannels);
  std::map<std::tuple<int, int, int>, modfile::Entry> played;
  std::vector<Track> tracks(static_cast<std::size_t>(channels));
  ArpeggioMap arpeggios;
  const bool squareRootPans = SquareRootPans(m);
  const bool ours = m.tracker == kExportTracker;
  WalkSong(m, [&](const CellVisit& v) {
    if (v.channel >= channels) return;
    const Warn warn = [&](const std::string& w) { warnings.add(w, {v.order, v.row, v.channel}); };
    TickLength(v, [&](const std::string& w) { warnings.add(w, {v.order, v.row, -1}); });
    PanLaw(m, v, squareRootPans, warn);
    modfile::Entry e = Plain(v.cell, v.channel, squareRootPans, ours, warn);
    InContext(m, rateFactors, v, tracks[static_cast<std::size_t>(v.channel)], arpeggios, e, warn);
    const auto [at, inserted] = played.try_emplace({v.pattern, v.row, v.channel}, e);
    if (!inserted && !Same(at->second, e))
      warn(
          "a cell that means something else when the song comes back to it: played as the first "
          "time");
  });
  std::vector<modfile::Pattern> out;
  for (std::size_t p = 0; p < m.patterns.size(); ++p) {
    const Pattern& pattern = m.patterns[p];
    modfile::Pattern mxm{.rowCount = static_cast<std::uint32_t>(pattern.rowCount)};
    if (!pattern.cells.empty()) {
      mxm.rows.resize(static_cast<std::size_t>(pattern.rowCount));
      for (int row = 0; row < pattern.rowCount; ++row) {
        for (int c = 0; c < channels; ++c) {
          const auto at = played.find({static_cast<int>(p), row, c});
          // A cell the song never plays is translated on its own, without a word.
          const modfile::Entry e = at != played.end()
                                       ? at->second
                                       : Plain(pattern.at(row, c, m.channels), c, squareRootPans,
                                               ours, [](const std::string&) {});
          if (Kept(e)) mxm.rows[static_cast<std::size_t>(row)].push_back(e);
        }
      }
    }
    out.push_back(std::move(mxm));
  }
  return out;
}

}  // namespace brackleton::xm
