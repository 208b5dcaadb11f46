#include "modplayer/sequencer.h"

#include <atomic>
#include <cstring>

#include "modplayer/atomic_field.h"
#include "modplayer/commands.h"
#include "modplayer/effect_numbers.h"
#include "modplayer/module_format.h"
#include "modplayer/note_trigger.h"
#include "modplayer/s3m_command_handlers.h"
#include "modplayer/s3m_note_trigger.h"
#include "modplayer/voice_update.h"
#include "modplayer/xm_note_trigger.h"

namespace brackleton {
namespace {

// Fields the main thread reads while the audio thread plays: written through AtomicField.
template <typename T>
void Publish(T& field, T value) {
  AtomicField<T>(field).store(value, std::memory_order_relaxed);
}

std::uint32_t PlayPosition(std::uint32_t order, std::uint32_t row) {
  return order << 16 | (row & 0xFFFF);
}

const std::uint8_t* SkipEntry(const std::uint8_t* at) {
  const std::uint8_t flag = *at++;
  return at + pattern::EntryFieldBytes(flag);
}

// Leaves `at` on the first byte after the row's terminating zero.
const std::uint8_t* SkipRow(const std::uint8_t* at) {
  while (*at != 0) at = SkipEntry(at);
  return at + 1;
}

// Enters the order of the jump target (the restart position past the song) at the break row,
// which is 0 after it.
void EnterJumpTarget(ModulePlayer& p) {
  const ModuleHeader& h = p.header;
  if (static_cast<std::uint32_t>(p.jumpTarget) >= h.songLength)
    p.jumpTarget = static_cast<std::int32_t>(h.restartPosition);
  p.orderPosition = static_cast<std::uint32_t>(p.jumpTarget);
  p.jumpTarget = kNoJump;

  const std::uint8_t* pattern = h.patterns[h.orderList[p.orderPosition]];
  p.rowCount = ReadU32(pattern + pattern::kRowCount);
  p.rowReadPosition = pattern + pattern::kRows;
  // A break row past the pattern's end would walk off its data: enter at row 0 instead.
  if (p.breakRow >= p.rowCount) p.breakRow = 0;
  p.row = p.breakRow;
  for (; p.breakRow != 0; --p.breakRow) p.rowReadPosition = SkipRow(p.rowReadPosition);
}

// Enters the pending jump target (or the next order at a pattern's end) at the break row.
void EnterOrder(ModulePlayer& p) {
  const ModuleHeader& h = p.header;
  if (p.jumpTarget == kNoJump) {
    p.jumpTarget = static_cast<std::int32_t>(p.orderPosition + 1);
    p.breakRow = 0;
  }
  const bool sameOrder = static_cast<std::uint32_t>(p.jumpTarget) == p.orderPosition;
  if (!sameOrder) {
    for (std::uint32_t c = 0; c < h.channelCount; ++c) {
      p.channels[c].patternLoopCount = 0;
      p.channels[c].patternLoopRow = 0;
    }
  }
  p.enteredOrder = !(sameOrder && p.loopJumpPending);
  p.loopJumpPending = 0;
  EnterJumpTarget(p);
}

// Under XM's rules one break row serves a pattern loop, a break and the pattern's end, so the
// later channel's wins, and a loop's row stays set for the pattern's end after it. A loop's
// counters are kept across orders.
void EnterXmRow(ModulePlayer& p) {
  const bool loop = p.loopJumpPending;
  p.loopJumpPending = 0;
  if (loop && p.jumpTarget == kNoJump && p.breakRow < p.rowCount) {
    const std::uint32_t row = p.breakRow;
    p.rowReadPosition = p.header.patterns[p.header.orderList[p.orderPosition]] + pattern::kRows;
    for (p.row = 0; p.row != row; ++p.row) p.rowReadPosition = SkipRow(p.rowReadPosition);
    return;
  }
  if (loop && p.jumpTarget == kNoJump) {
    // A loop row from a longer pattern: the next order from its first row, the loop's row
    // kept for the pattern's end after it.
    const std::uint32_t kept = p.breakRow;
    p.breakRow = 0;
    p.jumpTarget = static_cast<std::int32_t>(p.orderPosition + 1);
    p.enteredOrder = 1;
    EnterJumpTarget(p);
    p.breakRow = kept;
    return;
  }
  if (p.jumpTarget == kNoJump && p.row < p.rowCount) return;
  if (p.jumpTarget == kNoJump) p.jumpTarget = static_cast<std::int32_t>(p.orderPosition + 1);
  p.enteredOrder = 1;
  EnterJumpTarget(p);
}

// Under XM's rules a note delay holds the whole cell back, volume column included, until its
// tick (RunXmDelayedCell).
void ReadXmCell(ModulePlayer& p, Channel& channel) {
  if (HoldXmDelayedCell(p, channel)) {
    p.xmChannels[&channel - p.channels].rowVolume = 0;
    channel.volumeCommand = 0;
    return;
  }
  TriggerXmNote(p, channel);
  p.xmChannels[&channel - p.channels].rowVolume = p.entryVolume;
  channel.volumeCommand = static_cast<std::uint8_t>(p.entryVolume >> 4);
  p.entryVolume &= 0x0F;
  DispatchCommand(p, channel, kVolumeRowAction + channel.volumeCommand);
}

// ProTracker's timer runs the tick it is set on at the old tempo: a tempo from Fxx comes in on
// the tick after its row's first.
void TakeNextTickTempo(ModulePlayer& p) {
  if (p.nextTickTempo == 0) return;
  p.tempo = p.nextTickTempo;
  p.nextTickTempo = 0;
}

// Consumes the entry at `at` into the player's entry fields.
const std::uint8_t* ReadEntry(ModulePlayer& p, const std::uint8_t* at) {
  const std::uint8_t flag = *at++;
  if (flag & pattern::kHasNote) {
    p.entryNote = at[0];
    p.entryInstrument = at[1];
    at += 2;
  }
  if (flag & pattern::kHasVolume) p.entryVolume = *at++;
  if (flag & pattern::kHasEffect) {
    p.entryEffect = at[0];
    p.entryParameter = at[1];
    at += 2;
  }
  return at;
}

// ProTracker runs a row's E-commands again on every repeat of a pattern delay: its fine slides
// slide again, by the value their memory kept.
void RepeatFineSlides(ModulePlayer& p) {
  for (std::uint32_t c = 0; c < p.header.channelCount; ++c) {
    Channel& channel = p.channels[c];
    switch (channel.effectNumber) {
      case effect::kFinePortamentoUp:
      case effect::kFinePortamentoDown:
      case effect::kFineVolumeUp:
      case effect::kFineVolumeDown:
        p.entryParameter = 0;
        DispatchCommand(p, channel, kEffectRowAction + channel.effectNumber);
        break;
      default:
        break;
    }
  }
}

void ReadRow(ModulePlayer& p) {
  const std::uint8_t* at = p.rowReadPosition;
  for (std::uint32_t c = 0; c < p.header.channelCount; ++c) {
    Channel& channel = p.channels[c];
    p.entryNote = p.entryInstrument = p.entryVolume = p.entryEffect = p.entryParameter = 0;
    channel.effectNumber = kNoEffect;
    // An entry out of channel order, or above the channel count, never matches a later
    // channel: it and the rest of its row are ignored.
    if (*at == 0 || (*at & pattern::kChannelMask) != c) {
      channel.volumeCommand = 0;
      continue;
    }
    const bool hasEffect = *at & pattern::kHasEffect;
    at = ReadEntry(p, at);
    p.delayedTrigger = 0;
    if (BuildsOnXm(p.rules)) {
      ReadXmCell(p, channel);
    } else {
      if (p.rules == kRulesS3m) TakeS3mInstrument(p, channel);
      TriggerNote(p, channel);
      channel.volumeCommand = static_cast<std::uint8_t>(p.entryVolume >> 4);
      p.entryVolume &= 0x0F;
      DispatchCommand(p, channel, kVolumeRowAction + channel.volumeCommand);
    }
    if (p.entryEffect < kEffectCount) {
      // An entry without an effect reads as arpeggio 00, which must not recall the memory.
      if (p.rules == kRulesS3m && hasEffect) RecallS3mMemory(p, channel);
      channel.effectNumber = p.entryEffect;
      DispatchCommand(p, channel, kEffectRowAction + p.entryEffect);
    }
  }
  p.rowReadPosition = SkipRow(at);
}

}  // namespace

void StartPlayback(ModulePlayer& player, std::uint32_t order) {
  if (AtomicField<std::uint8_t>(player.playing).load(std::memory_order_acquire)) return;
  // A block that LoadModule refused has no song to start (speed and tempo 0).
  if (player.header.channelCount == 0) return;
  player.orderPosition = order;
  player.playPosition = PlayPosition(order, 0);
  player.jumpTarget = static_cast<std::int32_t>(order);
  player.row = 0;
  player.breakRow = 0;
  player.loopJumpPending = 0;
  std::memset(player.channels, 0, sizeof player.channels);
  std::memset(player.xmChannels, 0, sizeof player.xmChannels);
  for (int c = 0; c < kChannelCount; ++c) player.channels[c].pan = player.header.channelPans[c];
  player.globalVolume = 64;
  player.syncValue = 0;
  player.speed = player.header.initialSpeed;
  player.tickCounter = static_cast<std::uint8_t>(player.speed - 1);
  player.tempo = player.header.initialTempo;
  player.nextTickTempo = 0;
  // A delay left by a song stopped in the middle of one would hold back the first row.
  player.patternDelay = 0;
  AtomicField<std::uint8_t>(player.playing).store(1, std::memory_order_release);
}

void StopPlayback(ModulePlayer& player) {
  AtomicField<std::uint8_t>(player.playing).store(0, std::memory_order_release);
}

void ProcessTick(ModulePlayer& player) {
  ModulePlayer& p = player;
  if (p.rules == kRulesMod) TakeNextTickTempo(p);
  p.newRow = 0;
  p.enteredOrder = 0;
  // XM and S3M players tick in whole frames: the fraction a tick leaves is dropped.
  if (TrackersRules(p.rules)) p.tickSampleCounter = 0;
  for (std::uint32_t c = 0; c < p.header.channelCount; ++c) {
    Channel& channel = p.channels[c];
    channel.workingVolume = channel.volume;
    channel.workingPan = channel.pan;
    channel.workingPeriod = channel.period;
  }
  ++p.tickCounter;
  if (p.tickCounter == p.speed) {
    p.tickCounter = 0;
    if (p.patternDelay != 0) {
      --p.patternDelay;
      if (p.rules == kRulesMod) RepeatFineSlides(p);
    } else {
      p.newRow = 1;
      ++p.row;
      if (BuildsOnXm(p.rules)) {
        EnterXmRow(p);
      } else if (p.jumpTarget != kNoJump || p.row >= p.rowCount) {
        EnterOrder(p);
      }
      ReadRow(p);
      Publish(p.playPosition, PlayPosition(p.orderPosition, p.row));
    }
  }
  UpdateVoices(p);
}

}  // namespace brackleton
