#pragma once
// The sound effects mixed over the music: voices playing decoded clips, summed with headroom,
// and a limiter that turns the effects down only where music and effects together would pass
// full scale. The music itself is never changed, and where nothing would pass full scale the
// output is exactly music + effects. No SDL: the sound bank installs it in the audio device,
// which calls it inside its refill.
#include <cstdint>

namespace brackleton {

// Effects' gain at full volume: samples pass unscaled.
inline constexpr int kEffectsFullVolume = 128;
// The limiter's gain on the effects, in 1/65536.
inline constexpr std::int32_t kLimiterUnity = 65536;
// Frames mixed in one piece; a longer refill is mixed in several.
inline constexpr int kEffectMixFrames = 1024;
inline constexpr int kEffectVoices = 32;
// The frames over which the limiter's gain ramps down into a peak (1.45 ms).
inline constexpr int kLimiterWindow = 64;

struct EffectVoice {
  const std::int16_t* samples = nullptr;  // interleaved stereo; null when the voice is free
  int frames = 0;                         // the clip's length
  int position = 0;                       // frames already played
  std::uint64_t order = 0;                // when it started, counted in starts: lowest is oldest
};

// All of the effects' state, owned by the audio device: the voices, the limiter's gain carried
// from one refill to the next, and the scratch the mix works in.
struct EffectMix {
  EffectVoice voices[kEffectVoices];
  std::uint64_t starts = 0;                // voices started so far
  std::int32_t gain = kLimiterUnity;       // the limiter's gain at the end of the last mix
  std::int32_t sum[2 * kEffectMixFrames];  // the effects of one piece, before limiting
  std::int32_t gains[kEffectMixFrames];    // the limiter's gain for each frame of the piece
  // How far the room for the effects fell below unity in the last piece's final frames, which
  // the next piece's first gains still look back on (zero: all the room there is).
  std::int32_t lastLack[kLimiterWindow] = {};
  // The limiter's scratch.
  std::int32_t need[kLimiterWindow + kEffectMixFrames];
  std::int32_t least[kLimiterWindow + kEffectMixFrames];
};

// Starts frames stereo frames at samples (which must stay valid while the voice plays) on the
// lowest free voice, or on the oldest when every voice is busy, from the next mix on. Returns
// the voice.
int startEffect(EffectMix& mix, const std::int16_t* samples, int frames);

// How many voices are sounding.
int effectsSounding(const EffectMix& mix);

// Stops every voice.
void stopEffects(EffectMix& mix);

// Mixes the sounding voices, scaled by volume (0..kEffectsFullVolume), over frameCount stereo
// frames of out, which hold the music, and moves the voices on. Where music and effects
// together would pass -1 dBFS, the effects alone are turned down so that the sum stays inside
// it, the gain ramping down over the kLimiterWindow frames before (as far as the refill shows
// them) and back up over about a tenth of a second, so the wave keeps its shape; everywhere
// else every sample is music + effects exactly. Audio thread, under the device's lock.
void mixEffects(EffectMix& mix, std::int16_t* out, int frameCount, int volume);

}  // namespace brackleton
