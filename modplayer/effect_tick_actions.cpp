// Tick actions of the effects: run on every tick of the row, its first tick included, after
// every row action of that row. Those that must skip the row tick test the new-row flag.
#include <algorithm>

#include "modplayer/channel_steps.h"
#include "modplayer/command_handlers.h"
#include "modplayer/module_format.h"
#include "modplayer/note_trigger.h"
#include "modplayer/pitch.h"

namespace brackleton {
namespace {

constexpr int kSemitone = 256;  // linear period units
constexpr unsigned kInverseFactorShift = 15;
constexpr std::uint8_t kArpeggioSteps = 3;

// Code 6 under these rules; the rest as every tracker's.
int MxmRetriggerVolume(unsigned code, int v) {
  return code == 6 ? (v + v / 4) / 2 : RetriggerVolume(code, v);
}

}  // namespace

// Only the working period is shifted, so the channel's own period survives the effect.
void ArpeggioTick(ModulePlayer& player, Channel& channel) {
  const unsigned n = channel.arpeggioOffsets[channel.arpeggioStep % kArpeggioSteps];
  if (player.header.flags & kLinearPeriods) {
    channel.workingPeriod =
        ClampWide(player, std::int64_t{channel.workingPeriod} - kSemitone * static_cast<int>(n));
  } else {
    // The product needs 64 bits. The factor is a fixed-point number in which 32768 stands for 1.
    const std::uint64_t product =
        std::uint64_t{static_cast<std::uint32_t>(channel.workingPeriod)} * SemitoneFactor(n);
    const auto scaled = static_cast<std::uint32_t>(product >> kInverseFactorShift);
    channel.workingPeriod = ClampPeriod(player, static_cast<std::int32_t>(scaled));
  }
  // The step advances on every call, the row tick included, and runs 0, 1, 2, 0.
  channel.arpeggioStep = static_cast<std::uint8_t>((channel.arpeggioStep + 1) % kArpeggioSteps);
}

void PortamentoUpTick(ModulePlayer& player, Channel& channel) {
  // Ticks that OrdinaryTick rejects leave the period unchanged.
  if (!OrdinaryTick(player)) return;
  SetPeriod(channel, ClampWide(player, std::int64_t{channel.period} - channel.portamentoUpSpeed));
}

void PortamentoDownTick(ModulePlayer& player, Channel& channel) {
  if (!OrdinaryTick(player)) return;
  SetPeriod(channel, ClampWide(player, std::int64_t{channel.period} + channel.portamentoDownSpeed));
}

void TonePortamentoTick(ModulePlayer& player, Channel& channel) {
  TonePortamentoStep(player, channel);
}

void VibratoTick(ModulePlayer& player, Channel& channel) {
  VibratoStep(player, channel);
}

void TonePortamentoVolumeSlideTick(ModulePlayer& player, Channel& channel) {
  TonePortamentoStep(player, channel);
  VolumeSlideStep(player, channel);
}

void VibratoVolumeSlideTick(ModulePlayer& player, Channel& channel) {
  VibratoStep(player, channel);
  VolumeSlideStep(player, channel);
}

void TremoloTick(ModulePlayer& player, Channel& channel) {
  TremoloOfWave(player, channel, Wave(player, channel.tremoloWaveform, channel.tremoloPosition));
}

void VolumeSlideTick(ModulePlayer& player, Channel& channel) {
  VolumeSlideStep(player, channel);
}

// The high nibble wins: 0x35 raises the volume by 3 and ignores the 5. When it is zero, m is just
// the low nibble, so 0x05 lowers by 5.
void GlobalVolumeSlideTick(ModulePlayer& player, Channel& channel) {
  if (!OrdinaryTick(player)) return;
  const int m = channel.globalVolumeSlideMemory;
  const int v = player.globalVolume;
  player.globalVolume =
      static_cast<std::uint8_t>((m >> 4) ? std::min(v + (m >> 4), kMaxVolume) : std::max(v - m, 0));
}

void KeyOffTick(ModulePlayer& player, Channel& channel) {
  if (!OrdinaryTick(player) || player.tickCounter != channel.tickArgument) return;
  channel.keyHeld = 0;
  // When the last point of the volume envelope is point 0, there is no later point to bring the
  // note down, so the fade level drops to 0 at once.
  if (channel.instrument != nullptr &&
      channel.instrument[instrument::kVolumeEnvelope + envelope::kLastPoint] == 0) {
    channel.fadeLevel = 0;
  }
}

void PanSlideTick(ModulePlayer& player, Channel& channel) {
  const int m = channel.panSlideMemory;
  int p = channel.pan;
  // Here the high nibble subtracts, the reverse of the global volume slide. On other ticks the
  // present pan is set again unchanged.
  if (OrdinaryTick(player)) p = (m >> 4) ? std::max(p - (m >> 4), 0) : std::min(p + m, kMaxPan);
  SetPan(channel, p);
}

void MultiRetriggerTick(ModulePlayer&, Channel& channel) {
  const std::uint8_t counted = channel.retriggerCounter;
  channel.retriggerCounter = static_cast<std::uint8_t>(counted + 1);
  // The count is compared before it grows: with interval 3, the counts 0, 1 and 2 pass and 3
  // restarts the note, on the fourth call after a reset.
  if (counted != channel.retriggerInterval) return;
  channel.retriggerCounter = 0;
  channel.pendingStart = 0;
  const unsigned code = channel.retriggerVolumeCode & 15u;
  // Codes 0 and 8 restart the note without touching its volume.
  if ((code & 7u) == 0) return;
  SetVolume(channel, std::clamp(MxmRetriggerVolume(code, channel.volume), 0, kMaxVolume));
}

void TremorTick(ModulePlayer& player, Channel& channel) {
  // Muting affects the working volume alone and is tested on every tick, while the position moves
  // only on ordinary ones.
  if (channel.tremorPosition >= channel.tremorOnTime) channel.workingVolume = 0;
  if (!OrdinaryTick(player)) return;
  channel.tremorPosition = static_cast<std::uint8_t>(channel.tremorPosition + 1);
  if (channel.tremorPosition == channel.tremorCycle) channel.tremorPosition = 0;
}

void RetriggerTick(ModulePlayer& player, Channel& channel) {
  // The zero test guards the modulo. An argument of 3 restarts the note at counter values 0, 3 and
  // 6.
  if (channel.tickArgument != 0 && player.tickCounter % channel.tickArgument == 0) {
    channel.pendingStart = 0;
  }
}

void NoteCutTick(ModulePlayer& player, Channel& channel) {
  // The volume becomes 0, but the note itself is not stopped here.
  if (OrdinaryTick(player) && player.tickCounter == channel.tickArgument) SetVolume(channel, 0);
}

void NoteDelayTick(ModulePlayer& player, Channel& channel) {
  if (!OrdinaryTick(player) || player.tickCounter != channel.tickArgument) return;
  player.delayedTrigger = 1;
  // The entry fields belong to the player and are shared by the channels, so the note is rebuilt
  // from what this channel kept, without effect or volume, before it is triggered.
  player.entryNote = channel.lastNote;
  player.entryInstrument = channel.instrumentNumber;
  player.entryEffect = kNoEffect;
  player.entryVolume = 0;
  TriggerNote(player, channel);
}

}  // namespace brackleton
