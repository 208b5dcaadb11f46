// Temporary stand-ins for the note trigger, the command table and the voice update, so the
// sequencer and mixer link and play plain notes until the full versions land. Only the song
// flow commands are here (jump, break, speed/tempo, set volume, pattern delay, empty arpeggio).
#include <algorithm>

#include "modplayer/commands.h"
#include "modplayer/module_format.h"
#include "modplayer/note_trigger.h"
#include "modplayer/pitch.h"
#include "modplayer/voice_update.h"

namespace brackleton {

// An instrument number in range is stored on the channel before the note is checked, so an
// instrument byte alone selects what a later bare note plays. A note without an instrument keeps
// the channel's volume and pan.
void TriggerNote(ModulePlayer& player, Channel& channel) {
  const ModuleHeader& h = player.header;
  if (player.entryInstrument != 0 && player.entryInstrument <= h.instrumentCount)
    channel.instrumentNumber = player.entryInstrument;
  if (channel.instrumentNumber == 0 || player.entryNote == 0 || player.entryNote > 96) return;
  const std::uint8_t* record = h.instruments[channel.instrumentNumber - 1];
  const std::uint8_t index = record[instrument::kNoteToSample + player.entryNote - 1];
  // A note mapped to no sample returns before any voice field changes, so the old voice keeps
  // sounding.
  if (index >= ReadU32(record + instrument::kSampleCount)) return;
  const std::uint8_t* s = record + instrument::kSampleHeaders + index * instrument::kSampleHeaderSize;
  channel.active = 1;
  channel.sampleData = h.sampleData[ReadU16(s + sample::kDataIndex)];
  channel.loopStart = ReadU32(s + sample::kLoopStart);
  channel.end = ReadU32(s + sample::kEnd);
  channel.flags = s[sample::kFlags];
  channel.pendingStart = 0;
  channel.relativePitch = ReadS16(s + sample::kRelativePitch);
  // ProcessTick copied the old period into workingPeriod before the row was read; setting both
  // gives this first tick the new pitch.
  channel.period = channel.workingPeriod = NotePeriod(player, player.entryNote, channel.relativePitch);
  if (player.entryInstrument != 0) {
    channel.instrument = record;
    channel.volume = channel.workingVolume = s[sample::kDefaultVolume];
    channel.pan = channel.workingPan = s[sample::kDefaultPan];
  }
}

void DispatchCommand(ModulePlayer& player, Channel& channel, unsigned index) {
  const std::uint8_t p = player.entryParameter;
  switch (index) {
    case kEffectRowAction + 0x00:
      // With kNoEffect set, UpdateVoices skips the tick action.
      if (p == 0) channel.effectNumber = kNoEffect;
      break;
    case kEffectRowAction + 0x0B:
      // EnterOrder takes the jump when the next row is due, so the current row still plays out.
      player.jumpTarget = p;
      player.breakRow = 0;
      break;
    case kEffectRowAction + 0x0C:
      channel.volume = channel.workingVolume = std::min<std::uint8_t>(p, 64);
      break;
    case kEffectRowAction + 0x0D:
      // A jump already set on this row keeps its order; only the row changes.
      if (player.jumpTarget == kNoJump) player.jumpTarget = static_cast<std::int32_t>(player.orderPosition + 1);
      // The parameter's nibbles are decimal digits: 0x25 gives row 25, not 37.
      player.breakRow = 10u * (p >> 4) + (p & 15u);
      break;
    case kEffectRowAction + 0x0F:
      // 0x1F sets 31 ticks per row, 0x20 sets 32 beats per minute, and 0 changes neither.
      if (p >= 0x20) player.tempo = p;
      else if (p != 0) player.speed = p;
      break;
    case kEffectRowAction + 0x32:
      // ProcessTick uses up one count per row length, so 2 holds the row for three lengths in all.
      player.patternDelay = p;
      break;
    default:
      break;
  }
}

// Runs each tick after any row read; tick actions come before the copies so the mixer gets their
// result.
void UpdateVoices(ModulePlayer& player) {
  for (std::uint32_t c = 0; c < player.header.channelCount; ++c) {
    Channel& channel = player.channels[c];
    DispatchCommand(player, channel, kVolumeTickAction + channel.volumeCommand);
    if (channel.effectNumber < kEffectCount) DispatchCommand(player, channel, kEffectTickAction + channel.effectNumber);
    channel.finalVolume = channel.workingVolume;
    channel.finalPan = channel.workingPan;
    channel.step = PeriodToStep(player, channel.workingPeriod);
  }
}

}  // namespace brackleton
