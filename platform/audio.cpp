#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/audio_device.h"

namespace brackleton {
namespace {

AudioDevice device;

void setError(const char* what, const char* why) {
  std::snprintf(device.error, sizeof device.error, "%s: %s", what, why);
}

bool openDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    setError("audio did not start", SDL_GetError());
    return false;
  }
  // No changes allowed: SDL converts for a device that wants another format, so the mixer and
  // the clips always work in exactly this one.
  if (Mix_OpenAudioDevice(kOutputRate, AUDIO_S16SYS, 2, kAudioBufferFrames, nullptr, 0) != 0) {
    setError("no audio device opened", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // No channels of the mixer's own: refill plays everything.
  Mix_AllocateChannels(0);
  return true;
}

// Every output buffer, on the audio thread: the music (or silence), the effects over it, then
// the observer sees it as it leaves.
void refill(void*, Uint8* stream, int bytes) {
  auto* frames = reinterpret_cast<std::int16_t*>(stream);
  const int frameCount = bytes / static_cast<int>(2 * sizeof(std::int16_t));
  if (device.music != nullptr) {
    device.music(device.musicUser, frames, frameCount);
  } else {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
  }
  if (device.effects.mix != nullptr) {
    SDL_LockMutex(device.voicesLock);
    device.effects.mix(device.effects.state, frames, frameCount,
                       device.effectsVolume.load(std::memory_order_relaxed));
    SDL_UnlockMutex(device.voicesLock);
  }
  if (device.observer != nullptr) device.observer(device.observerUser, frames, frameCount);
}

// SDL's converter goes through float and loses the lowest bit of some samples, so clips
// already at the output rate are widened here, exactly: 8-bit to 16-bit and mono to stereo.
bool widenToStereo(const Uint8* data, Uint32 bytes, SDL_AudioFormat format, int channels,
                   std::int16_t* out, int frames) {
  if (channels == 1 && format == AUDIO_U8) {
    for (int i = 0; i < frames; ++i) {
      const auto value = static_cast<std::int16_t>((data[i] - 128) * 256);
      out[2 * i] = value;
      out[2 * i + 1] = value;
    }
    return true;
  }
  if (channels == 1 && format == AUDIO_S16SYS) {
    for (int i = 0; i < frames; ++i) {
      std::int16_t value;
      std::memcpy(&value, data + 2 * i, sizeof value);
      out[2 * i] = value;
      out[2 * i + 1] = value;
    }
    return true;
  }
  if (channels == 2 && format == AUDIO_S16SYS) {
    std::memcpy(out, data, bytes);
    return true;
  }
  return false;
}

// Decodes the file into `spec`, `data` and `bytes` with the hints openAudio set.
bool decodeWave(const Blob& wave, SDL_AudioSpec& spec, Uint8*& data, Uint32& bytes) {
  SDL_RWops* stream = SDL_RWFromConstMem(wave.data, static_cast<int>(wave.size));
  if (stream == nullptr || SDL_LoadWAV_RW(stream, 1, &spec, &data, &bytes) == nullptr) {
    setError("the clip did not decode", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace

AudioDevice& audioDevice() {
  return device;
}

// Hooks refill into the open output, or unhooks it. Mix_HookMusic takes the device's lock, so
// when it returns no refill is running: what refill reads may then be changed.
void hookRefill(bool on) {
  if (device.open) Mix_HookMusic(on ? refill : nullptr, nullptr);
}

bool openAudio() {
  if (device.tried) return device.open;
  device.tried = true;
  // How clips decode: honour the `fact` count (it can end the sound before the last block
  // does) and keep the samples of a cut-short last block. Override, because the clips depend
  // on it whatever the environment says; and set here, because SDL's hints are not safe to
  // change once the audio thread runs.
  SDL_SetHintWithPriority(SDL_HINT_WAVE_FACT_CHUNK, "truncate", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "dropframe", SDL_HINT_OVERRIDE);
  if (device.preferSilent && SDL_getenv("SDL_AUDIODRIVER") == nullptr) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    device.forcedDummy = true;
  }
  device.open = openDevice();
  if (!device.open && device.noFallback) return false;
  if (!device.open) {
    char first[sizeof device.error];
    std::memcpy(first, device.error, sizeof first);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    device.forcedDummy = true;
    device.open = openDevice();
    if (device.open) {
      std::fprintf(stderr, "brackleton: %s; playing on without sound.\n", first);
    } else {
      std::fprintf(stderr, "brackleton: %s, nor did the silent stand-in (%s); no sound.\n", first,
                   device.error);
    }
  }
  if (device.open) {
    device.voicesLock = SDL_CreateMutex();
    device.effectsVolume.store(kAudioFullVolume, std::memory_order_relaxed);
    if (device.voicesLock == nullptr) {
      setError("audio did not start", SDL_GetError());
      if (!device.noFallback) std::fprintf(stderr, "brackleton: %s; no sound.\n", device.error);
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      device.open = false;
    }
  }
  hookRefill(true);
  return device.open;
}

void preferSilentAudio() {
  device.preferSilent = true;
}

void audioWithoutFallback() {
  device.noFallback = true;
}

const char* audioDriverName() {
  if (!device.open) return "";
  const char* name = SDL_GetCurrentAudioDriver();
  return name != nullptr ? name : "";
}

const char* audioError() {
  return device.error;
}

bool loadAudioClip(const Blob& wave, AudioClip& clip) {
  clip = AudioClip{};
  if (!device.open) {
    setError("the clip did not load", "audio is not open");
    return false;
  }
  if (device.clipCount == kMaxAudioClips) {
    setError("the clip did not load", "no room for more clips");
    return false;
  }
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (!decodeWave(wave, spec, data, bytes)) return false;

  const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  const int sourceFrames = static_cast<int>(bytes / static_cast<Uint32>(frameBytes));
  std::int16_t* samples = nullptr;
  int frames = 0;
  if (spec.freq == kOutputRate) {
    frames = sourceFrames;
    samples = static_cast<std::int16_t*>(SDL_malloc(static_cast<size_t>(frames) * 4 + 4));
    if (samples != nullptr &&
        !widenToStereo(data, bytes, spec.format, spec.channels, samples, frames)) {
      SDL_free(samples);
      samples = nullptr;
    }
  }
  if (samples == nullptr) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2,
                          kOutputRate) < 0) {
      setError("the clip did not convert", SDL_GetError());
      SDL_FreeWAV(data);
      return false;
    }
    cvt.len = static_cast<int>(bytes);
    cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(cvt.len) * cvt.len_mult));
    if (cvt.buf == nullptr) {
      setError("the clip did not convert", "out of memory");
      SDL_FreeWAV(data);
      return false;
    }
    std::memcpy(cvt.buf, data, bytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      setError("the clip did not convert", SDL_GetError());
      SDL_free(cvt.buf);
      SDL_FreeWAV(data);
      return false;
    }
    samples = reinterpret_cast<std::int16_t*>(cvt.buf);
    frames = cvt.len_cvt / 4;
  }
  SDL_FreeWAV(data);

  const int handle = device.clipCount++;
  device.clips[handle] = LoadedClip{samples, frames};
  clip.handle = handle;
  clip.sourceFrames = sourceFrames;
  clip.sourceRate = spec.freq;
  clip.sourceChannels = spec.channels;
  clip.frames = frames;
  return true;
}

