#include "s3m/s3m_import.h"

#include <algorithm>
#include <string>

#include "modplayer/effect_numbers.h"
#include "modplayer/module_format.h"
#include "modplayer/pitch.h"
#include "xm/conversion.h"
#include "xm/name_text.h"
#include "xm/xm_mapping.h"

namespace brackleton::s3m {
namespace {

using modfile::Place;
using modfile::Warnings;

constexpr int kMaxInstruments = 128;
constexpr int kMiddleC = 49;  // C-4, the note a sample's C2 speed names
constexpr int kSemitones = 12;
constexpr int kHighestNote = 96;         // B-7
constexpr int kMaxPitch = 48 * 256;      // four octaves either way keeps every note's sum inside
constexpr std::uint8_t kLeftPan = 0x33;  // where Scream Tracker 3 places left and right channels
constexpr std::uint8_t kRightPan = 0xCC;
constexpr std::uint8_t kCentre = 128;
constexpr std::uint8_t kMaxVolume = 64;
constexpr std::uint8_t kSurround = 0xA4;
constexpr std::uint8_t kFirstTempo = 0x20;
constexpr std::uint8_t kDefaultSpeed = 6;
constexpr std::uint8_t kDefaultTempo = 125;

constexpr const char* kAdlib =
    "AdLib (FM synthesis) instruments play silent: MXM plays sampled sounds only";

[[noreturn]] void Refuse(const std::string& why) {
  throw xm::ConversionError(why);
}

char Letter(std::uint8_t command) {
  return static_cast<char>('A' + command - 1);
}

std::string CommandText(const Cell& cell) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string s(1, Letter(cell.command));
  s += kHex[cell.info >> 4];
  s += kHex[cell.info & 15];
  return s;
}

// The relative pitch at which C-4 plays the sample's C2 speed as closely as the inverse periods
// allow: their step for C-4 is the step of that rate's own period, to the nearest 1/256
// semitone the table gives.
std::int16_t PitchOfC2Speed(std::uint32_t c2spd, const std::string& where, Warnings& warnings) {
  const std::int64_t target = InversePeriodOfRate(c2spd);
  auto period = [](int p) {
    return std::int64_t{NotePeriod(PeriodSystem::kInverse, kMiddleC, static_cast<std::int16_t>(p))};
  };
  // Periods fall as the pitch rises: the first pitch whose period is not above the target.
  int low = -kMaxPitch;
  int high = kMaxPitch;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (period(middle) <= target) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  if ((low == -kMaxPitch && period(low) < target) || (low == kMaxPitch && period(low) > target))
    warnings.add(where + ": C2 speed " + std::to_string(c2spd) +
                 " Hz lies more than four octaves from 8,363 Hz: played four octaves away");
  if (low > -kMaxPitch && period(low - 1) - target < target - period(low)) --low;
  return static_cast<std::int16_t>(low);
}

modfile::Instrument ToInstrument(const Instrument& s3m, int n, int octaveDown, Warnings& warnings) {
  const std::string where = "instrument " + std::to_string(n);
  modfile::Instrument out;
  out.name = xm::NameFromXm(s3m.name);
  if (s3m.type != kSampleInstrument) {
    if (s3m.type != kEmptyInstrument) warnings.add(kAdlib);
    return out;
  }
  modfile::Sample sample;
  sample.name = xm::NameFromXm(s3m.fileName);
  sample.data = s3m.data;
  if (s3m.sixteenBit) sample.flags |= kSample16Bit;
  if (s3m.truncated) warnings.add(where + ": the file ends inside its sample data: cut there");
  if (s3m.stereo) warnings.add(where + ": a stereo sample: its two channels played mixed");
  const std::uint64_t length = sample.data.size();
  if (s3m.looped && s3m.loopEnd > s3m.loopStart && s3m.loopStart < length) {
    const std::uint64_t end = std::min<std::uint64_t>(s3m.loopEnd, length);
    sample.flags |= kForwardLoop;
    sample.loopStart = s3m.loopStart;
    sample.data.resize(end);  // values past the loop end are never played
  } else if (s3m.looped) {
    warnings.add(where + ": the loop lies outside the sample: played without it");
  }
  if (s3m.volume > kMaxVolume) warnings.add(where + ": volume above 64: taken as 64");
  sample.volume = std::min(s3m.volume, kMaxVolume);
  std::uint32_t c2spd = s3m.c2spd;
  if (c2spd == 0) {
    warnings.add(where + ": C2 speed 0: taken as 8,363 Hz");
    c2spd = 8363;
  }
  sample.relativePitch = static_cast<std::int16_t>(PitchOfC2Speed(c2spd, where, warnings) +
                                                   octaveDown * kSemitones * 256);
  if (!sample.data.empty()) out.samples.push_back(std::move(sample));
  return out;
}

// What one S3M channel becomes.
struct ChannelMap {
  int target = -1;  // MXM channel, -1 when not played
};

class CellConverter {
 public:
  CellConverter(const Module& m, const std::vector<int>& orderIndex, int octaveDown,
                Warnings& warnings)
      : m_(m), orderIndex_(orderIndex), warnings_(warnings), octaveDown_(octaveDown) {
    stereo_ = m.masterVolume & kStereo;
  }

