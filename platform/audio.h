#pragma once
#include <cstdint>

#include "assets/blob.h"
#include "modplayer/output_rate.h"

namespace brackleton {

// The output: 44,100 Hz, 16-bit signed stereo, refilled this many frames at a time
// (11.6 ms, so a sound started between refills is heard within about two of them). A page
// refills from its main thread, between frames that may take longer than that: 46 ms there.
#ifdef __EMSCRIPTEN__
inline constexpr int kAudioBufferFrames = 2048;
#else
inline constexpr int kAudioBufferFrames = 512;
#endif
// Sounds that can play at once; when all are busy the oldest gives way to the new one.
inline constexpr int kAudioVoices = 32;
// The effects' volume at which every sample passes unscaled.
inline constexpr int kAudioFullVolume = 128;
// Decoded clips the platform can hold at once.
inline constexpr int kMaxAudioClips = 32;

// Opens the output device once, on the main thread, before any clip is loaded; later calls
// return the first call's result. When no device opens it says once on stderr what failed and
// falls back to SDL's silent "dummy" driver, so the game plays on. False only when even that
// fails: clips then do not load and nothing sounds.
bool openAudio();

// For runs nobody listens to (headless): unless SDL_AUDIODRIVER names a driver, the next
// openAudio goes straight to the silent "dummy" driver and has nothing to report. Main thread,
// before openAudio.
void preferSilentAudio();

// For a program that plays only to be heard (mxm play): the next openAudio neither falls back
// to the silent driver nor writes on stderr; when it fails, audioError says why. Main thread,
// before openAudio.
void audioWithoutFallback();

// The SDL driver playing the output ("alsa", "pulseaudio", "dummy", "disk", ...); "" when closed.
const char* audioDriverName();

// Why the last audio call failed, for the caller's one line on stderr.
const char* audioError();

// One sound effect, decoded from its file and converted to the output format at load time.
// Plain data: copy it freely. Valid until closeAudio.
struct AudioClip {
  int handle = -1;         // the platform's record of the samples; -1 when the clip did not load
  int sourceFrames = 0;    // sample frames the file decoded to (the fact count when present)
  int sourceRate = 0;      // the file's rate, Hz
  int sourceChannels = 0;  // the file's channels
  int frames = 0;          // stereo frames at kOutputRate, as played
};

// Decodes a RIFF WAVE file held in memory (8-bit PCM, Microsoft ADPCM or IMA ADPCM; a `fact`
// count is honoured and a cut-short last block kept) and converts it to the output format:
// a clip already at 44,100 Hz keeps every sample value exactly, others are resampled.
// Start-up only, main thread (it allocates). False, with audioError set, when the audio is not
// open or the file does not decode; `clip` is then left not loaded.
bool loadAudioClip(const Blob& wave, AudioClip& clip);

// Starts the clip at once on a free voice, mixed over whatever sounds, and returns that voice
// (-1 when the clip is not loaded). Never blocks beyond the mixer's short lock; no allocation.
// The effects are summed with room to spare and laid over the music; where the two together
// would pass full scale the effects are turned down for that moment, so nothing clips and the
// music is never changed. Main thread.
int playAudioClip(const AudioClip& clip);

// The effects' volume, 0 (silent) to kAudioFullVolume (as loaded, the start), from the next
// refill on. Main thread.
void setEffectsVolume(int volume);

// The music: fills `frameCount` interleaved stereo frames at `frames` on the audio thread, at
// every refill, before the effects are mixed over it. It must not block or allocate.
using MusicSource = void (*)(void* user, std::int16_t* frames, int frameCount);

// Sees every finished output buffer (interleaved stereo frames) just before it goes to the
// device, on the audio thread; set through the tools' hooks (tool_hooks.h).
using AudioOutputObserver = void (*)(void* user, const std::int16_t* frames, int frameCount);

// The sound effects laid over the music: the game's mixer (sound/'s, which the sound bank
// installs), reached through these so that the platform includes none of it. The device calls
// start from playAudioClip and mix from every refill, both under its lock (mix on the audio
// thread; neither may block or allocate), and reset from closeAudio. Without a mixer no clip
// plays.
struct EffectMixer {
  int (*start)(void* state, const std::int16_t* samples, int frames);  // returns the voice
  void (*mix)(void* state, std::int16_t* out, int frameCount, int volume);
  int (*sounding)(const void* state);  // voices sounding
  void (*reset)(void* state);          // every voice stopped, as at the start
  void* state;
};

// Installs the mixer in place of any earlier one, from the next refill on; it stays through
// closeAudio. Main thread.
void installEffectMixer(const EffectMixer& mixer);

// Hooks `source` into the open output in place of any earlier one; null unhooks. The change
// is made under the device's lock, so when the call returns no refill is inside the earlier
// source and none will enter it: the caller may then change whatever that source reads.
// False, and nothing hooked, when the audio is not open. Main thread.
bool setMusicSource(MusicSource source, void* user);

// Stops every sound, frees the clips and closes the device so it can be opened afresh (tests
// and tools; the game keeps the device until the process ends). Main thread.
void closeAudio();

}  // namespace brackleton
