#pragma once
// The module player's front door: the game's music streamed through the effects' audio device
// (SDL_mixer's music hook, mixed before the effects). SDL's audio thread runs the whole
// replayer, through the library's mxm_render_s16, inside the device's refills of 512 frames
// (11.6 ms, chosen for the effects' latency, where a thread of our own would wake every
// 25 ms); everything else runs on the main thread. In a browser the page's main thread
// makes the refills, of 2,048 frames, between the game's frames.
#include <cstddef>
#include <cstdint>

#include "modplayer/module_player.h"

namespace brackleton {

inline constexpr std::uint32_t kMusicStarted = 0xFFFFFFFF;

// Starts `module` (size bytes, read only: the library's player copies it, with its decoded
// image, into the output's static storage of 256 KiB) from order 0 at master volume 64,
// looping: opens it (MXM only) through mxm_open_mxm_into, hooks the music into the open
// audio output and starts the song. A song already playing is replaced; the change is made
// between two refills, never during one. Returns kMusicStarted, or 0 when the audio output is
// not open: nothing is then hooked and nothing plays. A module the library refuses (or one too
// large for the storage) is hooked all the same and plays silence. Main thread, after
// openAudio.
std::uint32_t StartMusic(const std::uint8_t* module, std::size_t size);

// Unhooks the music between two refills; the effects' device stays open and the song keeps
// its place, unheard. Main thread.
void StopMusic();

// Master volume 0..64 (64 = unity), scaling every channel from the next tick on. Main thread.
void SetMasterVolume(std::uint8_t volume);

// The parameter of the latest sync effect; 0 after the song starts. Main thread.
std::uint8_t GetSyncValue();

// The order position in the high byte and the row in the low byte (the low 8 bits of each),
// of the row read last: the pair is published as one value, so it always belongs together.
// Main thread.
std::uint16_t GetPlayPosition();

// What the audio thread published after its latest refill, for players and measurements.
struct MusicStatus {
  std::uint64_t frames;                 // rendered since StartMusic
  std::uint64_t refills;                // refills since StartMusic
  std::uint64_t longestNanoseconds;     // the longest refill's render, on the clock
  std::uint32_t longestFrames;          // frames asked for in that refill
  std::uint64_t longestCpuNanoseconds;  // the most processor time one refill took
  std::uint32_t channels;               // channels the song uses
  std::uint8_t speed;                   // ticks per row
  std::uint8_t tempo;                   // beats per minute
  std::uint8_t levels[32];              // each channel's final volume 0..128; 0 when not sounding
};
MusicStatus GetMusicStatus();

}  // namespace brackleton
