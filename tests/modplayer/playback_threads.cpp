// The main thread starts and stops the song while the audio thread renders: the playing flag
// publishes everything StartPlayback wrote, and the position is read without a lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "modplayer/atomic_field.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/sequencer.h"
#include "modwriter/module_writer.h"

namespace brackleton {
namespace {

using writer::Entry;
using writer::Instrument;
using writer::Sample;
using writer::Song;

// Far longer than the first note takes to sound, even under ThreadSanitizer.
constexpr std::chrono::seconds kLongestWait{20};

TEST(PlaybackThreads, StartPublishesTheSongToTheRenderingThread) {
  Song song;
  song.speed = 1;
  song.orders = {0, 1};
  song.instruments = {Instrument{.samples = {Sample{.data = std::vector<int>(32, 90), .flags = kForwardLoop}}}};
  song.patterns = {{.rowCount = 8, .rows = {{Entry{.channel = 0, .note = 49, .instrument = 1}}}}, {.rowCount = 8}};
  std::vector<std::uint8_t> image = writer::Write(song);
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
    // The position accessors' way of reading: single fields, no lock.
    seenOrder |= AtomicField<std::uint32_t>(player.orderPosition).load(std::memory_order_relaxed);
    (void)AtomicField<std::uint32_t>(player.row).load(std::memory_order_relaxed);
    std::this_thread::yield();
  }
  StopPlayback(player);
  stop.store(true);
  audio.join();
  EXPECT_TRUE(heard.load()) << "the rendering thread heard nothing within "
                            << std::chrono::seconds(kLongestWait).count() << " s of the start";
  EXPECT_LE(seenOrder, 1u);
}

}  // namespace
}  // namespace brackleton
