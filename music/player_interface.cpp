#include "music/player_interface.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "modplayer/atomic_field.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_player.h"
#include "modplayer/sequencer.h"
#include "platform/audio.h"
#include "platform/thread_time.h"

namespace brackleton {
namespace {

// Mix buffer frames: more than one refill asks for; a larger request is rendered in pieces.
constexpr std::uint32_t kMixFrames = 4096;

// The output's one block: the player, its mix buffer and the writable module it reads.
struct MusicOutput {
  ModulePlayer player;
  std::int32_t mix[2 * kMixFrames];
  std::vector<std::uint8_t> image;  // replaced only while the music is unhooked
  std::uint32_t channels;           // set while unhooked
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
  auto left = static_cast<std::uint32_t>(std::max(frameCount, 0));
  for (std::int16_t* out = frames; left > 0;) {
    const std::uint32_t k = std::min(left, kMixFrames);
    RenderFrames(output.player, k, output.mix);
    ClipToPcm16(output.mix, out, 4 * k);
    out += 2 * static_cast<std::size_t>(k);
    left -= k;
  }
  const std::uint64_t cpu = threadProcessorNanoseconds() - startCpu;
  const auto spent = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count());
  output.frames.fetch_add(static_cast<std::uint64_t>(std::max(frameCount, 0)),
                          std::memory_order_relaxed);
  output.refills.fetch_add(1, std::memory_order_relaxed);
  output.speed.store(output.player.speed, std::memory_order_relaxed);
  output.tempo.store(static_cast<std::uint8_t>(output.player.tempo), std::memory_order_relaxed);
  for (int c = 0; c < kChannelCount; ++c) {
    const Channel& channel = output.player.channels[c];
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

// Unhooks the music (the audio thread is then outside the player while it is rewritten),
// lets `prepare` fill the player and hooks it again, started from order 0.
template <typename Prepare>
std::uint32_t Restart(Prepare prepare) {
  if (!setMusicSource(nullptr, nullptr)) return 0;
  std::memset(output.mix, 0, sizeof output.mix);
  ClearStatus();
  // A refused module leaves the player cleared and not playing: the hook renders silence.
  if (prepare()) StartPlayback(output.player, 0);
  output.channels = output.player.header.channelCount;
  setMusicSource(RenderMusic, nullptr);
  return kMusicStarted;
}

}  // namespace

std::uint32_t StartMusic(const std::uint8_t* module, std::size_t size) {
  return Restart([module, size] {
    output.image.assign(module, module + size);
    return LoadModule(output.player, output.image.data(), output.image.size()).accepted;
  });
}

std::uint32_t StartLoadedMusic(const ModulePlayer& loaded) {
  return Restart([&loaded] {
    output.player = loaded;
    StopPlayback(output.player);  // a copy of a playing record starts afresh
    return true;
  });
}

void StopMusic() {
  setMusicSource(nullptr, nullptr);
}

void SetMasterVolume(std::uint8_t volume) {
  AtomicField<std::uint8_t>(output.player.masterVolume).store(volume, std::memory_order_relaxed);
}

std::uint8_t GetSyncValue() {
  return AtomicField<std::uint8_t>(output.player.syncValue).load(std::memory_order_relaxed);
}

std::uint16_t GetPlayPosition() {
  const std::uint32_t position =
      AtomicField<std::uint32_t>(output.player.playPosition).load(std::memory_order_relaxed);
  return static_cast<std::uint16_t>((position >> 16 & 0xFF) << 8 | (position & 0xFF));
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