  // The cell as an MXM entry for `channel`; false when nothing of it is left.
  bool convert(const Cell& cell, Place place, modfile::Entry& out) {
    if (cell.note != kNoNote || cell.instrument != 0) note(cell, place, out);
    if (cell.volume != kNoVolume) {
      if (cell.volume > kMaxVolume) warnings_.add("volumes above 64: taken as 64", place);
      out.volume = volume_column::kSetVolume + std::min(cell.volume, kMaxVolume);
    }
    if (cell.note == kNoteCut && cell.volume == kNoVolume) out.volume = volume_column::kSetVolume;
    if (cell.command != 0) command(cell, place, out);
    return out.note != modfile::kAbsent || out.volume != modfile::kAbsent ||
           out.effect != modfile::kAbsent;
  }

 private:
  void note(const Cell& cell, Place place, modfile::Entry& out) {
    int n = 0;
    if (cell.note != kNoNote && cell.note != kNoteCut) {
      const int octave = cell.note >> 4;
      const int semitone = cell.note & 15;
      const int number = (octave - octaveDown_) * kSemitones + semitone + 1;
      if (semitone >= kSemitones || number < 1 || number > kHighestNote) {
        warnings_.add(
            octaveDown_ ? "notes outside C-1 .. B-8: dropped" : "notes outside C-0 .. B-7: dropped",
            place);
      } else {
        n = number;
      }
    }
    int instrument = cell.instrument;
    if (instrument > static_cast<int>(m_.instruments.size())) {
      warnings_.add("instrument numbers the file lacks: dropped", place);
      instrument = 0;
    } else if (instrument > kMaxInstruments) {
      Refuse("instrument " + std::to_string(instrument) + " is in use; MXM holds 128 instruments");
    }
    if (n == 0 && instrument == 0) return;
    out.note = n;
    out.instrument = instrument;
  }

  void set(modfile::Entry& out, int effect, int parameter) {
    out.effect = effect;
    out.parameter = parameter;
  }

  void drop(const Cell& cell, const std::string& why, Place place) {
    warnings_.add(std::string(1, Letter(cell.command)) + " " + why + ": dropped", place);
  }

