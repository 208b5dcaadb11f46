// Row and tick actions of S3M's command table that differ from the MXM rules' ones.
#include <algorithm>

#include "modplayer/channel_steps.h"
#include "modplayer/command_handlers.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/module_format.h"
#include "modplayer/s3m_command_handlers.h"
#include "modplayer/xm_command_handlers.h"

namespace brackleton {
namespace {

constexpr int kPortamentoPeriodsPerUnit = 16;  // period units per portamento parameter unit
constexpr int kExtraFineUnit = 4;
constexpr int kWaveformUnit = 4;
constexpr std::uint8_t kFineSlide = 0xF;
constexpr std::uint8_t kFinePortamento = 0xF0;       // EFx, FFx: x units once
constexpr std::uint8_t kExtraFinePortamento = 0xE0;  // EEx, FEx: x quarter units once
constexpr std::uint32_t kLowestTempo = 32;
constexpr unsigned kSquareWave = 2;
constexpr std::uint32_t kHighestTempo = 255;

// Code 6 under these rules; the rest as every tracker's.
int S3mRetriggerVolume(unsigned code, int v) {
  return code == 6 ? v * 2 / 3 : RetriggerVolume(code, v);
}

// Volume slides move on a row's first tick too in songs flagged for fast slides.
bool SlideTick(const ModulePlayer& player) {
  return OrdinaryTick(player) || (player.header.flags & kS3mFastSlides);
}

void SlideVolume(ModulePlayer& player, Channel& channel) {
  const int m = channel.volumeSlideMemory;
  int v = channel.volume;
  if (SlideTick(player)) v = (m >> 4) ? std::min(v + (m >> 4), kMaxVolume) : std::max(v - m, 0);
  SetVolume(channel, v);
}

void SlidePeriod(ModulePlayer& player, Channel& channel, std::int64_t by) {
  SetPeriod(channel, ClampWide(player, std::int64_t{channel.period} + by));
}

// Exx and Fxx: a fine or extra-fine slide once, now, or a slide on every later tick.
void Portamento(ModulePlayer& player, Channel& channel, int sign, std::uint32_t& speed) {
  const std::uint8_t parameter = player.entryParameter;
  if (parameter >= kFinePortamento) {
    SlidePeriod(player, channel, sign * kPortamentoPeriodsPerUnit * (parameter & 15));
    channel.effectNumber = kNoEffect;
  } else if (parameter >= kExtraFinePortamento) {
    SlidePeriod(player, channel, sign * kExtraFineUnit * (parameter & 15));
    channel.effectNumber = kNoEffect;
  } else {
    speed = kPortamentoPeriodsPerUnit * std::uint32_t{parameter};
  }
}

}  // namespace

void RecallS3mMemory(ModulePlayer& player, Channel& channel) {
  const std::uint8_t e = player.entryEffect;
  // S00 plays the memory as an S command; every S command leaves its whole byte there.
  if (e == effect::kS3mSpecialRecall) {
    effect::S3mSpecialCommand command{};
    if (effect::S3mSpecial(channel.sharedMemory, command)) {
      player.entryEffect = command.effect;
      player.entryParameter = command.parameter;
    }
    return;
  }
  if (const std::uint8_t xy = effect::S3mSpecialByte(e, player.entryParameter); xy != 0) {
    channel.sharedMemory = xy;
    return;
  }
  std::uint8_t* memory = effect::SharesS3mMemory(e) ? &channel.sharedMemory
                         : e == effect::kVibrato || e == effect::kS3mFineVibrato
                             ? &channel.vibratoMemory
                             : nullptr;
  if (memory == nullptr) return;
  if (player.entryParameter == 0) {
    player.entryParameter = *memory;
  } else {
    *memory = player.entryParameter;
  }
}

void S3mSetSpeedRow(ModulePlayer& player, Channel&) {
  if (player.entryParameter != 0) player.speed = player.entryParameter;
}

// Txx below 0x20 never sets the tempo (the import gives slides their own command).
void S3mTempoRow(ModulePlayer& player, Channel&) {
  if (player.entryParameter >= kLowestTempo) player.tempo = player.entryParameter;
}

// Dxy: DxF raises by x and DFy lowers by y once, on the row; Dx0 raises by x on every later
// tick, and any other lowers by y.
void S3mVolumeSlideRow(ModulePlayer& player, Channel& channel) {
  const int x = player.entryParameter >> 4;
  const int y = player.entryParameter & 15;
  channel.volumeSlideMemory = 0;
  if (y == kFineSlide && x != 0) {
    SetVolume(channel, std::min(channel.volume + x, kMaxVolume));
  } else if (x == kFineSlide && y != 0) {
    SetVolume(channel, std::max(channel.volume - y, 0));
  } else {
    channel.volumeSlideMemory = static_cast<std::uint8_t>(y == 0 ? x << 4 : y);
  }
}

void S3mPortamentoUpRow(ModulePlayer& player, Channel& channel) {
  Portamento(player, channel, -1, channel.portamentoUpSpeed);
}

void S3mPortamentoDownRow(ModulePlayer& player, Channel& channel) {
  Portamento(player, channel, 1, channel.portamentoDownSpeed);
}

// Shares H's speed and depth; its depth counts a quarter of H's.
void S3mFineVibratoRow(ModulePlayer& player, Channel& channel) {
  const int x = player.entryParameter >> 4;
  const int y = player.entryParameter & 15;
  if (y != 0) channel.vibratoDepth = static_cast<std::uint8_t>(y);
  if (x != 0) channel.vibratoSpeed = static_cast<std::uint8_t>(kWaveformUnit * x);
}

// On for x + 1 ticks, off for y + 1; the count runs on across rows and parameters.
void S3mTremorRow(ModulePlayer& player, Channel& channel) {
  if (player.entryParameter == 0) return;
  channel.tremorOnTime = static_cast<std::uint8_t>((player.entryParameter >> 4) + 1);
  channel.tremorCycle =
      static_cast<std::uint8_t>(channel.tremorOnTime + (player.entryParameter & 15) + 1);
}

// Every tick counts, the row's first too.
void S3mTremorTick(ModulePlayer&, Channel& channel) {
  if (channel.tremorPosition >= channel.tremorOnTime) channel.workingVolume = 0;
  channel.tremorPosition = static_cast<std::uint8_t>(channel.tremorPosition + 1);
  if (channel.tremorPosition >= channel.tremorCycle) channel.tremorPosition = 0;
}

// Scream Tracker 3's square wave starts at its top: position 0, the replayer's table's one
// low value in the wave's first half, plays high.
void S3mTremoloTick(ModulePlayer& player, Channel& channel) {
  int wave = Wave(player, channel.tremoloWaveform, channel.tremoloPosition);
  if ((channel.tremoloWaveform & 3) == kSquareWave && channel.tremoloPosition == 0) wave = -wave;
  TremoloOfWave(player, channel, wave);
}

// The count is not reset: it runs on from where it was.
void S3mRetriggerRow(ModulePlayer& player, Channel& channel) {
  if (player.entryParameter == 0) return;
  channel.retriggerInterval = player.entryParameter & 15;
  channel.retriggerVolumeCode = static_cast<std::uint8_t>(player.entryParameter >> 4);
}

// The step from the tick's place in the row: the note, + x, + y, the note, ...
void S3mArpeggioTick(ModulePlayer& player, Channel& channel) {
  channel.arpeggioStep = static_cast<std::uint8_t>(player.tickCounter % 3);
  ArpeggioTick(player, channel);
}

void S3mVolumeSlideTick(ModulePlayer& player, Channel& channel) {
  SlideVolume(player, channel);
}

void S3mTonePortamentoVolumeSlideTick(ModulePlayer& player, Channel& channel) {
  TonePortamentoStep(player, channel);
  SlideVolume(player, channel);
}

// Scream Tracker 3's vibrato moves at XM's rate.
void S3mVibratoVolumeSlideTick(ModulePlayer& player, Channel& channel) {
  XmVibratoTick(player, channel);
  SlideVolume(player, channel);
}

void S3mTempoSlideTick(ModulePlayer& player, Channel& channel) {
  if (!OrdinaryTick(player)) return;
  const std::uint32_t by = channel.tickArgument & 15u;
  if ((channel.tickArgument >> 4) == 0) {
    player.tempo = std::max(player.tempo - std::min(by, player.tempo), kLowestTempo);
  } else {
    player.tempo = std::min(player.tempo + by, kHighestTempo);
  }
}

// Qxy: the sample again every y ticks, the count running on across rows; x changes the
// volume each time.
void S3mRetriggerTick(ModulePlayer&, Channel& channel) {
  if (channel.retriggerInterval == 0) return;
  channel.retriggerCounter = static_cast<std::uint8_t>(channel.retriggerCounter + 1);
  if (channel.retriggerCounter < channel.retriggerInterval) return;
  channel.retriggerCounter = 0;
  channel.pendingStart = 0;
  if (channel.sampleData != nullptr) channel.active = 1;
  SetVolume(channel,
            std::clamp(S3mRetriggerVolume(channel.retriggerVolumeCode & 15u, channel.volume), 0,
                       kMaxVolume));
}

}  // namespace brackleton
