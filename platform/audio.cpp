#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>

#include "platform/tool_hooks.h"

namespace brackleton {
namespace {

struct LoadedClip {
  Mix_Chunk* chunk;       // the mixer's record; it points into `samples`
  std::int16_t* samples;  // interleaved stereo at kAudioRate, ours to free
};

struct AudioDevice {
  bool tried;  // openAudio has run since the last closeAudio
  bool open;
  bool preferSilent;  // nobody listens: no need to try a real device
  bool forcedDummy;   // we told SDL to use its silent "dummy" driver
  AudioOutputObserver observer;
  void* observerUser;
  MusicSource music;
  void* musicUser;
  LoadedClip clips[kMaxAudioClips];
  int clipCount;
  char error[256];
};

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
  if (Mix_OpenAudioDevice(kAudioRate, AUDIO_S16SYS, 2, kAudioBufferFrames, nullptr, 0) != 0) {
    setError("no audio device opened", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kAudioVoices);
  return true;
}

void observeOutput(void*, Uint8* stream, int bytes) {
  if (device.observer != nullptr) {
    device.observer(device.observerUser, reinterpret_cast<const std::int16_t*>(stream),
                    bytes / static_cast<int>(2 * sizeof(std::int16_t)));
  }
}

void mixMusic(void*, Uint8* stream, int bytes) {
  if (device.music != nullptr) {
    device.music(device.musicUser, reinterpret_cast<std::int16_t*>(stream),
                 bytes / static_cast<int>(2 * sizeof(std::int16_t)));
  }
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
  if (device.open && device.observer != nullptr) Mix_SetPostMix(observeOutput, nullptr);
  return device.open;
}

void preferSilentAudio() {
  device.preferSilent = true;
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
  if (spec.freq == kAudioRate) {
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
                          kAudioRate) < 0) {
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

  Mix_Chunk* chunk =
      Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples), static_cast<Uint32>(frames) * 4);
  if (chunk == nullptr) {
    setError("the clip did not load", SDL_GetError());
    SDL_free(samples);
    return false;
  }
  const int handle = device.clipCount++;
  device.clips[handle] = LoadedClip{chunk, samples};
  clip.handle = handle;
  clip.sourceFrames = sourceFrames;
  clip.sourceRate = spec.freq;
  clip.sourceChannels = spec.channels;
  clip.frames = frames;
  return true;
}

const std::int16_t* audioClipSamples(const AudioClip& clip) {
  if (clip.handle < 0 || clip.handle >= device.clipCount) return nullptr;
  return device.clips[clip.handle].samples;
}

int playAudioClip(const AudioClip& clip) {
  if (clip.handle < 0 || clip.handle >= device.clipCount) return -1;
  Mix_Chunk* chunk = device.clips[clip.handle].chunk;
  int voice = Mix_PlayChannel(-1, chunk, 0);
  if (voice < 0) {
    // Every voice is busy: the one that has played longest gives way.
    const int oldest = Mix_GroupOldest(-1);
    if (oldest >= 0) voice = Mix_PlayChannel(oldest, chunk, 0);
  }
  return voice;
}

int audioVoicesPlaying() {
  return device.open ? Mix_Playing(-1) : 0;
}

void setAudioOutputObserver(AudioOutputObserver observer, void* user) {
  // The mixer takes its lock to change the hook, so the audio thread never sees a half-set
  // observer: unhook, change, hook again.
  if (device.open) Mix_SetPostMix(nullptr, nullptr);
  device.observer = observer;
  device.observerUser = user;
  if (device.open && observer != nullptr) Mix_SetPostMix(observeOutput, nullptr);
}

bool setMusicSource(MusicSource source, void* user) {
  if (!device.open) return false;
  // Mix_HookMusic takes the device's lock: unhook, change, hook again.
  Mix_HookMusic(nullptr, nullptr);
  device.music = source;
  device.musicUser = user;
  if (source != nullptr) Mix_HookMusic(mixMusic, nullptr);
  return true;
}

void closeAudio() {
  if (device.open) {
    Mix_HaltChannel(-1);
    Mix_HookMusic(nullptr, nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    for (int i = 0; i < device.clipCount; ++i) {
      Mix_FreeChunk(device.clips[i].chunk);
      SDL_free(device.clips[i].samples);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (device.forcedDummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  device = AudioDevice{};
}

}  // namespace brackleton
