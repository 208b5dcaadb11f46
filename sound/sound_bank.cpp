/*
 * Points the bank's slots at their clips, decodes the embedded WAVE files into those clips and
 * starts them on request. create() hands the platform a mixer over the file's one EffectMix, then
 * opens the device and decodes. play() logs the slot before asking the platform to start its clip.
 */
#include "sound/sound_bank.h"

#include <cstdio>

#include "embedded_assets.h"
#include "sound/effect_mix.h"

namespace brackleton {

const Blob* const soundClipFiles[kSoundClipCount] = {
    &asset_sounds_clip01_wav, &asset_sounds_clip02_wav, &asset_sounds_clip03_wav,
    &asset_sounds_clip04_wav, &asset_sounds_clip05_wav, &asset_sounds_clip06_wav,
    &asset_sounds_clip07_wav, &asset_sounds_clip08_wav, &asset_sounds_clip09_wav,
    &asset_sounds_clip10_wav, &asset_sounds_clip11_wav,
};

SoundBank soundBank;

namespace {

static_assert(kEffectVoices == kAudioVoices && kEffectsFullVolume == kAudioFullVolume);

// The effects' voices and limiter, played by the audio device.
EffectMix effects;

// The platform gets the mix back as a void pointer, so each callback casts it to EffectMix;
// `effects` is static, which keeps that pointer valid until the program ends.
EffectMixer effectMixer() {
  return EffectMixer{
      [](void* mix, const std::int16_t* samples, int frames) {
        return startEffect(*static_cast<EffectMix*>(mix), samples, frames);
      },
      [](void* mix, std::int16_t* out, int frameCount, int volume) {
        mixEffects(*static_cast<EffectMix*>(mix), out, frameCount, volume);
      },
      [](const void* mix) { return effectsSounding(*static_cast<const EffectMix*>(mix)); },
      [](void* mix) { *static_cast<EffectMix*>(mix) = EffectMix{}; },
      &effects,
  };
}

}  // namespace

void SoundBank::create(const Blob* const (&files)[kSoundClipCount]) {
  for (int slot = 0; slot < kSoundSlotCount; ++slot) slots[slot] = &clips[kSlotClip[slot]];
  // Clips are reset in place, so the addresses just stored in `slots` stay valid.
  for (AudioClip& clip : clips) clip = AudioClip{};
  installEffectMixer(effectMixer());
  // Without a device the platform has already said so; every slot stays silent.
  if (!openAudio()) return;
  for (int i = 0; i < kSoundClipCount; ++i) {
    if (!loadAudioClip(*files[i], clips[i])) {
      std::fprintf(stderr, "brackleton: sound clip %d: %s; its sound is silent.\n", i + 1,
                   audioError());
    }
  }
}

void SoundBank::play(int slot) {
  if (slot < 0 || slot >= kSoundSlotCount) return;
  if (playedCount < kPlayedSlotCapacity) playedSlots[playedCount] = slot;
  ++playedCount;
  // Slot 6 maps to index 3, so it starts clip04, the same record as slot 3.
  if (slots[slot] != nullptr) playAudioClip(*slots[slot]);
}

}  // namespace brackleton
