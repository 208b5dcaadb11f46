#include "music/player_interface.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>

#include "libmxm/include/mxm.h"
#include "libmxm/internal/player_record.h"
#include "modplayer/atomic_field.h"
#include "modplayer/module_player.h"
#include "platform/audio.h"
#include "platform/thread_time.h"

namespace brackleton {
namespace {

// The song's block: the library's player, its image and names. The game's song takes about
// a quarter of it.
constexpr std::size_t kMusicStorage = std::size_t{256} << 10;

// The output's one block: the storage the player lives in, and what the audio thread
// publishes.
struct MusicOutput {
  alignas(16) std::uint8_t storage[kMusicStorage];
  mxm_player* music;       // in `storage`; null while no song is loaded; replaced only unhooked
  std::uint32_t channels;  // set while unhooked
  // Written by the audio thread after each refill, read by the main thread.
  std::atomic<std::uint64_t> frames;
  std::atomic<std::uint64_t> refills;
  std::atomic<std::uint64_t> longestNanoseconds;
  std::atomic<std::uint32_t> longestFrames;
  std::atomic<std::uint64_t> longestCpuNanoseconds;
  std::atomic<std::uint8_t> speed;
  std::atomic<std::uint8_t> tempo;
  std::atomic<std::uint8_t> levels[kChannelCount];
};

MusicOutput output;

// Only the audio thread writes these maxima, so a load and a store are enough.
bool Raise(std::atomic<std::uint64_t>& most, std::uint64_t value) {
  if (value <= most.load(std::memory_order_relaxed)) return false;
  most.store(value, std::memory_order_relaxed);
  return true;
}

// The music source, on the audio thread: the next frames of the song, from silence.
void RenderMusic(void*, std::int16_t* frames, int frameCount) {
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t startCpu = threadProcessorNanoseconds();
  const auto count = static_cast<std::size_t>(std::max(frameCount, 0));
  // A refused song plays silence; the loop is on, so a song gives every frame asked for.
  if (output.music == nullptr) {
    std::memset(frames, 0, 4 * count);
    return;
  }
  mxm_render_s16(output.music, frames, count);
  const ModulePlayer& player = libmxm::Replayer(*output.music);
  const std::uint64_t cpu = threadProcessorNanoseconds() - startCpu;
  const auto spent = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count());
  output.frames.fetch_add(static_cast<std::uint64_t>(std::max(frameCount, 0)),
                          std::memory_order_relaxed);
  output.refills.fetch_add(1, std::memory_order_relaxed);
  output.speed.store(player.speed, std::memory_order_relaxed);
  output.tempo.store(static_cast<std::uint8_t>(player.tempo), std::memory_order_relaxed);
  for (int c = 0; c < kChannelCount; ++c) {
    const Channel& channel = player.channels[c];
    const auto level = static_cast<std::uint8_t>(
        channel.active ? std::min<std::uint16_t>(channel.finalVolume, 128) : 0);
    output.levels[c].store(level, std::memory_order_relaxed);
  }
  if (Raise(output.longestNanoseconds, spent))
    output.longestFrames.store(static_cast<std::uint32_t>(frameCount), std::memory_order_relaxed);
  Raise(output.longestCpuNanoseconds, cpu);
}

void ClearStatus() {
  for (std::atomic<std::uint64_t>* count :
       {&output.frames, &output.refills, &output.longestNanoseconds, &output.longestCpuNanoseconds})
    count->store(0, std::memory_order_relaxed);
  output.longestFrames.store(0, std::memory_order_relaxed);
  output.speed.store(0, std::memory_order_relaxed);
  output.tempo.store(0, std::memory_order_relaxed);
  for (std::atomic<std::uint8_t>& level : output.levels) level.store(0, std::memory_order_relaxed);
}

}  // namespace

std::uint32_t StartMusic(const std::uint8_t* module, std::size_t size) {
  // Unhooked, the audio thread is outside the player while it is replaced.
  if (!setMusicSource(nullptr, nullptr)) return 0;
  ClearStatus();
  mxm_close(output.music);  // in our storage: nothing to free
  output.music = nullptr;
  mxm_player* opened = nullptr;
  if (mxm_open_mxm_into(output.storage, sizeof output.storage, module, size, &opened, nullptr, 0) ==
      MXM_OK)
    output.music = opened;
  output.channels = static_cast<std::uint32_t>(mxm_channel_count(output.music));
  setMusicSource(RenderMusic, nullptr);
  return kMusicStarted;
}

void StopMusic() {
  setMusicSource(nullptr, nullptr);
}

void SetMasterVolume(std::uint8_t volume) {
  mxm_set_master_volume(output.music, std::min<int>(volume, MXM_UNITY_VOLUME));
}

std::uint8_t GetSyncValue() {
  if (output.music == nullptr) return 0;
  return AtomicField<std::uint8_t>(libmxm::Replayer(*output.music).syncValue)
      .load(std::memory_order_relaxed);
}

std::uint16_t GetPlayPosition() {
  int order = 0, row = 0;
  mxm_position(output.music, &order, &row, nullptr);
  return static_cast<std::uint16_t>((order & 0xFF) << 8 | (row & 0xFF));
}

MusicStatus GetMusicStatus() {
  MusicStatus status{};
  status.frames = output.frames.load(std::memory_order_relaxed);
  status.refills = output.refills.load(std::memory_order_relaxed);
  status.longestNanoseconds = output.longestNanoseconds.load(std::memory_order_relaxed);
  status.longestFrames = output.longestFrames.load(std::memory_order_relaxed);
  status.longestCpuNanoseconds = output.longestCpuNanoseconds.load(std::memory_order_relaxed);
  status.channels = output.channels;
  status.speed = output.speed.load(std::memory_order_relaxed);
  status.tempo = output.tempo.load(std::memory_order_relaxed);
  for (int c = 0; c < kChannelCount; ++c)
    status.levels[c] = output.levels[c].load(std::memory_order_relaxed);
  return status;
}

}  // namespace brackleton
