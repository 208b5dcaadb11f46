/*
 * Plays one library player on the audio thread while the main thread steers and watches it.
 * HookPlayed installs Render as the music source; each unpaused refill renders the song, then
 * publishes counters, levels and timings as atomics, which ReadPlayed gathers without a lock.
 * Relaxed order means that one reading may mix values from two refills. Muting, volume and
 * ReadPlayed go through gPlayed, so HookPlayed must come first.
 */
#include "mxm/play_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "libmxm/internal/player_record.h"
#include "platform/audio.h"
#include "platform/thread_time.h"

namespace brackleton::mxm {
namespace {

mxm_player* gPlayed;  // rendered by the audio thread while hooked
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
    // Four bytes a frame (two 16-bit samples): 1024 frames clear 4096 bytes. Returning here leaves
    // gFrames and the levels at their last values.
    std::memset(frames, 0, 4 * static_cast<std::size_t>(count));
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  // Taken beside the wall clock, which also counts time the thread spent waiting for a processor.
  const std::uint64_t startCpu = threadProcessorNanoseconds();
  // The loop is on: every frame asked for comes.
  mxm_render_s16(gPlayed, frames, count);
  const ModulePlayer& played = libmxm::Replayer(*gPlayed);
  const std::uint64_t cpu = threadProcessorNanoseconds() - startCpu;
  const auto spent = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count());
  gFrames.fetch_add(count, std::memory_order_relaxed);
  gSpeed.store(played.speed, std::memory_order_relaxed);
  gTempo.store(static_cast<std::uint8_t>(played.tempo), std::memory_order_relaxed);
  for (int c = 0; c < kChannelCount; ++c) {
    const Channel& channel = played.channels[c];
    gLevels[c].store(static_cast<std::uint8_t>(
                         channel.active ? std::min<std::uint16_t>(channel.finalVolume, 128) : 0),
                     std::memory_order_relaxed);
  }
  // Only this thread writes the maxima.
  if (spent > gLongest.load(std::memory_order_relaxed)) {
    // gLongestFrames belongs to this clock maximum; the processor maximum below is kept apart and
    // may come from another refill.
    gLongest.store(spent, std::memory_order_relaxed);
    gLongestFrames.store(count, std::memory_order_relaxed);
  }
  if (cpu > gLongestCpu.load(std::memory_order_relaxed))
    gLongestCpu.store(cpu, std::memory_order_relaxed);
}

}  // namespace

bool HookPlayed(mxm_player* prepared, std::uint64_t frames) {
  // Unhooking waits out a running refill, so the plain pointer and the counters can change without
  // meeting Render. gPaused and the maxima carry over from the song before.
  if (!setMusicSource(nullptr, nullptr)) return false;
  gPlayed = prepared;  // unhooked: no refill is inside a player now
  gFrames.store(frames, std::memory_order_relaxed);
  gSpeed.store(libmxm::Replayer(*gPlayed).speed, std::memory_order_relaxed);
  gTempo.store(static_cast<std::uint8_t>(libmxm::Replayer(*gPlayed).tempo),
               std::memory_order_relaxed);
  return setMusicSource(Render, nullptr);
}

void UnhookPlayed() {
  // Refills give silence from here on. gPlayed keeps its value, so a later ReadPlayed still needs
  // that player open.
  setMusicSource(nullptr, nullptr);
}

void PausePlayed(bool paused) {
  gPaused.store(paused, std::memory_order_relaxed);
}

void MutePlayed(std::uint32_t muted) {
  // Sets every channel, so a clear bit also unmutes: muted = 5 silences channels 0 and 2 and lets
  // the rest sound.
  for (int c = 0; c < mxm_channel_count(gPlayed); ++c)
    mxm_set_channel_mute(gPlayed, c, static_cast<int>(muted >> c & 1));
}

void SetPlayedVolume(std::uint8_t volume) {
  mxm_set_master_volume(gPlayed, volume);
}

PlayedStatus ReadPlayed() {
  PlayedStatus s{};
  s.frames = gFrames.load(std::memory_order_relaxed);
  int order = 0, row = 0;
  mxm_position(gPlayed, &order, &row, nullptr);
  // Order 3, row 16 packs to 0x00030010.
  s.position = static_cast<std::uint32_t>(order) << 16 | static_cast<std::uint32_t>(row);
  s.speed = gSpeed.load(std::memory_order_relaxed);
  s.tempo = gTempo.load(std::memory_order_relaxed);
  for (int c = 0; c < kChannelCount; ++c) s.levels[c] = gLevels[c].load(std::memory_order_relaxed);
  s.longestNanoseconds = gLongest.load(std::memory_order_relaxed);
  s.longestCpuNanoseconds = gLongestCpu.load(std::memory_order_relaxed);
  s.longestFrames = gLongestFrames.load(std::memory_order_relaxed);
  return s;
}

}  // namespace brackleton::mxm
