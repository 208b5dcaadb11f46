#pragma once
// Drives the note trigger, the command table and the voice update one tick at a time over a
// module made by ModuleBuilder, the way the row reader and ProcessTick call them, so tests
// can compare channel state tick by tick. Rows are handed in as entries rather than read from
// patterns; the sequencer's own order and row handling is tested through ProcessTick.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "modplayer/commands.h"
#include "modplayer/loader.h"
#include "modplayer/module_format.h"
#include "modplayer/module_player.h"
#include "modplayer/note_trigger.h"
#include "modplayer/voice_update.h"
#include "tests/modplayer/module_builder.h"

namespace brackleton::test {

class Harness {
 public:
  explicit Harness(const ModuleBuilder& builder)
      : image_(builder.build()), owner_(std::make_unique<ModulePlayer>()), player(*owner_) {
    Attach();
    for (int c = 0; c < kChannelCount; ++c) player.channels[c].pan = player.header.channelPans[c];
    player.globalVolume = 64;
    player.speed = player.header.initialSpeed;
    player.tempo = player.header.initialTempo;
    player.jumpTarget = kNoJump;
  }

  Channel& channel(int c) { return player.channels[c]; }

  // A row tick with these entries; channels without an entry get no commands. `beforeUpdate`
  // runs after the row actions, before the voice update, to set up a case by hand.
  void Row(const std::vector<Entry>& entries, const std::function<void()>& beforeUpdate = {}) {
    player.newRow = 1;
    player.tickCounter = 0;
    RefreshWorkingValues();
    const std::uint32_t count = player.header.channelCount;
    for (std::uint32_t c = 0; c < count; ++c) {
      Channel& ch = player.channels[c];
      player.entryNote = player.entryInstrument = player.entryVolume = 0;
      player.entryEffect = player.entryParameter = 0;
      ch.effectNumber = kNoEffect;
      const Entry* entry = Find(entries, static_cast<int>(c));
      if (entry == nullptr) {
        ch.volumeCommand = 0;
        continue;
      }
      if (entry->note >= 0) player.entryNote = static_cast<std::uint8_t>(entry->note);
      if (entry->instrument >= 0)
        player.entryInstrument = static_cast<std::uint8_t>(entry->instrument);
      if (entry->volume >= 0) player.entryVolume = static_cast<std::uint8_t>(entry->volume);
      if (entry->effect >= 0) {
        player.entryEffect = static_cast<std::uint8_t>(entry->effect);
        player.entryParameter = static_cast<std::uint8_t>(entry->parameter);
      }
      player.delayedTrigger = 0;
      TriggerNote(player, ch);
      ch.volumeCommand = player.entryVolume >> 4;
      player.entryVolume &= 15;
      DispatchCommand(player, ch, kVolumeRowAction + ch.volumeCommand);
      if (player.entryEffect < kEffectCount) {
        ch.effectNumber = player.entryEffect;
        DispatchCommand(player, ch, kEffectRowAction + player.entryEffect);
      }
    }
    if (beforeUpdate) beforeUpdate();
    UpdateVoices(player);
  }

  // One tick that reads no row.
  void Tick() {
    player.newRow = 0;
    ++player.tickCounter;
    RefreshWorkingValues();
    UpdateVoices(player);
  }

  std::vector<std::uint8_t>& image() { return image_; }

 private:
  static const Entry* Find(const std::vector<Entry>& entries, int c) {
    for (const Entry& e : entries) {
      if (e.channel == c) return &e;
    }
    return nullptr;
  }

  void RefreshWorkingValues() {
    for (std::uint32_t c = 0; c < player.header.channelCount; ++c) {
      Channel& ch = player.channels[c];
      ch.workingVolume = ch.volume;
      ch.workingPan = ch.pan;
      ch.workingPeriod = ch.period;
    }
  }

  // The header fields and addresses the handlers read, as the loader prepares them.
  void Attach() {
    CopyModuleHeader(player.header, image_.data(), image_.size());
    player.masterVolume = 64;
    BuildWaveTables(player);
  }

  std::vector<std::uint8_t> image_;
  std::unique_ptr<ModulePlayer> owner_;

 public:
  ModulePlayer& player;
};

// An instrument of one looped 8-bit sample at the given default volume and pan.
inline InstrumentSpec PlainInstrument(std::uint8_t volume = 64, std::uint8_t pan = 128,
                                      std::int16_t relativePitch = 0) {
  InstrumentSpec spec;
  SampleSpec sample;
  sample.data = std::vector<int>(64, 0);
  sample.flags = kForwardLoop;
  sample.volume = volume;
  sample.pan = pan;
  sample.relativePitch = relativePitch;
  spec.samples.push_back(sample);
  return spec;
}

}  // namespace brackleton::test
