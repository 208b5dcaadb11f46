/*
 * Loads the entry's instrument into the channel: its record, and its sample's default volume,
 * capped at kMaxVolume, and pan.
 */
#include "modplayer/s3m_note_trigger.h"

#include <algorithm>

#include "modplayer/module_format.h"
#include "modplayer/note_trigger.h"

namespace brackleton {

void TakeS3mInstrument(ModulePlayer& player, Channel& channel) {
  const unsigned n = player.entryInstrument;
  // Numbers count from 1: 0 means the entry names no instrument, and 1 reads slot 0.
  if (n == 0 || n > player.header.instrumentCount || n > kMaxInstruments) return;
  const std::uint8_t* record = player.header.instruments[n - 1];
  // Every note of an imported instrument plays its one sample.
  const std::uint8_t* sample = NoteSampleHeader(record, 1);
  if (sample == nullptr) return;
  channel.instrument = record;
  channel.sampleVolume = std::min<std::uint8_t>(sample[sample::kDefaultVolume], kMaxVolume);
  channel.samplePan = sample[sample::kDefaultPan];
  channel.keyHeld = 1;
}

}  // namespace brackleton
