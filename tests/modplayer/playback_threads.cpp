// The main thread starts and stops the song while the audio thread renders: the playing flag
// publishes everything StartPlayback wrote, and the position is read without a lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/atomic_field.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"

namespace brackleton {
namespace {

using modfile::Entry;
using modfile::Instrument;
using modfile::Sample;
using modfile::Song;

// Far longer than the first note takes to sound, even under ThreadSanitizer.
constexpr std::chrono::seconds kLongestWait{20};

TEST(PlaybackThreads, StartPublishesTheSongToTheRenderingThread) {
  Song song;
  song.speed = 1;
  song.orders = {0, 1};
  song.instruments = {
      Instrument{.samples = {Sample{.data = std::vector<int>(32, 90), .flags = kForwardLoop}}}};
  song.patterns = {{.rowCount = 8, .rows = {{Entry{.channel = 0, .note = 49, .instrument = 1}}}},
                   {.rowCount = 8}};
  std::vector<std::uint8_t> image = modfile::Write(song);
  static ModulePlayer player;
  ASSERT_TRUE(LoadModule(player, image.data(), image.size()).accepted);

  std::atomic<bool> stop{false};
  std::atomic<bool> heard{false};
  std::thread audio([&] {
    static std::int32_t out[2 * 256];
    while (!stop.load()) {
      RenderFrames(player, 256, out);
      if (out[0] != 0) heard.store(true);
    }
  });
  StartPlayback(player, 0);
  std::uint32_t seenOrder = 0;
  // Bounded, so a song that never reaches the other thread fails instead of hanging.
  const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  while (!heard.load() && std::chrono::steady_clock::now() < deadline) {
    // The position accessor's way of reading: one field, no lock.
    seenOrder |=
        AtomicField<std::uint32_t>(player.playPosition).load(std::memory_order_relaxed) >> 16;
    std::this_thread::yield();
  }
  StopPlayback(player);
  stop.store(true);
  audio.join();
  EXPECT_TRUE(heard.load()) << "the rendering thread heard nothing within "
                            << std::chrono::seconds(kLongestWait).count() << " s of the start";
  EXPECT_LE(seenOrder, 1u);
}

// Two orders of one row each, a row every tick of 432 frames: every row read enters an order.
// Whenever the main thread looks, the position it reads is a row the song has: never the new
// order with the old row, nor a row counted past its pattern's end.
TEST(PlaybackThreads, ThePlayPositionIsAlwaysAnOrderWithOneOfItsRows) {
  Song song;
  song.speed = 1;
  song.tempo = 255;
  song.orders = {0, 1};
  song.patterns = {{.rowCount = 1}, {.rowCount = 1}};
  std::vector<std::uint8_t> image = modfile::Write(song);
  static ModulePlayer player;
  ASSERT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  StartPlayback(player, 0);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    static std::int32_t out[2 * 4096];
    while (!stop.load()) RenderFrames(player, 4096, out);
  });
  // Watched over many order changes, however fast each side runs; bounded, so a song that
  // stands still fails instead of hanging.
  int wrong = 0;
  int changes = 0;
  std::uint32_t firstWrong = 0;
  std::uint32_t last = 0;
  const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  for (long reads = 0; changes < 20000; ++reads) {
    if (reads % 4096 == 0 && std::chrono::steady_clock::now() > deadline) break;
    const std::uint32_t position =
        AtomicField<std::uint32_t>(player.playPosition).load(std::memory_order_relaxed);
    if (position != last) ++changes;
    last = position;
    const std::uint32_t order = position >> 16, row = position & 0xFFFF;
    if (order <= 1 && row == 0) continue;
    if (wrong++ == 0) firstWrong = position;
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(changes, 20000) << "the position hardly moved in " << kLongestWait.count() << " s";
  EXPECT_EQ(wrong, 0) << "first: order " << (firstWrong >> 16) << ", row " << (firstWrong & 0xFFFF);
}

}  // namespace
}  // namespace brackleton
