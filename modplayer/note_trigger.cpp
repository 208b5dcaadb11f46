/*
 * Turns the player's current entry into changes to a channel. TriggerNote first derives the
 * key-off and tone portamento flags, then settles the instrument number, and then either retargets
 * the period or has StartSample load a new voice. ResetInstrument comes last because it copies the
 * volume and pan StartSample stored and tests the flags set at the top. Each early return
 * therefore also skips the reset.
 */
#include "modplayer/note_trigger.h"

#include <algorithm>

#include "modplayer/effect_numbers.h"
#include "modplayer/mix_glide.h"
#include "modplayer/module_format.h"
#include "modplayer/pitch.h"

namespace brackleton {
namespace {

constexpr unsigned kInstrumentSlots = 128;  // entries of the instrument address table
constexpr std::uint8_t kFullVolume = 64;

}  // namespace

const std::uint8_t* NoteSampleHeader(const std::uint8_t* record, unsigned note) {
  if (record == nullptr) return nullptr;  // a slot inside the count that holds no instrument
  // The map starts at note 1, so note 0 would read the byte before it.
  const unsigned index = record[instrument::kNoteToSample + note - 1];
  if (index >= ReadU32(record + instrument::kSampleCount)) return nullptr;
  return record + instrument::kSampleHeaders + index * instrument::kSampleHeaderSize;
}

void LoadVoice(const ModulePlayer& player, Channel& channel, const std::uint8_t* header) {
  channel.active = 1;
  channel.sampleData = player.header.sampleData[ReadU16(header + sample::kDataIndex)];
  channel.loopStart = ReadU32(header + sample::kLoopStart);
  channel.end = ReadU32(header + sample::kEnd);
  // A new note always plays forwards, whatever a header says.
  channel.flags = static_cast<std::uint8_t>(header[sample::kFlags] & ~kBackwards);
  channel.relativePitch = ReadS16(header + sample::kRelativePitch);
  // The shift is read only under rules built on XM; otherwise the voice takes 0.
  channel.rateShift = BuildsOnXm(RulesOf(player.header.flags)) ? header[sample::kRateShift] : 0;
}

namespace {

// Loads the sample the instrument maps `note` to into the voice. False when the note has no
// sample, which leaves the channel as it was.
bool StartSample(ModulePlayer& player, Channel& channel, unsigned note) {
  const std::uint8_t* record = player.header.instruments[channel.instrumentNumber - 1];
  const std::uint8_t* header = NoteSampleHeader(record, note);
  if (header == nullptr) return false;
  LoadVoice(player, channel, header);

  // Without an instrument byte the new sample plays, but the channel keeps its earlier record,
  // volume and pan, so envelopes still come from that record.
  if (player.entryInstrument != 0) {
    channel.instrument = record;
    // A header volume of 80 is stored as 64.
    channel.sampleVolume = std::min(header[sample::kDefaultVolume], kFullVolume);
    channel.samplePan = header[sample::kDefaultPan];
  }
  // Needs the relative pitch LoadVoice has just set. Writing all three periods together ends any
  // slide still heading for an older target.
  const std::int32_t period = NotePeriod(player, note, channel.relativePitch);
  channel.period = channel.workingPeriod = channel.tonePortamentoTarget = period;

  std::uint32_t start = 0;
  if (player.entryEffect == effect::kSampleOffset) {
    // A zero parameter reuses the last offset. Parameter 16 starts at 16 x 256 = 4,096, or at
    // 8,192 when the rate shift is 1, which is the same moment in a sample stored at twice the
    // rate.
    if (player.entryParameter != 0) channel.sampleOffsetMemory = player.entryParameter;
    start = (channel.sampleOffsetMemory * kSampleOffsetUnit) << channel.rateShift;
  }
  channel.pendingStart = start;

  channel.vibratoPosition = 0;
  channel.tremoloPosition = 0;
  channel.arpeggioStep = 0;
  channel.retriggerCounter = 0;
  channel.tremorPosition = 0;
  return true;
}

// What an instrument byte restores while the key is held, and the instant silence of a
// key-off on an instrument without a volume envelope.
void ResetInstrument(ModulePlayer& player, Channel& channel) {
  // A key-off in the same entry has already cleared keyHeld, so its instrument byte restores
  // nothing.
  if (channel.keyHeld == 1 && player.entryInstrument != 0) {
    // A delayed trigger leaves volume and pan alone but still restarts the fade and envelopes
    // below.
    if (!player.delayedTrigger) {
      channel.volume = channel.workingVolume = channel.sampleVolume;
      GlideQuickly(channel);
      if (!(player.header.flags & kKeepChannelPan)) {
        channel.pan = channel.workingPan = channel.samplePan;
      }
    }
    channel.fadeLevel = kFullFade;
    channel.autoVibratoPosition = 0;
    channel.autoVibratoSweepCounter = 0;
    channel.volumeEnvelopePoint = 0;
    channel.volumeEnvelopeTick = 0;
    channel.panningEnvelopePoint = 0;
    channel.panningEnvelopeTick = 0;
  }
  // With a volume envelope, or with an instrument byte beside the key-off, the fade level is not
  // cut here.
  if (player.keyOff && player.entryInstrument == 0 && channel.instrument != nullptr &&
      !HasVolumeEnvelope(channel.instrument)) {
    channel.fadeLevel = 0;
  }
}

}  // namespace

void TriggerNote(ModulePlayer& player, Channel& channel) {
  player.tonePortamentoNote = 0;
  player.keyOff = 0;
  if (player.entryEffect == effect::kTonePortamento ||
      player.entryEffect == effect::kTonePortamentoVolumeSlide ||
      player.entryVolume >= effect::kVolumeTonePortamento) {
    player.tonePortamentoNote = 1;
  }

  // Only a parameter of 0 releases the key at once; other values do nothing here.
  if ((player.entryEffect == effect::kKeyOffAtTick && player.entryParameter == 0) ||
      player.entryNote == kKeyOffNote) {
    player.keyOff = 1;
    channel.keyHeld = 0;
  }
  // Key-off, and note numbers no note has, start nothing.
  if (player.entryNote > kHighestNote) player.entryNote = 0;

  const unsigned entryInstrument = player.entryInstrument;
  // A number out of range leaves the channel's instrument as it was, yet player.entryInstrument
  // stays non-zero, so StartSample and ResetInstrument still treat the entry as naming one.
  if (entryInstrument != 0 && entryInstrument <= player.header.instrumentCount &&
      entryInstrument <= kInstrumentSlots) {
    channel.instrumentNumber = static_cast<std::uint8_t>(entryInstrument);
  }
  if (channel.instrumentNumber == 0) return;

  if (player.entryNote != 0) {
    // A note without an instrument does not press the key again, so after a key-off the channel
    // stays released.
    if (entryInstrument != 0) channel.keyHeld = 1;
    channel.lastNote = player.entryNote;
    // The instrument number, key state and note are already recorded, but the voice plays on
    // unchanged for now.
    if (player.entryEffect == effect::kNoteDelay && player.entryParameter != 0) return;
    if (player.tonePortamentoNote) {
      // The playing sample goes on, so its own relative pitch sets the target even when the entry
      // names another instrument.
      channel.tonePortamentoTarget = NotePeriod(player, player.entryNote, channel.relativePitch);
    } else if (!StartSample(player, channel, player.entryNote)) {
      return;
    }
  }
  ResetInstrument(player, channel);
}

}  // namespace brackleton
