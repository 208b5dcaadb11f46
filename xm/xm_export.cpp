#include "xm/xm_export.h"

#include <algorithm>

#include "modplayer/effect_numbers.h"
#include "modplayer/module_player.h"
#include "xm/xm_mapping.h"

namespace brackleton::xm {
namespace {

using effect::kExtendedBase;
using effect::kExtendedLast;

// MXM numbers below the extended commands that the player runs: XM has the same command. The
// rest do nothing and are not written.
bool Runs(int number) {
  return number >= 0 && number < kExtendedBase &&
         !effect::NamesNoCommand(static_cast<unsigned>(number));
}

Cell ToCell(const modfile::Entry& e, Warnings& warnings) {
  Cell c;
  if (e.note != modfile::kAbsent) c.note = static_cast<std::uint8_t>(e.note);
  if (e.instrument != modfile::kAbsent) c.instrument = static_cast<std::uint8_t>(e.instrument);
  // Volume bytes below 0x10 are no command; 0x51..0x5F set 64 here but are no command in XM.
  if (e.volume != modfile::kAbsent && e.volume >= 0x10)
    c.volume = static_cast<std::uint8_t>(e.volume >= 0x50 && e.volume < 0x60 ? 0x50 : e.volume);
  if (e.effect >= kExtendedBase && e.effect <= kExtendedLast) {
    if (e.parameter > 15)
      warnings.add("extended commands (E) with a parameter above 15: cut to its low four bits");
    c.effect = kExtendedCommand;
    c.parameter = static_cast<std::uint8_t>((e.effect - kExtendedBase) << 4 | (e.parameter & 0x0F));
  } else if (Runs(e.effect)) {
    c.effect = static_cast<std::uint8_t>(e.effect);
    c.parameter = static_cast<std::uint8_t>(
        e.effect == effect::kPanSlide ? PanSlideToXm(static_cast<std::uint8_t>(e.parameter))
                                      : e.parameter);
  }
  return c;
}

Pattern ToPattern(const modfile::Pattern& p, int channels, int number, Warnings& warnings) {
  if (p.rowCount > kMaxRows)
    throw ConversionError("pattern " + std::to_string(number) + " has " +
                          std::to_string(p.rowCount) + " rows; XM holds 256");
  Pattern out{.rowCount = static_cast<int>(p.rowCount)};
  for (std::size_t r = 0; r < p.rows.size(); ++r) {
    for (const modfile::Entry& e : p.rows[r]) {
      const Cell c = ToCell(e, warnings);
      if (c.empty()) continue;
      if (out.cells.empty()) out.cells.resize(static_cast<std::size_t>(out.rowCount * channels));
      out.cells[r * static_cast<std::size_t>(channels) + static_cast<std::size_t>(e.channel)] = c;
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
  out.data = s.data;
  if (s.flags & kSample16Bit) out.type |= kSixteenBitType;
  if (s.flags & kLoopFlags) {
    out.type |= s.flags & kPingPongLoop ? kPingPongLoopType : kForwardLoopType;
    out.loopStart = s.loopStart;
    out.loopLength = static_cast<std::uint32_t>(s.data.size()) - s.loopStart;
  }
  out.volume = std::min<std::uint8_t>(s.volume, 64);
  out.pan = s.pan;
  if (s.relativePitch % 2 != 0)
    warnings.add(where +
                 ": relative pitch finer than XM's fine tune (1/128 semitone): rounded down");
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
  for (std::size_t p = 0; p < song.patterns.size(); ++p)
    m.patterns.push_back(ToPattern(song.patterns[p], m.channels, static_cast<int>(p), warnings));
  for (std::size_t n = 0; n < song.instruments.size(); ++n)
    m.instruments.push_back(ToInstrument(song.instruments[n], static_cast<int>(n + 1), warnings));
  return m;
}

}  // namespace brackleton::xm
