// Row and tick actions of the MOD rules' command table that differ from XM's.
#include <algorithm>

#include "modplayer/channel_steps.h"
#include "modplayer/command_handlers.h"
#include "modplayer/mod_command_handlers.h"
#include "modplayer/note_trigger.h"
#include "modplayer/pitch.h"

namespace brackleton {
namespace {

constexpr int kPortamentoPeriodsPerUnit = 16;
constexpr std::uint8_t kArpeggioSteps = 3;
// The notes whose periods bound a slide: ProTracker's B-3 and C-1, in XM's note numbers.
constexpr unsigned kHighestSlideNote = 72;
constexpr unsigned kLowestSlideNote = 37;
constexpr std::uint8_t kFirstTempo = 0x20;
// Other trackers' slide bounds, in ProTracker's periods: a lowest one, and no highest short of
// a 16-bit period.
constexpr std::int64_t kWidestLowestPeriod = 14 * 16;
constexpr std::int64_t kWidestHighestPeriod = 0xFFFF * 16;
constexpr int kFinetuneSteps = 32;  // 1/256 semitones in an eighth
constexpr int kOctave = 12 * 256;
constexpr unsigned kSquareWaveform = 2;
constexpr std::uint8_t kHalfWave = 128;
constexpr int kWaveTop = 64;

bool OtherTrackers(const ModulePlayer& player) {
  return (player.header.flags & kOtherTrackersMod) != 0;
}

// Slides stop at the periods of B-3 and C-1 at the sample's own fine tune; other trackers'
// files only at the widest periods.
std::int32_t ClampToFinetune(const ModulePlayer& player, const Channel& channel,
                             std::int64_t period) {
  if (OtherTrackers(player))
    return static_cast<std::int32_t>(std::clamp(period, kWidestLowestPeriod, kWidestHighestPeriod));
  const std::int32_t lowest = AmigaNotePeriod(kHighestSlideNote, channel.relativePitch);
  const std::int32_t highest = AmigaNotePeriod(kLowestSlideNote, channel.relativePitch);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(period, lowest, highest));
}

// ProTracker's square is high for the first half of the wave, its position 0 included, and
// its waveform 3 is a square too.
int ModWave(const ModulePlayer& player, unsigned waveform, std::uint8_t position) {
  if ((waveform & 3u) >= kSquareWaveform) return position < kHalfWave ? kWaveTop : -kWaveTop;
  return Wave(player, waveform, position);
}

}  // namespace

// XM's vibrato over ProTracker's waves.
void ModVibratoTick(ModulePlayer& player, Channel& channel) {
  VibratoOfWave(player, channel, ModWave(player, channel.vibratoWaveform, channel.vibratoPosition),
                channel.vibratoSpeed);
}

void ModVibratoVolumeSlideTick(ModulePlayer& player, Channel& channel) {
  ModVibratoTick(player, channel);
  VolumeSlideStep(player, channel);
}

void ModTremoloTick(ModulePlayer& player, Channel& channel) {
  TremoloOfWave(player, channel, ModWave(player, channel.tremoloWaveform, channel.tremoloPosition));
}

void ModSetSpeedOrTempoRow(ModulePlayer& player, Channel&) {
  if (player.entryParameter >= kFirstTempo && OtherTrackers(player)) {
    player.tempo = player.entryParameter;
  } else if (player.entryParameter >= kFirstTempo) {
    player.nextTickTempo = player.entryParameter;
  } else if (player.entryParameter != 0) {
    player.speed = player.entryParameter;
  }
}

// E5x: the channel's sample plays at fine tune x (-8..7, eighths of a semitone) until a note
// loads a sample again; a note on the row takes it at once.
void ModSetFinetuneRow(ModulePlayer& player, Channel& channel) {
  const int x = player.entryParameter & 15;
  const int fine = x < 8 ? x : x - 16;
  // A MOD sample's relative pitch is its fine tune and the octaves of a rate raised on import,
  // which stay.
  const int n = channel.relativePitch + kOctave / 2;
  const int octaves = n >= 0 ? n / kOctave : -((kOctave - 1 - n) / kOctave);
  channel.relativePitch = static_cast<std::int16_t>(octaves * kOctave + fine * kFinetuneSteps);
  const unsigned note = player.entryNote;
  if (note != 0 && note <= kHighestNote && channel.instrument != nullptr)
    SetPeriod(channel, NotePeriod(player, note, channel.relativePitch));
}

void ModFinePortamentoUpRow(ModulePlayer& player, Channel& channel) {
  SetPeriod(channel, ClampToFinetune(player, channel,
                                     std::int64_t{channel.period} -
                                         kPortamentoPeriodsPerUnit * (player.entryParameter & 15)));
}

void ModFinePortamentoDownRow(ModulePlayer& player, Channel& channel) {
  SetPeriod(channel, ClampToFinetune(player, channel,
                                     std::int64_t{channel.period} +
                                         kPortamentoPeriodsPerUnit * (player.entryParameter & 15)));
}

// The step from the tick's place in the row: the note, + x, + y, the note, ...
void ModArpeggioTick(ModulePlayer& player, Channel& channel) {
  channel.arpeggioStep = static_cast<std::uint8_t>(player.tickCounter % kArpeggioSteps);
  ArpeggioTick(player, channel);
}

void ModPortamentoUpTick(ModulePlayer& player, Channel& channel) {
  if (!OrdinaryTick(player)) return;
  SetPeriod(channel, ClampToFinetune(player, channel,
                                     std::int64_t{channel.period} - channel.portamentoUpSpeed));
}

void ModPortamentoDownTick(ModulePlayer& player, Channel& channel) {
  if (!OrdinaryTick(player)) return;
  SetPeriod(channel, ClampToFinetune(player, channel,
                                     std::int64_t{channel.period} + channel.portamentoDownSpeed));
}

}  // namespace brackleton
