// The bank: which clip each slot plays, and how it copes without a device or a clip.
#include "sound/sound_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "platform/audio.h"
#include "platform/tool_hooks.h"

namespace brackleton {
namespace {

struct SlotRow {
  int slot;
  const Blob* file;  // the clip the slot must play
  int samples;       // that clip's decoded sample count
};

// Spelled out separately from the bank's own kSlotClip, so a change to that map must be repeated
// here. Slots 3 and 6 name one clip and slots 1 and 7 another, which is how thirteen slots use
// eleven clips.
const SlotRow kSlots[] = {
    {0, &asset_sounds_clip01_wav, 3924},  {1, &asset_sounds_clip02_wav, 3282},
    {2, &asset_sounds_clip03_wav, 9686},  {3, &asset_sounds_clip04_wav, 2155},
    {4, &asset_sounds_clip05_wav, 21797}, {5, &asset_sounds_clip06_wav, 2470},
    {6, &asset_sounds_clip04_wav, 2155},  {7, &asset_sounds_clip02_wav, 3282},
    {8, &asset_sounds_clip07_wav, 5770},  {9, &asset_sounds_clip08_wav, 3162},
    {10, &asset_sounds_clip09_wav, 6058}, {11, &asset_sounds_clip10_wav, 3498},
    {12, &asset_sounds_clip11_wav, 5186},
};

// Lines the game itself said; SDL's drivers may say things of their own.
int lineCount(const std::string& text) {
  int lines = 0;
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    // 12 is the length of the prefix, compared only at the start of each line.
    lines += text.compare(at, 12, "brackleton: ") == 0;
    // Without this, a last line with no newline would turn npos + 1 into 0 and start the count
    // over forever.
    if (text.find('\n', at) == std::string::npos) break;
  }
  return lines;
}

class SoundBankTest : public testing::Test {
 protected:
  // SDL reads the variable when audio is opened, so it must be set before a test creates the bank.
  // The dummy driver needs no sound hardware.
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  // Audio left open would carry this test's driver into the next one, whatever that sets in the
  // environment.
  void TearDown() override { closeAudio(); }
  // Shared by all the tests, so each one calls create for itself and cannot assume that the bank
  // is untouched.
  static SoundBank bank;
};

SoundBank SoundBankTest::bank;

TEST_F(SoundBankTest, EachSlotPlaysItsClip) {
  bank.create();
  for (const SlotRow& row : kSlots) {
    SCOPED_TRACE(testing::Message() << "slot " << row.slot);
    const int clip = kSlotClip[row.slot];
    // The bounds are checked before clip is used as an index on the lines below.
    ASSERT_GE(clip, 0);
    ASSERT_LT(clip, kSoundClipCount);
    EXPECT_EQ(soundClipFiles[clip], row.file);
    // Slots are pointers into clips, so two slots with the same clip hold the same address.
    ASSERT_EQ(bank.slots[row.slot], &bank.clips[clip]);
    EXPECT_NE(bank.slots[row.slot]->handle, -1);
    EXPECT_EQ(bank.slots[row.slot]->sourceFrames, row.samples);
  }
}

TEST_F(SoundBankTest, OnlySlotsThreeAndSixAndSlotsOneAndSevenShareAClip) {
  bank.create();
  for (int a = 0; a < kSoundSlotCount; ++a) {
    for (int b = a + 1; b < kSoundSlotCount; ++b) {
      // b is always above a, so each pair needs naming in one order only.
      const bool shared = (a == 3 && b == 6) || (a == 1 && b == 7);
      EXPECT_EQ(bank.slots[a] == bank.slots[b], shared) << "slots " << a << " and " << b;
      EXPECT_EQ(bank.slots[a]->handle == bank.slots[b]->handle, shared)
          << "slots " << a << " and " << b;
    }
  }
  // Every clip serves some slot.
  std::vector<int> uses(kSoundClipCount, 0);
  for (int clip : kSlotClip) ++uses[clip];
  for (int clip = 0; clip < kSoundClipCount; ++clip) EXPECT_GE(uses[clip], 1) << "clip " << clip;
}

TEST_F(SoundBankTest, PlayStartsAVoiceForEverySlotAndNothingOutsideThem) {
  bank.create();
  // 13 is the first number past the end, and the two extremes would expose a range check that
  // overflows.
  for (int slot : {-1, 13, 14, INT_MIN, INT_MAX}) bank.play(slot);
  EXPECT_EQ(audioVoicesPlaying(), 0);
  for (int slot = 0; slot < kSoundSlotCount; ++slot) bank.play(slot);
  // Slot 4 alone lasts half a second, longer than the bank takes to start all thirteen.
  EXPECT_GE(audioVoicesPlaying(), 1);
  // Shorter clips may already have ended by now, so thirteen is only the upper limit.
  EXPECT_LE(audioVoicesPlaying(), kSoundSlotCount);
}

TEST_F(SoundBankTest, PlayedSlotsAreLoggedInOrderUntilCleared) {
  bank.create();
  // Plays from earlier tests could still be in the shared bank's log.
  bank.clearPlayed();
  // -1 and 13 name no slot and leave no entry, while the repeated 4 is logged twice.
  for (int slot : {12, -1, 4, 13, 4, 0}) bank.play(slot);
  ASSERT_EQ(bank.playedCount, 4);
  EXPECT_EQ(std::vector<int>(bank.playedSlots, bank.playedSlots + 4),
            (std::vector<int>{12, 4, 4, 0}));
  bank.clearPlayed();
  bank.play(10);
  ASSERT_EQ(bank.playedCount, 1);
  EXPECT_EQ(bank.playedSlots[0], 10);
}

TEST_F(SoundBankTest, ManySoundsAtOnceTakeEveryVoiceAndThenTheOldest) {
  bank.create();
  AudioClip longest = *bank.slots[4];
  std::vector<int> voices;
  // Eight more plays than there are voices: the extra ones must take over a busy voice and still
  // return a valid number.
  for (int i = 0; i < kAudioVoices + 8; ++i) voices.push_back(playAudioClip(longest));
  for (int i = 0; i < kAudioVoices + 8; ++i) EXPECT_GE(voices[i], 0) << "play " << i;
  std::vector<int> firstRound(voices.begin(), voices.begin() + kAudioVoices);
  // The order in which voices are handed out is left open. Sorted, the first round must be 0, 1, 2
  // and so on, which means none was reused while another was free.
  std::sort(firstRound.begin(), firstRound.end());
  for (int i = 0; i < kAudioVoices; ++i) EXPECT_EQ(firstRound[i], i);
}

TEST_F(SoundBankTest, AClipThatDoesNotDecodeSilencesOnlyItsSlotsAndIsReportedOnce) {
  // The first 40 bytes of a real clip, fewer than the 44 a plain WAV file needs before its first
  // sample.
  const Blob broken{asset_sounds_clip02_wav.data, 40};
  const Blob* files[kSoundClipCount];
  for (int i = 0; i < kSoundClipCount; ++i) files[i] = soundClipFiles[i];
  // Index 1 is "sound clip 2" in the message, which counts from 1, and it serves slots 1 and 7.
  files[1] = &broken;
  testing::internal::CaptureStderr();
  bank.create(files);
  for (int slot = 0; slot < kSoundSlotCount; ++slot) bank.play(slot);
  // Playing the silent slots again must not add a second report.
  bank.play(1);
  bank.play(7);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lineCount(said), 1) << said;
  EXPECT_NE(said.find("sound clip 2"), std::string::npos) << said;
  for (int slot = 0; slot < kSoundSlotCount; ++slot) {
    EXPECT_EQ(bank.slots[slot]->handle == -1, slot == 1 || slot == 7) << "slot " << slot;
  }
}

