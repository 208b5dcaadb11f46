#pragma once
#include <cstdint>

#include "modplayer/module_format.h"
#include "modplayer/module_player.h"

namespace brackleton {

inline constexpr unsigned kHighestNote = 96;
inline constexpr std::uint32_t kSampleOffsetUnit = 256;  // sample values per offset unit

// Interprets the player's entry note and instrument for `channel`: chooses the instrument and
// sample, starts the voice, sets the period, applies the sample offset, releases the key and
// resets volume, pan, fade and envelopes when an instrument is given: the MXM rules' trigger
// (XM's is TriggerXmNote). Audio thread, from the row reader and from the note-delay tick action.
void TriggerNote(ModulePlayer& player, Channel& channel);

// Both rules' note triggers share these. The sample header instrument `record` maps `note`
// (1..96) to, or null when the record is null or the note has no sample.
const std::uint8_t* NoteSampleHeader(const std::uint8_t* record, unsigned note);
// Puts the sample of `header` into the voice, playing forwards, with its relative pitch.
void LoadVoice(const ModulePlayer& player, Channel& channel, const std::uint8_t* header);

inline bool HasVolumeEnvelope(const std::uint8_t* instrumentRecord) {
  return instrumentRecord[instrument::kVolumeEnvelope + envelope::kLastPoint] != 0;
}

}  // namespace brackleton
