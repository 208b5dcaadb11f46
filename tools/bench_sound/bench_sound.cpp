// Measures the time from SoundBank::play to the first output sample that is not silent.
//   bench_sound [TRIALS] [SLOT]
// Uses the device SDL picks (SDL_AUDIODRIVER chooses another); with no sound card try
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null bench_sound
// which paces the output in real time like a device.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/tool_hooks.h"
#include "sound/sound_bank.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
  std::atomic<bool> armed{false};
  std::atomic<Clock::rep> playedAt{0};  // when play was called
  std::atomic<Clock::rep> heardAt{0};   // when the first loud sample left the mixer; 0: not yet
};

Probe probe;

// Audio thread: the buffer is about to go to the device; its frame `i` sounds i frames later.
void observe(void*, const std::int16_t* frames, int count) {
  if (!probe.armed.load(std::memory_order_acquire)) return;
  const auto now = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (frames[2 * i] != 0 || frames[2 * i + 1] != 0) {
      const auto offset = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(static_cast<double>(i) / brackleton::kOutputRate));
      probe.heardAt.store((now + offset).time_since_epoch().count(), std::memory_order_relaxed);
      probe.armed.store(false, std::memory_order_release);
      return;
    }
  }
}

double milliseconds(Clock::rep ticks) {
  return std::chrono::duration<double, std::milli>(Clock::duration(ticks)).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brackleton;
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int slot = argc > 2 ? std::atoi(argv[2]) : kThrowSoundSlot;
  if (slot < 0 || slot >= kSoundSlotCount) {
    std::fprintf(stderr, "slot must be 0 to %d\n", kSoundSlotCount - 1);
    return 2;
  }
  soundBank.create();
  if (soundBank.slots[slot]->handle < 0) {
    std::fprintf(stderr, "slot %d has no sound to measure\n", slot);
    return 1;
  }
  setAudioOutputObserver(observe, nullptr);

  std::mt19937 random(12345);
  std::vector<double> latencies;
  int lost = 0;
  for (int trial = 0; trial < trials; ++trial) {
    // Start at a random point between two refills, as the game's frames do.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    probe.heardAt.store(0, std::memory_order_relaxed);
    probe.playedAt.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    probe.armed.store(true, std::memory_order_release);
    soundBank.play(slot);
    const auto giveUp = Clock::now() + std::chrono::seconds(1);
    while (probe.armed.load(std::memory_order_acquire) && Clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (probe.armed.exchange(false, std::memory_order_acq_rel)) {
      ++lost;
    } else {
      latencies.push_back(milliseconds(probe.heardAt.load(std::memory_order_relaxed) -
                                       probe.playedAt.load(std::memory_order_relaxed)));
    }
    while (audioVoicesPlaying() > 0 && Clock::now() < giveUp + std::chrono::seconds(1)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  setAudioOutputObserver(nullptr, nullptr);

  const double buffer = 1000.0 * kAudioBufferFrames / kOutputRate;
  std::printf("driver %s, buffer %d frames (%.1f ms), slot %d, %d trials\n", audioDriverName(),
              kAudioBufferFrames, buffer, slot, trials);
  if (latencies.empty()) {
    std::printf("no sound reached the output (%d lost)\n", lost);
    closeAudio();
    return 1;
  }
  std::sort(latencies.begin(), latencies.end());
  double sum = 0;
  for (double l : latencies) sum += l;
  const double mean = sum / static_cast<double>(latencies.size());
  const double p95 = latencies[latencies.size() * 95 / 100];
  std::printf(
      "play -> first loud sample leaving the mixer: min %.1f  mean %.1f  p95 %.1f  max %.1f ms\n",
      latencies.front(), mean, p95, latencies.back());
  std::printf("plus one buffer queued in the device: mean %.1f  max %.1f ms (goal under 30)\n",
              mean + buffer, latencies.back() + buffer);
  if (lost > 0) std::printf("%d plays never reached the output\n", lost);
  closeAudio();
  return 0;
}