int playAudioClip(const AudioClip& clip) {
  if (clip.handle < 0 || clip.handle >= device.clipCount) return -1;
  if (device.effects.start == nullptr) return -1;
  const LoadedClip& loaded = device.clips[clip.handle];
  SDL_LockMutex(device.voicesLock);
  const int voice = device.effects.start(device.effects.state, loaded.samples, loaded.frames);
  SDL_UnlockMutex(device.voicesLock);
  return voice;
}

void setEffectsVolume(int volume) {
  device.effectsVolume.store(std::clamp(volume, 0, kAudioFullVolume), std::memory_order_relaxed);
}

void installEffectMixer(const EffectMixer& mixer) {
  hookRefill(false);
  device.effects = mixer;
  hookRefill(true);
}

bool setMusicSource(MusicSource source, void* user) {
  if (!device.open) return false;
  hookRefill(false);
  device.music = source;
  device.musicUser = user;
  hookRefill(true);
  return true;
}

void closeAudio() {
  if (device.open) {
    hookRefill(false);
    for (int i = 0; i < device.clipCount; ++i) SDL_free(device.clips[i].samples);
    Mix_CloseAudio();
    SDL_DestroyMutex(device.voicesLock);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (device.forcedDummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  // Field by field: the atomic cannot be assigned a fresh record.
  device.tried = device.open = device.preferSilent = device.forcedDummy = false;
  device.noFallback = false;
  device.observer = nullptr;
  device.observerUser = nullptr;
  device.music = nullptr;
  device.musicUser = nullptr;
  device.clipCount = 0;
  device.voicesLock = nullptr;
  if (device.effects.reset != nullptr) device.effects.reset(device.effects.state);
  device.effectsVolume.store(kAudioFullVolume, std::memory_order_relaxed);
  device.error[0] = '\0';
}

}  // namespace brackleton