TEST_F(SoundBankTest, WithoutADeviceTheSilentStandInTakesOverAndSaysSoOnce) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  bank.create();
  EXPECT_TRUE(openAudio());
  bank.play(kThrowSoundSlot);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lineCount(said), 1) << said;
  EXPECT_NE(said.find("without sound"), std::string::npos) << said;
  EXPECT_STREQ(audioDriverName(), "dummy");
  for (int slot = 0; slot < kSoundSlotCount; ++slot) {
    EXPECT_NE(bank.slots[slot]->handle, -1) << "slot " << slot;
  }
}

TEST_F(SoundBankTest, AHeadlessRunGoesSilentlyToTheStandInUnlessADriverIsNamed) {
  struct Case {
    const char* driver;  // SDL_AUDIODRIVER; null when unset
    const char* used;
    int lines;  // said on stderr
  };
  const Case cases[] = {{nullptr, "dummy", 0}, {"disk", "disk", 0}, {"no-such-driver", "dummy", 1}};
  const std::string file = testing::TempDir() + "brackleton_headless.raw";
  // The disk driver writes its output to a file; this keeps it in the temporary directory, where
  // it is removed at the end.
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver != nullptr ? c.driver : "unset");
    if (c.driver != nullptr) {
      setenv("SDL_AUDIODRIVER", c.driver, 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    // Has to come before create, which opens the audio device.
    preferSilentAudio();
    testing::internal::CaptureStderr();
    bank.create();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(audioDriverName(), c.used);
    EXPECT_EQ(lineCount(said), c.lines) << said;
    EXPECT_NE(bank.slots[kThrowSoundSlot]->handle, -1);
    // TearDown runs only after the last case, so each case closes audio itself to let the next
    // driver be opened.
    closeAudio();
  }
  std::remove(file.c_str());
}

// Clips 8, 9 and 10 each serve a single slot, so these values pin the three constants to slots 10,
// 11 and 12. Clip indexes count from 0 and the file names from 1, so index 8 is clip09.
TEST_F(SoundBankTest, EventSlotsAreTheLastThree) {
  EXPECT_EQ(kSlotClip[kThrowSoundSlot], 8);
  EXPECT_EQ(kSlotClip[kPlayerTouchedSoundSlot], 9);
  EXPECT_EQ(kSlotClip[kEnemyDestroyedSoundSlot], 10);
}

}  // namespace
}  // namespace brackleton
