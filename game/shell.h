#pragma once
#include <cstdint>

namespace brackleton {

// The sound levels run from 0 (silent) to this; a fresh game starts at the top.
inline constexpr std::int32_t kTopSoundLevel = 10;

// The player's sound: the music's and the effects' levels and the mute over both. Changed by
// the sound keys; the game keeps it between runs.
struct SoundLevels {
  std::int32_t music = kTopSoundLevel;
  std::int32_t effects = kTopSoundLevel;
  bool muted = false;
  bool operator==(const SoundLevels&) const = default;
};

// What the game's shell keeps around the gameplay: the screens' clock, the window, the sound
// levels and the keys' held marks. Gameplay never reads it. Owned beside the Game record by
// whoever runs a game (the program's entry, brackleton-shot, a test) and passed by reference to
// the frame loop, the window procedure and the settings. Main thread only.
struct Shell {
  // ms in the present non-playing state, 0 while playing. Starting past the overlay's fade-in
  // keeps the title at the full brightness of the title frame drawn during loading.
  std::int32_t stateTimer = 1024;
  bool windowActive = true;        // the game window has the focus
  std::uint32_t previousTime = 0;  // the clock at the top of the previous frame
  bool windowed = true;            // false while full screen (the question answered Yes, or F11)
  SoundLevels sound;
  bool soundShown = false;         // the sound levels are on screen for a moment...
  std::uint32_t soundShownAt = 0;  // ...counted from this frameTime, when a sound key changed them

  // Down since their last key-up: a held key's repeats look like fresh presses otherwise (a
  // pad's, and every key in brackleton-shot, carry no repeat mark).
  bool spaceHeld = false;
  bool startHeld = false;
  bool getReady = false;  // a game started from the game-over screen, its figure not yet shown
};

}  // namespace brackleton
