#pragma once
#include <cstdint>

#include "game/shell.h"
#include "gameplay/game.h"
#include "platform/messages.h"

namespace brackleton {

// How long the sound levels stay on screen after a sound key, the last quarter second fading.
inline constexpr std::uint32_t kSoundShownMs = 1500;

// The volume each level 0..kTopSoundLevel gives, about 3 dB a step: the music's master volume
// (64 plays the song exactly as rendered) and the effects' (128 would play them as loaded; the
// top level gives 64).
std::uint8_t musicVolumeAt(std::int32_t level);
int effectsVolumeAt(std::int32_t level);

// Sets the music's master volume and the effects' volume for sound (both silent when muted).
// Main thread, after start-up.
void applySoundLevels(const SoundLevels& sound);

// A sound key's press: Mute turns the mute over (a repeat does nothing), the others move their
// levels a step and end the mute. The levels are applied and shown from the frame's time on.
// False for keys that are not sound keys.
bool soundKey(const Game& game, Shell& shell, Key key, bool repeat);

}  // namespace brackleton
