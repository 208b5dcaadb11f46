#include "sound/effect_mix.h"

#include <algorithm>
#include <iterator>

namespace brackleton {
namespace {

// The most the sum may reach: -1 dBFS (32768 / 10^(1/20)), so that the loudest moments keep
// their shape under full scale instead of being held flat against it.
constexpr std::int32_t kCeiling = 29204;
constexpr std::int32_t kFloor = -kCeiling;

// After a peak the gain climbs back by 1/1024 of what it lacks each frame (a time constant of
// 23 ms), plus one so that it reaches unity.
constexpr int kReleaseShift = 10;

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

// The limiter's gain for each of n frames over the music in out. Each frame's need (the gain
// that leaves the sum inside the ceiling) is first spread over the kLimiterWindow frames up to
// it as their least (a running minimum looking ahead), then averaged over the window. Every
// frame's gain is then an average of values none above its own need, so the sum stays inside
// the ceiling, and the gain moves in straight ramps of a window's length: the effects keep
// their wave's shape, turned down, instead of being held against the ceiling. The release
// then slows the climb back after a peak.
void limit(EffectMix& mix, const std::int16_t* out, int n) {
  constexpr int kWindow = kLimiterWindow;
  // Frame t of need and least is this piece's frame t - kWindow; the first kWindow are the last
  // piece's, kept.
  std::int32_t* need = mix.need;
  for (int t = 0; t < kWindow; ++t) need[t] = kLimiterUnity - mix.lastLack[t];
  for (int i = 0; i < n; ++i) {
    need[kWindow + i] =
        std::min(roomFor(out[2 * i], mix.sum[2 * i]), roomFor(out[2 * i + 1], mix.sum[2 * i + 1]));
  }
  const int total = kWindow + n;
  std::int32_t* least = mix.least;
  for (int t = 0; t < total; ++t) {
    const int last = std::min(total, t + kWindow);
    least[t] = *std::min_element(need + t, need + last);
  }
  // Frame t's gain averages least[t - kWindow + 1 .. t]: each of those looks ahead over t.
  std::int64_t running = 0;
  for (int t = 1; t <= kWindow; ++t) running += least[t];
  for (int i = 0; i < n; ++i) {
    const std::int32_t average = static_cast<std::int32_t>(running / kWindow);
    const std::int32_t release =
        std::min(mix.gain + ((kLimiterUnity - mix.gain) >> kReleaseShift) + 1, kLimiterUnity);
    mix.gain = mix.gains[i] = std::min(average, release);
    if (kWindow + i + 1 < total) running += least[kWindow + i + 1] - least[i + 1];
  }
  for (int t = 0; t < kWindow; ++t) mix.lastLack[t] = kLimiterUnity - need[n + t];
}

void mixPiece(EffectMix& mix, std::int16_t* out, int n, int volume) {
  if (!sumVoices(mix, n, volume) && mix.gain == kLimiterUnity) {
    std::fill(std::begin(mix.lastLack), std::end(mix.lastLack), 0);
    return;
  }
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
  std::fill(std::begin(mix.lastLack), std::end(mix.lastLack), 0);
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
