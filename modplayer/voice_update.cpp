#include "modplayer/voice_update.h"

#include <algorithm>
#include <atomic>

#include "modplayer/atomic_field.h"
#include "modplayer/auto_vibrato.h"
#include "modplayer/commands.h"
#include "modplayer/envelope.h"
#include "modplayer/module_format.h"
#include "modplayer/pitch.h"

namespace brackleton {
namespace {

constexpr int kVolumeShift = 6;   // a 0..64 volume scales by v / 64
constexpr int kScaleShift = 20;   // global volume (6 bits) and fade level (15 bits) less 1
constexpr int kCentreValue = 32;  // panning envelope value that leaves the pan alone
constexpr int kCentrePan = 128;

// Master, global volume and fade level; full scale gives 128.
void ScaleVolume(ModulePlayer& player, Channel& channel) {
  // The main thread may change the master volume at any time.
  const std::uint32_t master =
      AtomicField<std::uint8_t>(player.masterVolume).load(std::memory_order_relaxed);
  const auto mastered = static_cast<std::uint8_t>((channel.workingVolume * master) >> kVolumeShift);
  const std::uint64_t scaled =
      std::uint64_t{mastered} * player.globalVolume * channel.fadeLevel >> kScaleShift;
  channel.workingVolume = static_cast<std::uint8_t>(scaled);
}

void FadeOut(Channel& channel) {
  if (channel.keyHeld) return;
  const int fadeout = ReadU16(channel.instrument + instrument::kFadeout);
  channel.fadeLevel = static_cast<std::uint16_t>(std::max(channel.fadeLevel - fadeout, 0));
}

void VolumeEnvelope(Channel& channel) {
  const std::int64_t e =
      EnvelopeTick(channel.instrument + instrument::kVolumeEnvelope, channel.keyHeld != 0,
                   channel.volumeEnvelopePoint, channel.volumeEnvelopeTick);
  channel.workingVolume = static_cast<std::uint8_t>((e * channel.workingVolume) >> kVolumeShift);
}

// Moves the working pan towards the nearer edge by a panning envelope value (32: centre).
void ApplyPanningValue(Channel& channel, std::int64_t e) {
  const int pan = channel.workingPan;
  const int room = pan < kCentrePan ? pan : kMaxPan - pan;  // distance to the nearer edge
  // Floor division by 32.
  channel.workingPan = static_cast<std::uint8_t>(pan + (((e - kCentreValue) * room) >> 5));
}

void PanningEnvelope(Channel& channel, bool held) {
  ApplyPanningValue(channel,
                    EnvelopeTick(channel.instrument + instrument::kPanningEnvelope, held,
                                 channel.panningEnvelopePoint, channel.panningEnvelopeTick));
}

// XM's order: the fade lowered first, so the key-off tick already plays faded. A panning
// envelope that reaches its sustain point with the key held stops there for good: a key-off,
// Lxx or a lone instrument number moves its position, but it does not run again until a note
// takes its instrument.
void XmInstrumentTick(ModulePlayer& player, Channel& channel) {
  ModulePlayer::XmChannel& xm = player.xmChannels[&channel - player.channels];
  if (xm.tremorMuted) channel.workingVolume = 0;
  FadeOut(channel);
  ScaleVolume(player, channel);
  VolumeEnvelope(channel);
  const std::uint8_t* panning = channel.instrument + instrument::kPanningEnvelope;
  if (xm.panningSustained) {
    ApplyPanningValue(
        channel, EnvelopeValue(panning, channel.panningEnvelopePoint, channel.panningEnvelopeTick));
  } else {
    PanningEnvelope(channel, channel.keyHeld != 0);
    if (channel.keyHeld && channel.panningEnvelopeTick == 0 &&
        channel.panningEnvelopePoint == panning[envelope::kSustainPoint])
      xm.panningSustained = 1;
  }
  AutoVibratoTick(player, channel);
}

void UpdateChannel(ModulePlayer& player, Channel& channel) {
  DispatchCommand(player, channel, kVolumeTickAction + channel.volumeCommand);
  if (channel.effectNumber < kEffectCount) {
    DispatchCommand(player, channel, kEffectTickAction + channel.effectNumber);
  }
  // A channel that has never started a note with an instrument plays its volume as it is.
  if (channel.instrument != nullptr && player.rules == kRulesXm) {
    XmInstrumentTick(player, channel);
  } else if (channel.instrument != nullptr) {
    ScaleVolume(player, channel);
    FadeOut(channel);  // this tick was scaled with the level before the fade
    VolumeEnvelope(channel);
    PanningEnvelope(channel, channel.keyHeld != 0);
    AutoVibratoTick(player, channel);
  }
  // Scaled here, before the mixer's glides start from it, so a change glides like the song's.
  const int attenuation = player.channelAttenuation[&channel - player.channels];
  channel.finalVolume = static_cast<std::uint16_t>(
      channel.workingVolume * (kMaxVolume - attenuation) >> kVolumeShift);
  channel.finalPan = channel.workingPan;
  channel.step = PeriodToStep(player, channel.workingPeriod, channel.rateShift);
}

}  // namespace

void UpdateVoices(ModulePlayer& player) {
  const std::uint32_t count = std::min<std::uint32_t>(player.header.channelCount, kChannelCount);
  for (std::uint32_t c = 0; c < count; ++c) UpdateChannel(player, player.channels[c]);
}

}  // namespace brackleton
