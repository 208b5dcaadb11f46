// The clips and the output as the tests and the benchmarks look at them.
#include "platform/audio_device.h"
#include "platform/tool_hooks.h"

namespace brackleton {

// The handle indexes the device's clips, so one that is negative or not below clipCount gives
// null.
const std::int16_t* audioClipSamples(const AudioClip& clip) {
  const AudioDevice& device = audioDevice();
  if (clip.handle < 0 || clip.handle >= device.clipCount) return nullptr;
  return device.clips[clip.handle].samples;
}

int audioVoicesPlaying() {
  AudioDevice& device = audioDevice();
  if (!device.open || device.effects.sounding == nullptr) return 0;
  // Voices are counted under voicesLock; the checks above return before it is taken.
  SDL_LockMutex(device.voicesLock);
  const int sounding = device.effects.sounding(device.effects.state);
  SDL_UnlockMutex(device.voicesLock);
  return sounding;
}

void setAudioOutputObserver(AudioOutputObserver observer, void* user) {
  AudioDevice& device = audioDevice();
  // Observer and user change between the two hookRefill calls, so that no refill pairs a new
  // observer with the old user.
  hookRefill(false);
  device.observer = observer;
  device.observerUser = user;
  hookRefill(true);
}

}  // namespace brackleton
