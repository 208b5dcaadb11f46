// The player interface over a real SDL audio device: the music is pulled by SDL's audio thread
// while the main thread starts, stops and restarts it and reads the accessors.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/effect_numbers.h"
#include "music/player_interface.h"
#include "platform/audio.h"
#include "platform/tool_hooks.h"

namespace brackleton {
namespace {

using modfile::Entry;

// Orders 0 and 1 are one row each, order 2 a pattern of 64 rows; a square wave plays from
// the first row, and sync effects mark order 1 and row 17 of order 2. Order 0's row is held
// for a second and row 17 for five, so the main thread, however late, sees them.
std::vector<std::uint8_t> TestSong() {
  modfile::Song song;
  song.speed = 1;
  song.channelCount = 2;
  song.orders = {0, 1, 2};
  std::vector<int> square(64);
  for (int i = 0; i < 64; ++i) square[i] = i < 32 ? 90 : -90;
  song.instruments = {
      modfile::Instrument{.samples = {modfile::Sample{.data = square, .flags = kForwardLoop}}}};
  song.patterns = {
      {.rowCount = 1,
       .rows = {{Entry{.channel = 0, .note = 49, .instrument = 1},
                 Entry{.channel = 1, .effect = effect::kPatternDelay, .parameter = 50}}}},
      {.rowCount = 1,
       .rows = {{Entry{.channel = 1, .effect = effect::kSetSyncValue, .parameter = 9}}}},
      {.rowCount = 64},
  };
  song.patterns[2].rows.resize(18);
  song.patterns[2].rows[17] = {
      Entry{.channel = 0, .effect = 0x20, .parameter = 0x11},
      Entry{.channel = 1, .effect = effect::kPatternDelay, .parameter = 255}};
  return modfile::Write(song);
}

// What reaches the device: the loudest sample of the refills seen since the last reset.
struct Loudness {
  std::atomic<int> refills{0};
  std::atomic<int> loudest{0};
};

void Observe(void* user, const std::int16_t* frames, int frameCount) {
  auto* seen = static_cast<Loudness*>(user);
  int loudest = seen->loudest.load();
  for (int i = 0; i < 2 * frameCount; ++i) loudest = std::max(loudest, std::abs(int{frames[i]}));
  seen->loudest.store(loudest);
  seen->refills.fetch_add(1);
}

// Waits up to five seconds for `done`; false if it never came.
template <typename Done>
bool WaitFor(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

class PlayerInterface : public ::testing::Test {
 protected:
  void TearDown() override {
    StopMusic();
    setAudioOutputObserver(nullptr, nullptr);
    closeAudio();
  }
  static void Open(const char* driver) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_TRUE(openAudio());
    ASSERT_STREQ(audioDriverName(), driver);
  }
  const std::vector<std::uint8_t> song_ = TestSong();
  Loudness seen_;
};

TEST_F(PlayerInterface, WithoutAnOpenOutputStartMusicReturnsZeroAndHooksNothing) {
  closeAudio();
  EXPECT_EQ(StartMusic(song_.data(), song_.size()), 0u);
  EXPECT_EQ(GetPlayPosition(), 0);
  // Opening the output afterwards plays no music: nothing was left hooked.
  setAudioOutputObserver(Observe, &seen_);
  Open("dummy");
  ASSERT_TRUE(WaitFor([&] { return seen_.refills.load() >= 10; }))
      << "the device renders no refills";
  EXPECT_EQ(seen_.loudest.load(), 0);
  EXPECT_EQ(GetMusicStatus().refills, 0u);
  // Once it is open, the same call starts the music.
  EXPECT_EQ(StartMusic(song_.data(), song_.size()), kMusicStarted);
  ASSERT_TRUE(WaitFor([&] { return seen_.loudest.load() > 0; })) << "no music reached the device";
}

TEST_F(PlayerInterface, PositionAndSyncValueFollowTheSong) {
  Open("dummy");
  ASSERT_EQ(StartMusic(song_.data(), song_.size()), kMusicStarted);
  EXPECT_EQ(GetSyncValue(), 0);
  EXPECT_EQ(GetPlayPosition(), 0x0000);
  // Every position read is order 0, 1 or 2 in the high byte and a row in the low one, and
  // they only move on.
  std::vector<std::uint16_t> seen;
  ASSERT_TRUE(WaitFor([&] {
    const std::uint16_t position = GetPlayPosition();
    if (seen.empty() || seen.back() != position) seen.push_back(position);
    return position == 0x0211;
  })) << "order 2, row 17 never came";
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const std::uint16_t p = seen[i];
    EXPECT_TRUE(p == 0x0000 || p == 0x0100 || (p >> 8 == 2 && (p & 0xFF) < 64)) << std::hex << p;
    if (i > 0) {
      EXPECT_GT(p, seen[i - 1]) << std::hex << p;
    }
  }
  ASSERT_TRUE(WaitFor([] { return GetSyncValue() == 0x11; }));
  // What the audio thread publishes for players: the song's channels and their levels.
  const MusicStatus status = GetMusicStatus();
  EXPECT_EQ(status.channels, 2u);
  EXPECT_EQ(status.speed, 1);
  EXPECT_EQ(status.tempo, 125);
  EXPECT_GT(status.levels[0], 0);
  EXPECT_EQ(status.levels[1], 0);
  EXPECT_GT(status.frames, 0u);
  // A restart starts the song from its top and clears the sync value and the counts.
  ASSERT_EQ(StartMusic(song_.data(), song_.size()), kMusicStarted);
  EXPECT_EQ(GetSyncValue(), 0);
  EXPECT_EQ(GetPlayPosition(), 0x0000);
  EXPECT_LT(GetMusicStatus().frames, status.frames);
}

// The master volume scales the song whatever the song does with its own global volume.
TEST_F(PlayerInterface, TheMasterVolumeHoldsWhenTheSongSetsItsGlobalVolume) {
  // Row 0 sounds a square wave for a second; row 1 sets the global volume to 64 and the sync
  // value to 1; row 2 holds.
  modfile::Song song;
  song.speed = 1;
  song.channelCount = 2;
  std::vector<int> square(64);
  for (int i = 0; i < 64; ++i) square[i] = i < 32 ? 90 : -90;
  song.instruments = {
      modfile::Instrument{.samples = {modfile::Sample{.data = square, .flags = kForwardLoop}}}};
  song.patterns = {
      {.rowCount = 3,
       .rows = {{Entry{.channel = 0, .note = 49, .instrument = 1},
                 Entry{.channel = 1, .effect = effect::kPatternDelay, .parameter = 50}},
                {Entry{.channel = 0, .effect = effect::kSetGlobalVolume, .parameter = 64},
                 Entry{.channel = 1, .effect = effect::kSetSyncValue, .parameter = 1}},
                {Entry{.channel = 1, .effect = effect::kPatternDelay, .parameter = 255}}}}};
  const std::vector<std::uint8_t> image = modfile::Write(song);
  setAudioOutputObserver(Observe, &seen_);
  Open("dummy");
  // The loudest sample the device gets once row 1 has been read, at each master volume.
  const auto loudestAfterRow1 = [&](std::uint8_t master) {
    EXPECT_EQ(StartMusic(image.data(), image.size()), kMusicStarted);
    SetMasterVolume(master);
    EXPECT_TRUE(WaitFor([] { return GetSyncValue() == 1; })) << "row 1 never came";
    // Twice: a refill in progress at the first reset may store an older maximum back.
    for (int reset = 0; reset < 2; ++reset) {
      seen_.loudest.store(0);
      const int refills = seen_.refills.load();
      EXPECT_TRUE(WaitFor([&] { return seen_.refills.load() >= refills + 5; }));
    }
    return seen_.loudest.load();
  };
  const int full = loudestAfterRow1(64);
  const int quarter = loudestAfterRow1(16);
  EXPECT_GT(quarter, 0);
  EXPECT_LT(quarter * 3, full) << "master 16 of 64 plays a quarter as loud";
}

TEST_F(PlayerInterface, StartStopAndRestartWhileTheDeviceRenders) {
  // The disk driver with no delay refills as fast as it can: the audio thread is always busy.
  Open("disk");
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(StartMusic(song_.data(), song_.size()), kMusicStarted);
    SetMasterVolume(static_cast<std::uint8_t>(round % 65));
    const std::uint64_t start = GetMusicStatus().refills;
    ASSERT_TRUE(WaitFor([&] { return GetMusicStatus().refills >= start + 3; }))
        << "no refills after a start";
    const std::uint16_t position = GetPlayPosition();
    EXPECT_TRUE(position >> 8 <= 2 && (position & 0xFF) < 64) << std::hex << position;
    EXPECT_TRUE(GetSyncValue() == 0 || GetSyncValue() == 9 || GetSyncValue() == 0x11);
    if (round % 3 == 0) {
      StopMusic();
      // Unhooked means unhooked: not one more refill enters the music.
      const std::uint64_t stopped = GetMusicStatus().refills;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      EXPECT_EQ(GetMusicStatus().refills, stopped);
    }
  }
}

}  // namespace
}  // namespace brackleton
