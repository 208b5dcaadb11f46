#include "xm/xm_export.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "modplayer/effect_numbers.h"
#include "modplayer/module_player.h"
#include "xm/cell_translation.h"
#include "xm/mod_rules_export.h"
#include "xm/name_text.h"
#include "xm/s3m_rules_cells.h"
#include "xm/song_walk.h"
#include "xm/volume_column_pans.h"
#include "xm/xm_commands.h"
#include "xm/xm_mapping.h"

namespace brackleton::xm {
namespace {

using effect::kExtendedBase;
using effect::kExtendedLast;
constexpr std::uint8_t kLoopFlags = kForwardLoop | kPingPongLoop;

// XM players' vibrato moves twice as fast for the same speed nibble.
int VibratoSpeed(int nibble, Warnings& warnings) {
  if (nibble % 2 != 0)
    warnings.add("odd vibrato speeds lie between XM players' speeds: played a step slower");
  return nibble / 2;
}

// MXM numbers below 0x24 that the player runs; the rest do nothing and are not written.
bool Runs(int effect) {
  return effect >= 0 && effect < kExtendedBase &&
         !effect::NamesNoCommand(static_cast<unsigned>(effect));
}

// The entry of a song of XM's rules: the cell it was.
Cell XmRulesCell(const modfile::Entry& e, Warnings& warnings) {
  Cell c;
  if (e.note != modfile::kAbsent) c.note = static_cast<std::uint8_t>(e.note);
  if (e.instrument != modfile::kAbsent) c.instrument = static_cast<std::uint8_t>(e.instrument);
  if (e.volume != modfile::kAbsent) c.volume = static_cast<std::uint8_t>(e.volume);
  if (e.effect >= kExtendedBase && e.effect <= kExtendedLast) {
    if (e.parameter > 15)
      warnings.add("extended commands (E) with a parameter above 15: cut to its low four bits");
    c.effect = kExtendedCommand;
    c.parameter = static_cast<std::uint8_t>((e.effect - kExtendedBase) << 4 | (e.parameter & 0x0F));
  } else if (Runs(e.effect)) {
    c.effect = static_cast<std::uint8_t>(e.effect);
    c.parameter = static_cast<std::uint8_t>(e.parameter);
  }
  return c;
}

// The entry of a song of MXM's rules as the XM cell that plays the same in XM players.
Cell ToCell(const modfile::Entry& e, Warnings& warnings) {
  Cell c;
  if (e.note != modfile::kAbsent) c.note = static_cast<std::uint8_t>(e.note);
  if (e.instrument != modfile::kAbsent) c.instrument = static_cast<std::uint8_t>(e.instrument);
  // Volume bytes below 0x10 are no command; 0x51..0x5F set 64 here but are no command in XM.
  if (e.volume != modfile::kAbsent && e.volume >= 0x10)
    c.volume = static_cast<std::uint8_t>(e.volume >= 0x50 && e.volume < 0x60 ? 0x50 : e.volume);
  if ((c.volume & 0xF0) == command::volume::kVibratoSpeed)
    c.volume = static_cast<std::uint8_t>(command::volume::kVibratoSpeed |
                                         VibratoSpeed(c.volume & 0x0F, warnings));
  const bool pan = (c.volume & 0xF0) == command::volume::kSetPan;
  if (e.effect >= kExtendedBase && e.effect <= kExtendedLast) {
    if (e.parameter > 15)
      warnings.add("extended commands (E) with a parameter above 15: cut to its low four bits");
    if (e.effect == effect::kSetCoarsePan) {
      // The pan exactly, as a set-pan command.
      c.effect = command::kSetPan;
      c.parameter = static_cast<std::uint8_t>((e.parameter & 0x0F) * 17);
    } else if (e.effect != effect::kNoteCutAtTick || (e.parameter & 0x0F) != 0) {
      // (A cut at tick 0 does nothing here; XM players would cut at once.)
      c.effect = kExtendedCommand;
      c.parameter =
          static_cast<std::uint8_t>((e.effect - kExtendedBase) << 4 | (e.parameter & 0x0F));
    }
  } else if (Runs(e.effect)) {
    c.effect = static_cast<std::uint8_t>(e.effect);
    c.parameter = static_cast<std::uint8_t>(e.parameter);
    if (e.effect == effect::kPanSlide)
      c.parameter = PanSlideToXm(static_cast<std::uint8_t>(e.parameter));
    if (e.effect == effect::kVibrato)
      c.parameter = static_cast<std::uint8_t>(VibratoSpeed(e.parameter >> 4, warnings) << 4 |
                                              (e.parameter & 0x0F));
  }
  if (pan && c.effect == 0 && c.parameter == 0) {
    // The volume column's pan, exactly, as a set-pan command the effect column has room for.
    c.effect = command::kSetPan;
    c.parameter = static_cast<std::uint8_t>((c.volume & 0x0F) * 17);
    c.volume = 0;
  }
  return c;
}

// Key-off at tick x on an instrument whose volume envelope fades without a sustain point: XM
// players lower the volume on the key-off's tick already, the replayer from the tick after, so
// it is XM's key-off at tick x + 1.
void KeyOffsToXm(Module& m, Warnings& warnings) {
  std::map<std::tuple<int, int, int>, std::uint8_t> chosen;
  WalkSong(m, [&](const CellVisit& v) {
    if (v.cell.effect != command::kKeyOff || v.instrument < 1 ||
        static_cast<std::size_t>(v.instrument) > m.instruments.size())
      return;
    const Instrument& n = m.instruments[static_cast<std::size_t>(v.instrument - 1)];
    if (!(n.volume.type & kEnvelopeOn) || (n.volume.type & kEnvelopeSustain) || n.fadeout == 0)
      return;
    const int ticks = v.speed * (v.delay + 1);
    if (v.cell.parameter >= ticks) return;  // no key-off at all
    if (v.cell.parameter + 1 == ticks) {
      warnings.add(
          "key-off at a row's last tick of a note that fades out: XM players fade it a "
          "tick later",
          {v.order, v.row, v.channel});
      return;
    }
    chosen.try_emplace({v.pattern, v.row, v.channel}, v.cell.parameter + 1);
  });
  for (const auto& [at, parameter] : chosen) {
    const auto [p, row, channel] = at;
    m.patterns[static_cast<std::size_t>(p)]
        .cells[static_cast<std::size_t>(row * m.channels + channel)]
        .parameter = parameter;
  }
}

// Arpeggio's offsets in the order XM players play them at each row's speed: the song is walked
// as it plays, with the replayer's arpeggio step on every channel.
void ArpeggiosToXm(Module& m, Warnings& warnings) {
  std::map<std::tuple<int, int, int>, std::uint8_t> chosen;
  std::vector<int> steps(static_cast<std::size_t>(m.channels), 0);
  ArpeggioMap arpeggios;
  WalkSong(m, [&](const CellVisit& v) {
    int& step = steps[static_cast<std::size_t>(v.channel)];
    if (StartsNote(m, v)) step = 0;
    if (v.cell.effect != command::kArpeggio || v.cell.parameter == 0) return;
    const int ticks = v.speed * (v.delay + 1);
    bool exact = false;
    const std::uint8_t xm = arpeggios.toXm(v.cell.parameter, step, ticks, v.speed, exact);
    if (!exact)
      warnings.add("arpeggio at speed " + std::to_string(v.speed) +
                       ": XM players play its notes in another order",
                   {v.order, v.row, v.channel});
    chosen.try_emplace({v.pattern, v.row, v.channel}, xm);
    step = (step + ticks) % 3;
  });
  for (const auto& [at, parameter] : chosen) {
    const auto [p, row, channel] = at;
    m.patterns[static_cast<std::size_t>(p)]
        .cells[static_cast<std::size_t>(row * m.channels + channel)]
        .parameter = parameter;
  }
}

Pattern ToPattern(const modfile::Pattern& p, int channels, int number, std::uint8_t rules,
                  Warnings& warnings) {
  // The MOD rules' cells are XM's too.
  const bool xmRules = BuildsOnXm(rules);
  if (p.rowCount > kMaxRows)
    throw ConversionError("pattern " + std::to_string(number) + " has " +
                          std::to_string(p.rowCount) + " rows; XM holds 256");
  Pattern out{.rowCount = static_cast<int>(p.rowCount)};
  for (std::size_t r = 0; r < p.rows.size(); ++r) {
    for (const modfile::Entry& entry : p.rows[r]) {
      // Scream Tracker 3's commands go by the MXM rules' equals where those have them.
      const S3mRulesEntry s3m =
          rules == kRulesS3m ? S3mRulesEntryAsMxm(entry, warnings) : S3mRulesEntry{entry};
      const Cell c =
          xmRules || s3m.asXm ? XmRulesCell(s3m.entry, warnings) : ToCell(s3m.entry, warnings);
      if (c.empty()) continue;
      if (out.cells.empty()) out.cells.resize(static_cast<std::size_t>(out.rowCount * channels));
      out.cells[r * static_cast<std::size_t>(channels) + static_cast<std::size_t>(entry.channel)] =
          c;
    }
  }
  return out;
}

// MXM points count ticks to the next point; XM's count from the note's start. A constant
// envelope is XM's envelope turned off; a loop MXM never repeats (ending on the last point,
// or on a point one tick long) is no loop; a one-point loop that holds its value is XM's
// one-point loop.
Envelope ToEnvelope(const modfile::Envelope& e, std::uint16_t neutral, const std::string& where,
                    Warnings& warnings) {
  Envelope out;
  if (e.points.size() <= 1) {
    if (!e.points.empty() && e.points[0].value != neutral)
      warnings.add(where + " is a constant other than " + std::to_string(neutral) +
                   ", which XM has no form for: dropped");
    return out;
  }
  out.type = kEnvelopeOn;
  unsigned x = 0;
  for (std::size_t i = 0; i < e.points.size(); ++i) {
    if (x > 0xFFFF) {
      warnings.add(where +
                   " lasts more than 65,535 ticks: the points after that are moved to its end");
      x = 0xFFFF;
    }
    out.points.push_back({static_cast<std::uint16_t>(x), e.points[i].value});
    x += e.points[i].ticks;
  }
  const std::size_t last = e.points.size() - 1;
  if (e.sustainPoint <= last) {
    out.type |= kEnvelopeSustain;
    out.sustain = e.sustainPoint;
  }
  if (e.loopEnd < last && e.points[e.loopEnd].ticks >= 2) {
    const std::size_t end = e.loopEnd;
    const bool holds =
        e.loopStart == e.loopEnd && end + 1 == last && e.points[last].value == e.points[end].value;
    if (e.loopStart != e.loopEnd || holds) {
      out.type |= kEnvelopeLoop;
      out.loopStart = e.loopStart;
      out.loopEnd = e.loopEnd;
    } else {
      warnings.add(where + " loops on one point that walks on, which XM has no form for: dropped");
    }
  }
  return out;
}

Sample ToSample(const modfile::Sample& s, const std::string& where, Warnings& warnings) {
  Sample out;
  // A sample stored at a raised rate (the import's, for inverse periods) goes back to its own
  // rate: the values it was raised from, every 2^shift-th.
  const std::size_t every = std::size_t{1}
                            << std::min(s.rateShift, brackleton::sample::kMaxRateShift);
  for (std::size_t i = 0; i < s.data.size(); i += every) out.data.push_back(s.data[i]);
  // Raised, an 8-bit sample became 16-bit values 256 times its own: 8-bit again.
  const bool eightBit = every > 1 && std::all_of(out.data.begin(), out.data.end(),
                                                 [](int v) { return v % 256 == 0; });
  if (eightBit) {
    for (int& v : out.data) v /= 256;
  } else if (s.flags & kSample16Bit) {
    out.type |= kSixteenBitType;
  }
  if (s.flags & kLoopFlags) {
    out.type |= s.flags & kPingPongLoop ? kPingPongLoopType : kForwardLoopType;
    out.loopStart = static_cast<std::uint32_t>(s.loopStart / every);
    out.loopLength = static_cast<std::uint32_t>(out.data.size()) - out.loopStart;
  }
  out.volume = std::min<std::uint8_t>(s.volume, 64);
  out.pan = s.pan;
  if (s.relativePitch % 16 != 0)
    warnings.add(where +
                 ": relative pitch between XM players' steps of 1/16 semitone: they play it lower, "
                 "at the step below");
  // The relative note nearest the pitch, the rest as fine tune of -64..63.
  const int pitch = s.relativePitch & ~1;
  int note = (pitch + 128) >> 8;
  if (note > 127) note = 127;
  out.relativeNote = static_cast<std::int8_t>(note);
  const int fine = (pitch - note * 256) / 2;
  out.finetune = static_cast<std::int8_t>(std::clamp(fine, -128, 127));
  return out;
}

Instrument ToInstrument(const modfile::Instrument& n, int number, Warnings& warnings) {
  const std::string where = "instrument " + std::to_string(number);
  Instrument out;
  for (std::size_t s = 0; s < n.samples.size(); ++s)
    out.samples.push_back(
        ToSample(n.samples[s], where + ", sample " + std::to_string(s), warnings));
  if (n.samples.size() > 16)
    warnings.add(where + " has more than 16 samples, more than trackers take");
  out.sampleMap = n.noteToSample;
  out.fadeout = n.fadeout;
  out.vibratoType = WaveformToXm(n.autoVibratoWaveform);
  out.vibratoSweep = n.autoVibratoSweep;
  out.vibratoDepth = n.autoVibratoDepth;
  out.vibratoRate = n.autoVibratoRate;
  out.volume = ToEnvelope(n.volumeEnvelope, 64, where + ", volume envelope", warnings);
  out.panning = ToEnvelope(n.panningEnvelope, 32, where + ", panning envelope", warnings);
  return out;
}

// The names in XM's fields: the title's 20 characters and the instruments' and samples' 22.
// One warning for all the names cut and one for all the characters lost, naming the first few.
void ExportNames(const modfile::Song& song, Module& m, Warnings& warnings) {
  std::vector<std::string> cut;
  std::vector<std::string> unwritable;
  const auto put = [&](const std::string& name, std::size_t width, const std::string& what) {
    NameLoss loss;
    std::string bytes = NameToXm(name, width, loss);
    if (loss.cut) cut.push_back(what);
    if (loss.unwritable) unwritable.push_back(what);
    return bytes;
  };
  m.name = put(song.title, 20, "the title");
  for (std::size_t n = 0; n < song.instruments.size(); ++n) {
    const std::string where = "instrument " + std::to_string(n + 1);
    m.instruments[n].name = put(song.instruments[n].name, 22, where);
    for (std::size_t s = 0; s < song.instruments[n].samples.size(); ++s)
      m.instruments[n].samples[s].name =
          put(song.instruments[n].samples[s].name, 22, where + ", sample " + std::to_string(s));
  }
  const auto list = [](const std::vector<std::string>& whats) {
    constexpr std::size_t kNamed = 4;
    std::string text;
    for (std::size_t i = 0; i < whats.size() && i < kNamed; ++i)
      text += (i == 0 ? "" : "; ") + whats[i];
    if (whats.size() > kNamed) text += "; and " + std::to_string(whats.size() - kNamed) + " more";
    return text;
  };
  if (!cut.empty())
    warnings.add(
        "names longer than XM holds (the title 20 characters, instrument and sample names 22) "
        "are cut there: " +
        list(cut));
  if (!unwritable.empty())
    warnings.add("names with characters XM's DOS code page lacks have them written as '?': " +
                 list(unwritable));
}

}  // namespace

Module ExportXm(const modfile::Song& song, Warnings& warnings) {
  Module m;
  m.channels = static_cast<int>(song.channelCount);
  m.speed = song.speed;
  m.bpm = song.tempo;
  const bool linear = song.flags & kLinearPeriods;
  m.flags = linear ? kLinearFrequencies : 0;
  m.restart = static_cast<std::uint16_t>(song.restartPosition);
  m.orders = song.orders;
  if (std::any_of(song.pans.begin(), song.pans.begin() + song.channelCount,
                  [](std::uint8_t p) { return p != 128; }))
    warnings.add("channel pans other than the centre: XM channels start centred");
  const std::int32_t lowest = linear ? kLinearLowestPeriod : kInverseLowestPeriod;
  const std::int32_t highest = linear ? kLinearHighestPeriod : kInverseHighestPeriod;
  if (song.lowestPeriod != lowest || song.highestPeriod != highest)
    warnings.add("period bounds " + std::to_string(song.lowestPeriod) + " .. " +
                 std::to_string(song.highestPeriod) + ": XM has none; an imported song gets " +
                 std::to_string(lowest) + " .. " + std::to_string(highest));
  if (song.flags & kKeepChannelPan)
    warnings.add("notes keep the channel pan: XM applies the sample's pan");
  const bool xmRules = RulesOf(song.flags) == kRulesXm;
  if (xmRules && (song.flags & kSquareRootMixing)) m.tracker = kExportTrackerSquareRoot;
  for (std::size_t p = 0; p < song.patterns.size(); ++p)
    m.patterns.push_back(ToPattern(song.patterns[p], m.channels, static_cast<int>(p),
                                   RulesOf(song.flags), warnings));
  if (RulesOf(song.flags) == kRulesS3m && (song.flags & kS3mFastSlides))
    warnings.add(
        "volume slides on a row's first tick too (Scream Tracker 3.00's fast slides): XM slides "
        "from the second");
  for (std::size_t n = 0; n < song.instruments.size(); ++n)
    m.instruments.push_back(ToInstrument(song.instruments[n], static_cast<int>(n + 1), warnings));
  ExportNames(song, m, warnings);
  if (RulesOf(song.flags) == kRulesMod) {
    ModRulesToXm(m, warnings, (song.flags & kOtherTrackersMod) != 0);
    return m;
  }
  if (xmRules) {
    // Its cells are XM's already. A song mixed by the square-root law keeps it through mxm
    // import, but XM players pan a file of this tracker name straight.
    if (song.flags & kSquareRootMixing) {
      WalkSong(m, [&](const CellVisit& v) {
        if (PansApart(m, v))
          warnings.add(
              "pans off the centre: XM players pan a file mxm export wrote by a straight law, "
              "this song by the square-root one (kept by mxm import), a decibel or more apart",
              {v.order, v.row, v.channel});
      });
    }
    return m;
  }
  ArpeggiosToXm(m, warnings);
  KeyOffsToXm(m, warnings);
  WalkSong(m, [&](const CellVisit& v) {
    if (PanBesideAnEffect(v.cell))
      warnings.add(
          "volume column pans (Cx) beside an effect: XM players pan to x times 16, not x times "
          "17, until the channel's next instrument number or set pan",
          {v.order, v.row, v.channel});
  });
  return m;
}

}  // namespace brackleton::xm
