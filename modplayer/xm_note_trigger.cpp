#include "modplayer/xm_note_trigger.h"

#include <algorithm>

#include "modplayer/channel_steps.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/mix_glide.h"
#include "modplayer/module_format.h"
#include "modplayer/note_trigger.h"
#include "modplayer/pitch.h"

namespace brackleton {
namespace {

constexpr std::uint8_t kFullVolume = 64;
constexpr std::uint8_t kContinuousWave = 4;
constexpr unsigned kPanColumnUnit = 16;  // XM's volume-column pan: x x 16

bool ValidInstrument(const ModulePlayer& player, unsigned number) {
  return number != 0 && number <= player.header.instrumentCount && number <= kMaxInstruments;
}

// The playing sample's default volume and pan, as an instrument number restores them.
void ResetVolumes(const ModulePlayer& player, Channel& channel) {
  SetVolume(channel, channel.sampleVolume);
  if (!(player.header.flags & kKeepChannelPan)) SetPan(channel, channel.samplePan);
  GlideQuickly(channel);
}

// Under the MOD rules an offset past a looped sample's end starts the loop, as MOD players do;
// past a one-shot sample's end it stops the voice, as in XM.
void OffsetPastEnd(const ModulePlayer& player, Channel& channel, std::uint32_t& start) {
  if (player.rules == kRulesMod && (channel.flags & kLoopFlags)) {
    start = channel.loopStart;
  } else {
    channel.active = 0;
  }
}

// Under the MOD rules a lone sample number takes that sample's default volume, which the
// reset then restores; under XM's the playing sample's.
void TakeLoneSampleVolume(const ModulePlayer& player, Channel& channel) {
  if (player.rules != kRulesMod) return;
  const std::uint8_t* record = player.header.instruments[channel.instrumentNumber - 1];
  const unsigned note = channel.lastNote != 0 ? channel.lastNote : 1;
  if (const std::uint8_t* header = NoteSampleHeader(record, note))
    channel.sampleVolume = std::min(header[sample::kDefaultVolume], kFullVolume);
}

}  // namespace

void RestartInstrument(ModulePlayer& player, Channel& channel) {
  channel.keyHeld = 1;
  channel.fadeLevel = kFullFade;
  channel.autoVibratoPosition = 0;
  channel.autoVibratoSweepCounter = 0;
  channel.volumeEnvelopePoint = 0;
  channel.volumeEnvelopeTick = 0;
  channel.panningEnvelopePoint = 0;
  channel.panningEnvelopeTick = 0;
  ModulePlayer::XmChannel& xm = XmStateOf(player, channel);
  xm.retriggerCount = 0;
  xm.tremorCount = 0;
  xm.tremorMuted = 0;
}

namespace {

// Starts `note` on the channel's instrument. A cell without an instrument number still
// takes the instrument it names when that is not the one playing (a lone instrument number
// came before): its envelopes and fade start, and its sample's volume and pan when no
// instrument has played on the channel yet. False when the note has no sample.
bool StartXmNote(ModulePlayer& player, Channel& channel, unsigned note, bool withInstrument,
                 bool takeDefaults) {
  const std::uint8_t* record = player.header.instruments[channel.instrumentNumber - 1];
  const std::uint8_t* header = NoteSampleHeader(record, note);
  if (header == nullptr) return false;
  const bool firstInstrument = channel.instrument == nullptr;
  const bool newInstrument = withInstrument || record != channel.instrument;
  LoadVoice(player, channel, header);
  channel.instrument = record;
  // The sample a note plays gives the defaults a later instrument number restores, whether
  // or not the note's cell has one.
  if (takeDefaults) {
    channel.sampleVolume = std::min(header[sample::kDefaultVolume], kFullVolume);
    channel.samplePan = header[sample::kDefaultPan];
  }
  // A plain note leaves the tone portamento's target where it was.
  SetPeriod(channel, NotePeriod(player, note, channel.relativePitch));

  std::uint32_t start = 0;
  if (player.entryEffect == effect::kSampleOffset) {
    if (player.entryParameter != 0) channel.sampleOffsetMemory = player.entryParameter;
    start = (channel.sampleOffsetMemory * kSampleOffsetUnit) << channel.rateShift;
    // At or past the end (a loop's end too) the offset stops the voice.
    if (start >= channel.end) OffsetPastEnd(player, channel, start);
  }
  channel.pendingStart = start;
  // E4x and E7x with x & 4 keep the wave running across notes.
  if (!(channel.vibratoWaveform & kContinuousWave)) channel.vibratoPosition = 0;
  if (!(channel.tremoloWaveform & kContinuousWave)) channel.tremoloPosition = 0;
  if (withInstrument || firstInstrument) ResetVolumes(player, channel);
  if (newInstrument) {
    RestartInstrument(player, channel);
    // Only a note that takes its instrument frees a panning envelope caught on its sustain.
    XmStateOf(player, channel).panningSustained = 0;
  }
  return true;
}

bool KeyOffCell(const ModulePlayer& player) {
  return player.entryNote == kKeyOffNote ||
         (player.entryEffect == effect::kKeyOffAtTick && player.entryParameter == 0);
}

bool TonePortamentoCell(const ModulePlayer& player) {
  return player.entryEffect == effect::kTonePortamento ||
         player.entryEffect == effect::kTonePortamentoVolumeSlide ||
         player.entryVolume >= effect::kVolumeTonePortamento;
}

}  // namespace

void XmKeyOff(Channel& channel) {
  channel.keyHeld = 0;
  if (channel.instrument != nullptr && !HasVolumeEnvelope(channel.instrument))
    SetVolume(channel, 0);
}

void TriggerXmNote(ModulePlayer& player, Channel& channel) {
  const unsigned instrumentByte = player.entryInstrument;
  const bool withInstrument = ValidInstrument(player, instrumentByte);
  if (withInstrument) channel.instrumentNumber = static_cast<std::uint8_t>(instrumentByte);
  const bool playing = channel.instrument != nullptr;

  // A key-off, by note or K00, plays no note beside it; its instrument number only restores
  // the playing sample's volume and pan.
  if (KeyOffCell(player)) {
    XmKeyOff(channel);
    if (playing && withInstrument) ResetVolumes(player, channel);
    return;
  }
  if (channel.instrumentNumber == 0) return;
  const unsigned note = player.entryNote;
  if (note != 0 && note <= kHighestNote) {
    channel.lastNote = static_cast<std::uint8_t>(note);
    if (TonePortamentoCell(player) && playing) {
      channel.tonePortamentoTarget = NotePeriod(player, note, channel.relativePitch);
    } else {
      StartXmNote(player, channel, note, withInstrument, true);
      return;
    }
  }
  // A lone instrument number (or one beside a tone portamento) holds the key again.
  if (withInstrument && playing) {
    TakeLoneSampleVolume(player, channel);
    ResetVolumes(player, channel);
    RestartInstrument(player, channel);
  }
}

bool HoldXmDelayedCell(ModulePlayer& player, Channel& channel) {
  if (player.entryEffect != effect::kNoteDelay || player.entryParameter == 0) return false;
  ModulePlayer::XmChannel& xm = XmStateOf(player, channel);
  xm.delayedNote = player.entryNote;
  xm.delayedInstrument = player.entryInstrument;
  xm.delayedVolume = player.entryVolume;
  return true;
}

void RunXmDelayedCell(ModulePlayer& player, Channel& channel) {
  const ModulePlayer::XmChannel& xm = XmStateOf(player, channel);
  const unsigned note = xm.delayedNote;
  const bool withInstrument = ValidInstrument(player, xm.delayedInstrument);
  const std::uint8_t volume = xm.delayedVolume;
  if (withInstrument) channel.instrumentNumber = xm.delayedInstrument;
  if (channel.instrumentNumber == 0) return;

  player.entryEffect = kNoEffect;  // the row's effect was the delay
  if (note == kKeyOffNote) {
    if (channel.instrument != nullptr) ResetVolumes(player, channel);
    XmKeyOff(channel);
  } else {
    // A delay without a note plays the last note again.
    const unsigned played = note != 0 && note <= kHighestNote ? note : channel.lastNote;
    if (played != 0) {
      if (note != 0) channel.lastNote = static_cast<std::uint8_t>(played);
      StartXmNote(player, channel, played, withInstrument, note != 0);
    }
    if (withInstrument && channel.instrument != nullptr) ResetVolumes(player, channel);
  }
  if (channel.instrument != nullptr) RestartInstrument(player, channel);

  if (volume >= volume_column::kSetVolume && volume <= volume_column::kSetVolume + kMaxVolume) {
    SetVolume(channel, volume - volume_column::kSetVolume);
    GlideQuickly(channel);
  } else if ((volume & 0xF0) == volume_column::kSetPan) {
    SetPan(channel, static_cast<int>(kPanColumnUnit * (volume & 15u)));
    GlideQuickly(channel);
  }
}

}  // namespace brackleton