  void command(const Cell& cell, Place place, modfile::Entry& out) {
    const std::uint8_t info = cell.info;
    const int x = info >> 4;
    const int y = info & 15;
    switch (Letter(cell.command)) {
      case 'A':
        if (info != 0) set(out, effect::kS3mSetSpeed, info);
        return;
      case 'B':
        if (info < orderIndex_.size() && orderIndex_[info] >= 0) {
          set(out, effect::kPositionJump, orderIndex_[info]);
        } else {
          // Past the song's end: Scream Tracker 3 starts it again.
          set(out, effect::kPositionJump, 0);
        }
        return;
      case 'C':
        set(out, effect::kPatternBreak, info);
        return;
      case 'D':
        set(out, effect::kVolumeSlide, info);
        return;
      case 'E':
        set(out, effect::kPortamentoDown, info);
        return;
      case 'F':
        set(out, effect::kPortamentoUp, info);
        return;
      case 'G':
        set(out, effect::kTonePortamento, info);
        return;
      case 'H':
        set(out, effect::kVibrato, info);
        return;
      case 'I':
        set(out, effect::kTremor, info);
        return;
      case 'J':
        set(out, effect::kArpeggio, info);
        return;
      case 'K':
        set(out, effect::kVibratoVolumeSlide, info);
        return;
      case 'L':
        set(out, effect::kTonePortamentoVolumeSlide, info);
        return;
      case 'O':
        set(out, effect::kSampleOffset, info);
        return;
      case 'Q':
        set(out, effect::kMultiRetrigger, info);
        return;
      case 'R':
        set(out, effect::kTremolo, info);
        return;
      case 'S':
        special(cell, x, y, place, out);
        return;
      case 'T':
        if (info >= kFirstTempo) {
          set(out, effect::kSetSpeedOrTempo, info);
        } else if (x <= 1 && y != 0) {
          set(out, effect::kS3mTempoSlide, info);
        }
        return;
      case 'U':
        set(out, effect::kS3mFineVibrato, info);
        return;
      case 'V':
        // Scream Tracker 3 ignores a global volume above 64.
        if (info <= kMaxVolume) set(out, effect::kSetGlobalVolume, info);
        return;
      case 'X':
        pan(cell, place, out);
        return;
      default:
        drop(cell, "is not a Scream Tracker 3 command", place);
        return;
    }
  }

  void pan(const Cell& cell, Place place, modfile::Entry& out) {
    if (!stereo_) {
      warnings_.add("pans in a song saved as mono: dropped", place);
    } else if (cell.info <= 0x80) {
      set(out, effect::kSetPan, std::min(2 * cell.info, 255));
    } else if (cell.info == kSurround) {
      warnings_.add("XA4 (surround): played in the centre", place);
      set(out, effect::kSetPan, kCentre);
    } else {
      drop(cell, "with a pan above 80", place);
    }
  }

  void special(const Cell& cell, int x, int y, Place place, modfile::Entry& out) {
    if (cell.info == 0) {
      set(out, effect::kS3mSpecialRecall, 0);
      return;
    }
    if (x == 0xA) return;  // old stereo control: nothing in Scream Tracker 3
    if ((x == 0x3 || x == 0x4) && (y & 3) == 3)
      warnings_.add("the random waveform (S33, S43): played as a sine", place);
    if (x == 0x8 && !stereo_) {
      warnings_.add("pans in a song saved as mono: dropped", place);
      return;
    }
    effect::S3mSpecialCommand command{};
    if (effect::S3mSpecial(cell.info, command)) {
      set(out, command.effect, command.parameter);
    } else {
      warnings_.add("S" + CommandText(cell).substr(1, 1) +
                        "x (filter, fine tune, funk repeat and the like): dropped",
                    place);
    }
  }

