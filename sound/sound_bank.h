#pragma once
#include "assets/blob.h"
#include "platform/audio.h"
#include "sound/sound_slots.h"

namespace brackleton {

inline constexpr int kSoundClipCount = 11;
inline constexpr int kPlayedSlotCapacity = 1024;

// The clip each slot plays, as an index into the clips in storage order (clip01.wav is 0).
// Two clips serve two slots each: slots 3 and 6, and slots 1 and 7.
inline constexpr int kSlotClip[kSoundSlotCount] = {0, 1, 2, 3, 4, 5, 3, 1, 6, 7, 8, 9, 10};

// The embedded WAVE files of the eleven clips, in storage order.
extern const Blob* const soundClipFiles[kSoundClipCount];

// The game's 13 sound slots over its 11 clips. Main thread only.
struct SoundBank {
  AudioClip clips[kSoundClipCount];         // decoded once; not loaded when a clip failed
  const AudioClip* slots[kSoundSlotCount];  // each slot's clip; shared clips are one record
  // The slots played since the log was last cleared, oldest first, silent ones included, for
  // tools that report what the game did. Past the capacity only playedCount grows.
  int playedSlots[kPlayedSlotCapacity];
  int playedCount;

  // Opens the audio device and decodes the clips into the slots. Called once at start-up,
  // after the pictures and before the actors are placed. Never fails: without a device, or
  // for a clip that does not decode, it says once on stderr what failed and the slots
  // concerned stay silent. `files` stands in for the embedded clips in tests.
  void create(const Blob* const (&files)[kSoundClipCount] = soundClipFiles);

  // Starts the slot's sound at once, mixed over whatever is sounding, and returns without
  // waiting. Sounds started in one frame start in the order they were played. Slots outside
  // 0..12 do nothing; silent slots are logged but sound nothing.
  void play(int slot);

  void clearPlayed() { playedCount = 0; }
};

// The game's one bank, built by the start-up; the frame plays on it the sounds the gameplay
// starts.
extern SoundBank soundBank;

}  // namespace brackleton
