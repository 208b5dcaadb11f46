#pragma once
// The song mxm play sends to the audio device: a library player of its own rendered by the
// platform's music hook, so that it can pause, mute channels and be moved to any point of the
// pass, which the game's music interface has no need for.
#include <cstdint>

#include "libmxm/include/mxm.h"
#include "modplayer/module_player.h"

namespace brackleton::mxm {

struct PlayedStatus {
  std::uint64_t frames;    // of the song played since its start (a move sets it)
  std::uint32_t position;  // the player's playPosition: order in bits 16..31, row below
  std::uint8_t speed;
  std::uint8_t tempo;
  std::uint8_t levels[kChannelCount];   // final volumes 0..128; 0 when not sounding
  std::uint64_t longestNanoseconds;     // the longest refill's render, on the clock
  std::uint64_t longestCpuNanoseconds;  // the most processor time one refill took
  std::uint32_t longestFrames;          // frames of that refill
};

// Hooks `prepared` (its mutes and master volume as they are), `frames` into the song, into the
// open audio output in place of what played, which is then the caller's again. Keep `prepared`
// open until UnhookPlayed or the next HookPlayed. False when the audio output is not open.
// Main thread.
bool HookPlayed(mxm_player* prepared, std::uint64_t frames);
void UnhookPlayed();

// From the next refill: silence without moving on; the song again. Main thread.
void PausePlayed(bool paused);
// Channel mutes (bit c for channel c) and master volume 0..64, from the next tick. Main thread.
void MutePlayed(std::uint32_t muted);
void SetPlayedVolume(std::uint8_t volume);

PlayedStatus ReadPlayed();

}  // namespace brackleton::mxm