  const Module& m_;
  const std::vector<int>& orderIndex_;
  Warnings& warnings_;
  int octaveDown_;  // notes written this many octaves lower, their samples that much higher
  bool stereo_ = true;
};

// MXM notes run C-0 .. B-7, Scream Tracker 3's to B-8 where a song has room: a song that plays
// octave 8 and never octave 0 is written an octave lower on samples an octave higher, which
// plays every period as it was. 1 for such a song, else 0.
int OctaveDown(const Module& m, const std::vector<int>& firstOrder) {
  bool high = false;
  for (std::size_t p = 0; p < m.patterns.size(); ++p) {
    if (firstOrder[p] < 0) continue;
    for (const Cell& cell : m.patterns[p].cells) {
      if (cell.note == kNoNote || cell.note == kNoteCut || (cell.note & 15) >= kSemitones) continue;
      if ((cell.note >> 4) == 0) return 0;
      high = high || (cell.note >> 4) == 8;
    }
  }
  return high ? 1 : 0;
}

std::array<std::uint8_t, 32> Pans(const Module& m, const std::vector<int>& sources) {
  std::array<std::uint8_t, 32> pans = modfile::CentredPans();
  if (!(m.masterVolume & kStereo)) return pans;
  for (const int c : sources) {
    // AdLib channels, which other players fill with samples, take their side as the others do.
    pans[c] = m.channelSettings[c] & kFirstRightChannel ? kRightPan : kLeftPan;
    if (m.hasPanTable && (m.panTable[c] & kPanGiven))
      pans[c] = static_cast<std::uint8_t>((m.panTable[c] & 15) * 17);
  }
  return pans;
}

}  // namespace

