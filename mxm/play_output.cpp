#include "mxm/play_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "modplayer/atomic_field.h"
#include "modplayer/mixer.h"
#include "platform/audio.h"
#include "platform/thread_time.h"

namespace brackleton::mxm {
namespace {

constexpr std::uint32_t kMixFrames = 4096;

ModulePlayer gPlayed;  // the audio thread's while hooked
std::int32_t gMix[2 * kMixFrames];
std::atomic<bool> gPaused{false};
std::atomic<std::uint64_t> gFrames{0};
std::atomic<std::uint8_t> gSpeed{0};
std::atomic<std::uint8_t> gTempo{0};
std::atomic<std::uint8_t> gLevels[kChannelCount];
std::atomic<std::uint64_t> gLongest{0};
std::atomic<std::uint64_t> gLongestCpu{0};
std::atomic<std::uint32_t> gLongestFrames{0};

void Render(void*, std::int16_t* frames, int frameCount) {
  const auto count = static_cast<std::uint32_t>(std::max(frameCount, 0));
  if (gPaused.load(std::memory_order_relaxed)) {
    std::memset(frames, 0, 4 * static_cast<std::size_t>(count));
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t startCpu = threadProcessorNanoseconds();
  std::int16_t* out = frames;
  for (std::uint32_t left = count; left > 0;) {
    const std::uint32_t k = std::min(left, kMixFrames);
    RenderFrames(gPlayed, k, gMix);
    ClipToPcm16(gMix, out, 4 * k);
    out += 2 * static_cast<std::size_t>(k);
    left -= k;
  }
  const std::uint64_t cpu = threadProcessorNanoseconds() - startCpu;
  const auto spent = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count());
  gFrames.fetch_add(count, std::memory_order_relaxed);
  gSpeed.store(gPlayed.speed, std::memory_order_relaxed);
  gTempo.store(static_cast<std::uint8_t>(gPlayed.tempo), std::memory_order_relaxed);
  for (int c = 0; c < kChannelCount; ++c) {
    const Channel& channel = gPlayed.channels[c];
    gLevels[c].store(static_cast<std::uint8_t>(
                         channel.active ? std::min<std::uint16_t>(channel.finalVolume, 128) : 0),
                     std::memory_order_relaxed);
  }
  // Only this thread writes the maxima.
  if (spent > gLongest.load(std::memory_order_relaxed)) {
    gLongest.store(spent, std::memory_order_relaxed);
    gLongestFrames.store(count, std::memory_order_relaxed);
  }
  if (cpu > gLongestCpu.load(std::memory_order_relaxed))
    gLongestCpu.store(cpu, std::memory_order_relaxed);
}

}  // namespace

bool HookPlayed(const ModulePlayer& prepared, std::uint64_t frames) {
  if (!setMusicSource(nullptr, nullptr)) return false;
  gPlayed = prepared;  // unhooked: no refill is inside the record now
  gFrames.store(frames, std::memory_order_relaxed);
  gSpeed.store(gPlayed.speed, std::memory_order_relaxed);
  gTempo.store(static_cast<std::uint8_t>(gPlayed.tempo), std::memory_order_relaxed);
  return setMusicSource(Render, nullptr);
}

void UnhookPlayed() {
  setMusicSource(nullptr, nullptr);
}

void PausePlayed(bool paused) {
  gPaused.store(paused, std::memory_order_relaxed);
}

void MutePlayed(std::uint32_t muted) {
  AtomicField<std::uint32_t>(gPlayed.mutedChannels).store(muted, std::memory_order_relaxed);
}

void SetPlayedVolume(std::uint8_t volume) {
  AtomicField<std::uint8_t>(gPlayed.masterVolume).store(volume, std::memory_order_relaxed);
}

PlayedStatus ReadPlayed() {
  PlayedStatus s{};
  s.frames = gFrames.load(std::memory_order_relaxed);
  s.position = AtomicField<std::uint32_t>(gPlayed.playPosition).load(std::memory_order_relaxed);
  s.speed = gSpeed.load(std::memory_order_relaxed);
  s.tempo = gTempo.load(std::memory_order_relaxed);
  for (int c = 0; c < kChannelCount; ++c) s.levels[c] = gLevels[c].load(std::memory_order_relaxed);
  s.longestNanoseconds = gLongest.load(std::memory_order_relaxed);
  s.longestCpuNanoseconds = gLongestCpu.load(std::memory_order_relaxed);
  s.longestFrames = gLongestFrames.load(std::memory_order_relaxed);
  return s;
}

}  // namespace brackleton::mxm
