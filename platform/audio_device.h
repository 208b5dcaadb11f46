#pragma once
// The audio device as audio.cpp keeps it and the tools' hooks look at it. Main thread unless
// said otherwise.
#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "platform/audio.h"

namespace brackleton {

struct LoadedClip {
  std::int16_t* samples;  // interleaved stereo at kOutputRate, ours to free
  int frames;
};

// SDL_mixer opens the device and calls refill for every buffer; the effects are the game's,
// mixed over the music by the mixer it installs (installEffectMixer).
struct AudioDevice {
  bool tried;  // openAudio has run since the last closeAudio
  bool open;
  bool preferSilent;  // nobody listens: no need to try a real device
  bool forcedDummy;   // we told SDL to use its silent "dummy" driver
  bool noFallback;    // the caller wants the device it asked for, or nothing, and says why
  // Read by the audio thread; changed only while refill is unhooked.
  AudioOutputObserver observer;
  void* observerUser;
  MusicSource music;
  void* musicUser;
  LoadedClip clips[kMaxAudioClips];
  int clipCount;
  // The voices, shared by playAudioClip and refill under voicesLock.
  SDL_mutex* voicesLock;
  EffectMixer effects;             // installed by the game; changed only while refill is unhooked
  std::atomic<int> effectsVolume;  // 0..kAudioFullVolume
  char error[256];
};

AudioDevice& audioDevice();

// Hooks refill into the open output, or unhooks it. Mix_HookMusic takes the device's lock, so
// when it returns no refill is running: what refill reads may then be changed.
void hookRefill(bool on);

}  // namespace brackleton