modfile::Song ImportS3m(const Module& m, Warnings& warnings) {
  modfile::Song song;
  song.title = xm::NameFromXm(m.title);

  // Channels keep their numbers, and the song ends with its last channel in use. Other players
  // play a disabled channel's cells as Scream Tracker 3 plays them in its editor: so does the
  // import; unused ones stay silent.
  std::array<ChannelMap, kChannels> channels{};
  std::vector<int> sources;
  for (int c = 0; c < kChannels; ++c) {
    const std::uint8_t setting = m.channelSettings[c];
    if (setting == kChannelUnused) continue;
    channels[c].target = c;
    sources.push_back(c);
  }
  if (sources.empty()) Refuse("no channel is in use: there is nothing to play");
  song.channelCount = static_cast<std::uint32_t>(sources.back() + 1);

  // Orders: the end marker ends the list, the skip markers go; jumps name the orders kept.
  std::vector<int> orderIndex;
  song.orders.clear();
  for (std::uint8_t o : m.orders) {
    if (o == kEndOfSong) break;
    orderIndex.push_back(o == kOrderMarker ? -1 : static_cast<int>(song.orders.size()));
    if (o != kOrderMarker) song.orders.push_back(o);
  }
  // A jump to a marker lands on the next order kept.
  for (std::size_t i = orderIndex.size(); i-- > 0;) {
    if (orderIndex[i] < 0) orderIndex[i] = i + 1 < orderIndex.size() ? orderIndex[i + 1] : 0;
  }
  if (song.orders.empty()) Refuse("the order list is empty: there is nothing to play");

  if (m.speed == 0 || m.speed == 255)
    warnings.add("the initial speed is " + std::to_string(m.speed) + ": taken as 6");
  song.speed = m.speed == 0 || m.speed == 255 ? kDefaultSpeed : m.speed;
  if (m.tempo < kFirstTempo) warnings.add("the initial tempo is below 32: taken as 125");
  song.tempo = m.tempo < kFirstTempo ? kDefaultTempo : m.tempo;
  const bool fast = (m.flags & kFastSlidesFlag) || m.trackerVersion == kFastSlidesVersion;
  song.flags = WithRules(
      static_cast<std::uint16_t>(kDeltaCoded | kKeepChannelPan | (fast ? kS3mFastSlides : 0)),
      kRulesS3m);
  song.lowestPeriod = xm::kInverseLowestPeriod;
  song.highestPeriod = xm::kInverseHighestPeriod;
  song.pans = Pans(m, sources);

  // The order each pattern first plays in, for the warnings' places.
  std::vector<int> firstOrder(std::max<std::size_t>(m.patterns.size(), 256), -1);
  for (std::size_t o = song.orders.size(); o-- > 0;)
    firstOrder[song.orders[o]] = static_cast<int>(o);

  // What a pattern no order plays cannot keep is never heard: it warns of nothing.
  modfile::Warnings unheard;
  const int octaveDown = OctaveDown(m, firstOrder);
  CellConverter cells(m, orderIndex, octaveDown, warnings);
  CellConverter unplayedCells(m, orderIndex, octaveDown, unheard);
  for (std::size_t p = 0; p < m.patterns.size(); ++p) {
    CellConverter& converter = firstOrder[p] < 0 ? unplayedCells : cells;
    modfile::Pattern pattern;
    pattern.rowCount = kRows;
    pattern.rows.resize(kRows);
    for (int row = 0; row < kRows; ++row) {
      for (int c = 0; c < kChannels; ++c) {
        const Cell& cell = m.patterns[p].at(row, c);
        if (cell.empty()) continue;
        if (channels[c].target < 0) continue;
        modfile::Entry entry;
        entry.channel = channels[c].target;
        if (converter.convert(cell, {firstOrder[p], row, channels[c].target}, entry))
          pattern.rows[row].push_back(entry);
      }
    }
    song.patterns.push_back(std::move(pattern));
  }

  const std::uint8_t highest = *std::max_element(song.orders.begin(), song.orders.end());
  if (highest >= song.patterns.size()) {
    warnings.add("the order list names patterns the file lacks: played as 64 empty rows");
    song.patterns.resize(highest + 1u);
  }

  // The header's global volume: where MXM starts at 64, a global volume command on the song's
  // first row keeps it, when that row plays only once.
  if (m.globalVolume < kMaxVolume) {
    const int first = song.orders[0];
    const bool once = std::count(song.orders.begin(), song.orders.end(), song.orders[0]) == 1;
    std::vector<modfile::Row>& rows = song.patterns[first].rows;
    if (rows.empty()) rows.resize(1);  // a pattern the file lacks
    modfile::Row& row = rows[0];
    auto free = std::find_if(row.begin(), row.end(),
                             [](const modfile::Entry& e) { return e.effect == modfile::kAbsent; });
    int channel = 0;
    while (free == row.end() && channel < static_cast<int>(song.channelCount) &&
           std::any_of(row.begin(), row.end(),
                       [&](const modfile::Entry& e) { return e.channel == channel; }))
      ++channel;
    if (!once) {
      warnings.add("the initial global volume " + std::to_string(m.globalVolume) +
                   ": played at 64 (the first pattern plays again later)");
    } else if (free != row.end()) {
      free->effect = effect::kSetGlobalVolume;
      free->parameter = m.globalVolume;
    } else if (channel < static_cast<int>(song.channelCount)) {
      modfile::Entry e;
      e.channel = channel;
      e.effect = effect::kSetGlobalVolume;
      e.parameter = m.globalVolume;
      row.insert(std::find_if(row.begin(), row.end(),
                              [&](const modfile::Entry& x) { return x.channel > channel; }),
                 e);
    } else {
      warnings.add("the initial global volume " + std::to_string(m.globalVolume) +
                   ": played at 64 (no room on the first row)");
    }
  }
  if ((m.masterVolume & 0x7F) != 0 && (m.masterVolume & 0x7F) != 0x30)
    warnings.add("the master volume " + std::to_string(m.masterVolume & 0x7F) +
                 " is not kept: the song plays at the replayer's level");

  if (m.instruments.size() > kMaxInstruments)
    warnings.add("instruments 129 to " + std::to_string(m.instruments.size()) +
                 " are not used: dropped");
  const std::size_t instruments = std::min<std::size_t>(m.instruments.size(), kMaxInstruments);
  for (std::size_t n = 0; n < instruments; ++n)
    song.instruments.push_back(
        ToInstrument(m.instruments[n], static_cast<int>(n + 1), octaveDown, warnings));
  // Room for an octave's slide below C-0 of the lowest sample: a slower sample's low notes lie
  // past the bound imported XMs get, and a vibrato there would stop at it.
  for (const modfile::Instrument& i : song.instruments)
    for (const modfile::Sample& s : i.samples)
      song.highestPeriod = std::max<std::int32_t>(
          song.highestPeriod, 2 * NotePeriod(PeriodSystem::kInverse, 1, s.relativePitch));
  return song;
}

}  // namespace brackleton::s3m
