#include "platform/effect_mix.h"

#include <algorithm>
#include <iterator>

namespace brackleton {
namespace {

// The gain falls by at most this much a frame going into a peak: from unity to nothing over 32
// frames (0.7 ms), too quick to hear as a fade and slow enough not to click.
constexpr std::int32_t kAttackStep = kLimiterUnity / 32;
// After a peak the gain climbs back by 1/1024 of what it lacks each frame (a time constant of
// 23 ms), plus one so that it reaches unity.
constexpr int kReleaseShift = 10;

// The most a sample may reach: one step inside full scale (32767 and -32768), where a sum that
// does not fit would otherwise have been clipped.
constexpr std::int32_t kCeiling = 32766;
constexpr std::int32_t kFloor = -32767;

// The largest gain on the effect e that keeps music m + effect inside the ceiling and floor.
std::int32_t roomFor(std::int32_t m, std::int32_t e) {
  const std::int64_t room = std::max(e > 0 ? kCeiling - m : m - kFloor, 0);
  const std::int64_t size = e > 0 ? e : -static_cast<std::int64_t>(e);
  if (size <= room) return kLimiterUnity;
  return static_cast<std::int32_t>(room * kLimiterUnity / size);
}

// Adds every sounding voice into mix.sum for n frames; false when none sounded.
bool sumVoices(EffectMix& mix, int n, int volume) {
  std::fill(mix.sum, mix.sum + 2 * n, 0);
  bool any = false;
  for (EffectVoice& voice : mix.voices) {
    if (voice.samples == nullptr) continue;
    const int k = std::min(n, voice.frames - voice.position);
    const std::int16_t* from = voice.samples + 2 * static_cast<std::ptrdiff_t>(voice.position);
    if (volume == kEffectsFullVolume) {
      for (int i = 0; i < 2 * k; ++i) mix.sum[i] += from[i];
    } else {
      for (int i = 0; i < 2 * k; ++i) mix.sum[i] += from[i] * volume / kEffectsFullVolume;
    }
    any = any || k > 0;
    voice.position += k;
    if (voice.position >= voice.frames) voice = EffectVoice{};
  }
  return any;
}

// The limiter's gain for each of n frames over the music in out.
void limit(EffectMix& mix, const std::int16_t* out, int n) {
  std::int32_t previous = mix.gain;
  for (int i = 0; i < n; ++i) {
    const std::int32_t room =
        std::min(roomFor(out[2 * i], mix.sum[2 * i]), roomFor(out[2 * i + 1], mix.sum[2 * i + 1]));
    const std::int32_t release =
        std::min(previous + ((kLimiterUnity - previous) >> kReleaseShift) + 1, kLimiterUnity);
    previous = mix.gains[i] = std::min(room, release);
  }
  // Into a peak the gain ramps down over the frames before it, as far as this refill reaches.
  for (int i = n - 2; i >= 0; --i) {
    mix.gains[i] = std::min(mix.gains[i], mix.gains[i + 1] + kAttackStep);
  }
  mix.gain = previous;
}

void mixPiece(EffectMix& mix, std::int16_t* out, int n, int volume) {
  if (!sumVoices(mix, n, volume) && mix.gain == kLimiterUnity) return;
  limit(mix, out, n);
  for (int i = 0; i < 2 * n; ++i) {
    const std::int64_t effect =
        static_cast<std::int64_t>(mix.sum[i]) * mix.gains[i / 2] / kLimiterUnity;
    // Within range by the limiter's choice of gain (unless the music alone is at full scale).
    out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(out[i] + effect, -32768, 32767));
  }
}

}  // namespace

int startEffect(EffectMix& mix, const std::int16_t* samples, int frames) {
  int chosen = -1;
  for (int v = 0; v < kEffectVoices && chosen < 0; ++v) {
    if (mix.voices[v].samples == nullptr) chosen = v;
  }
  if (chosen < 0) {
    chosen = 0;
    for (int v = 1; v < kEffectVoices; ++v) {
      if (mix.voices[v].order < mix.voices[chosen].order) chosen = v;
    }
  }
  mix.voices[chosen] = EffectVoice{samples, frames, 0, mix.starts++};
  return chosen;
}

int effectsSounding(const EffectMix& mix) {
  return static_cast<int>(std::count_if(std::begin(mix.voices), std::end(mix.voices),
                                        [](const EffectVoice& v) { return v.samples != nullptr; }));
}

void stopEffects(EffectMix& mix) {
  for (EffectVoice& voice : mix.voices) voice = EffectVoice{};
  mix.gain = kLimiterUnity;
}

void mixEffects(EffectMix& mix, std::int16_t* out, int frameCount, int volume) {
  volume = std::clamp(volume, 0, kEffectsFullVolume);
  for (int done = 0; done < frameCount;) {
    const int n = std::min(frameCount - done, kEffectMixFrames);
    mixPiece(mix, out + 2 * static_cast<std::ptrdiff_t>(done), n, volume);
    done += n;
  }
}

}  // namespace brackleton
