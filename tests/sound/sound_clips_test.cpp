// The eleven embedded clips: what their files say, and what they decode to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "embedded_assets.h"
#include "platform/audio.h"
#include "platform/tool_hooks.h"
#include "sound/sound_bank.h"
#include "tests/sound/wave_reference.h"

namespace brackleton {
namespace {

using test::WaveHeader;

// Clip by clip, what the header and the decoder must report. Tag 1 is PCM, 2 Microsoft ADPCM, 0x11
// IMA ADPCM. A mono Microsoft block holds two samples in its 7 header bytes and two in each byte
// after them: 512 bytes give 2 + 505 x 2 = 1012. An IMA block holds one in its 4 header bytes:
// 1024 bytes give 1 + 1020 x 2 = 2041.
struct ClipRow {
  int clip;  // 1-based, as in the file names
  std::size_t fileBytes;
  int formatTag;
  int rate;
  int blockAlign;
  int samplesPerBlock;
  int samples;  // fact count, and what a decoder must give back
};

// Clip 5 holds all of its 21,797 samples, so its last block is a partial one of 700 bytes.
const ClipRow kClips[] = {
    {1, 2076, 2, 22050, 512, 1012, 3924},       {2, 1756, 2, 22050, 512, 1012, 3282},
    {3, 4994, 2, 22050, 512, 1012, 9686},       {4, 2200, 1, 44100, 1, 1, 2155},
    {5, 11000, 0x11, 44100, 1024, 2041, 21797}, {6, 2514, 1, 44100, 1, 1, 2470},
    {7, 3012, 2, 22050, 512, 1012, 5770},       {8, 1758, 2, 44100, 1024, 2036, 3162},
    {9, 3138, 2, 44100, 1024, 2036, 6058},      {10, 1864, 2, 22050, 512, 1012, 3498},
    {11, 2702, 2, 44100, 1024, 2036, 5186},
};

// Clips count from 1 and the array from 0: clip 8 is soundClipFiles[7], and 0 is not a valid clip.
const Blob& fileOf(int clip) {
  return *soundClipFiles[clip - 1];
}

class SoundClips : public testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its driver from the environment when audio starts, so this must come before
    // openAudio(). The dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(openAudio());
  }
  void TearDown() override { closeAudio(); }
};

TEST_F(SoundClips, FilesCarryTheirFormat) {
  for (const ClipRow& row : kClips) {
    SCOPED_TRACE(testing::Message() << "clip " << row.clip);
    WaveHeader h;
    ASSERT_TRUE(test::readWaveHeader(fileOf(row.clip), h));
    EXPECT_EQ(fileOf(row.clip).size, row.fileBytes);
    EXPECT_EQ(h.formatTag, row.formatTag);
    EXPECT_EQ(h.rate, row.rate);
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.blockAlign, row.blockAlign);
    EXPECT_EQ(h.samplesPerBlock, row.samplesPerBlock);
    EXPECT_EQ(h.bitsPerSample, row.formatTag == 1 ? 8 : 4);
    // PCM needs no fact chunk; the ADPCM files carry one with the sample count.
    EXPECT_EQ(h.factCount, row.formatTag == 1 ? -1 : row.samples);
    if (row.formatTag == 1) {
      EXPECT_EQ(h.dataBytes, static_cast<std::size_t>(row.samples));
    }
  }
}

TEST_F(SoundClips, AdpcmFormatExtensionsAreTheStandardOnes) {
  // Weights in 1/256ths for the last sample and the one before it: {512, -256} predicts twice the
  // last minus the one before, a straight line.
  const int standardPairs[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                   {240, 0}, {460, -208}, {392, -232}};
  for (const ClipRow& row : kClips) {
    if (row.formatTag == 1) continue;
    SCOPED_TRACE(testing::Message() << "clip " << row.clip);
    WaveHeader h;
    ASSERT_TRUE(test::readWaveHeader(fileOf(row.clip), h));
    // Little-endian and signed: the bytes 00 FF make 0xFF00, which the cast turns into -256.
    auto word = [&](std::size_t at) {
      return static_cast<std::int16_t>(h.format[at] | h.format[at + 1] << 8);
    };
    if (row.formatTag == 2) {
      // 18 fixed bytes and 32 of extension. Asserted because the loop's last word, at 24 + 4 x 6 =
      // 48, ends exactly at byte 50.
      ASSERT_EQ(h.formatBytes, 50u);
      EXPECT_EQ(word(16), 32);  // extension bytes
      ASSERT_EQ(word(20), 7);   // coefficient pairs
      for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(word(22 + 4 * i), standardPairs[i][0]) << "pair " << i;
        EXPECT_EQ(word(24 + 4 * i), standardPairs[i][1]) << "pair " << i;
      }
    } else {
      ASSERT_EQ(h.formatBytes, 20u);
      EXPECT_EQ(word(16), 2);
    }
  }
}

TEST_F(SoundClips, DecodeToTheirSampleCount) {
  for (const ClipRow& row : kClips) {
    SCOPED_TRACE(testing::Message() << "clip " << row.clip);
    AudioClip clip;
    ASSERT_TRUE(loadAudioClip(fileOf(row.clip), clip)) << audioError();
    EXPECT_EQ(clip.sourceFrames, row.samples);
    EXPECT_EQ(clip.sourceRate, row.rate);
    EXPECT_EQ(clip.sourceChannels, 1);
    if (row.rate == kOutputRate) {
      EXPECT_EQ(clip.frames, row.samples);
    } else {
      EXPECT_NEAR(clip.frames, row.samples * (kOutputRate / row.rate), 2);
    }
  }
}

TEST_F(SoundClips, FullRateClipsKeepEverySampleValue) {
  for (const ClipRow& row : kClips) {
    if (row.rate != kOutputRate) continue;
    SCOPED_TRACE(testing::Message() << "clip " << row.clip);
    WaveHeader h;
    ASSERT_TRUE(test::readWaveHeader(fileOf(row.clip), h));
    std::vector<std::int16_t> expected = test::decodeMonoWave(h);
    // The reference decoder ignores the fact count and may return extra samples from the last
    // block; only the first row.samples are compared.
    ASSERT_GE(expected.size(), static_cast<std::size_t>(row.samples));
    AudioClip clip;
    ASSERT_TRUE(loadAudioClip(fileOf(row.clip), clip)) << audioError();
    const std::int16_t* played = audioClipSamples(clip);
    ASSERT_NE(played, nullptr);
    // Must hold before the loop, which reads 2 x row.samples values through a bare pointer.
    ASSERT_EQ(clip.frames, row.samples);
    int differing = 0;
    for (int i = 0; i < row.samples; ++i) {
      // The mono sample must appear unchanged on both sides of its frame. Differences are counted,
      // so a bad clip reports one failure instead of thousands.
      differing += played[2 * i] != expected[i] || played[2 * i + 1] != expected[i];
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(SoundClips, AreCleanAndBelowFullScale) {
  for (const ClipRow& row : kClips) {
    SCOPED_TRACE(testing::Message() << "clip " << row.clip);
    WaveHeader h;
    ASSERT_TRUE(test::readWaveHeader(fileOf(row.clip), h));
    std::vector<std::int16_t> samples = test::decodeMonoWave(h);
    ASSERT_GE(samples.size(), static_cast<std::size_t>(row.samples));
    // Cuts what was decoded past the fact count, so that back() below is the clip's own last
    // sample.
    samples.resize(row.samples);
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767 * 95 / 100);  // headroom for sounds that overlap
    EXPECT_GT(peak, 32767 / 4);         // and loud enough to hear
    // No click: both ends start and finish near silence.
    EXPECT_LE(std::abs(samples.front()), 512);
    EXPECT_LE(std::abs(samples.back()), 512);
  }
}

TEST_F(SoundClips, FactCountEndsClipEightBeforeItsData) {
  // Its data runs on in silence past the fact count: the decoder must stop at the count.
  WaveHeader h;
  ASSERT_TRUE(test::readWaveHeader(fileOf(8), h));
  const std::vector<std::int16_t> all = test::decodeMonoWave(h);
  // Without surplus samples the comparison below would pass even if the loader ignored the fact
  // count.
  ASSERT_GT(all.size(), static_cast<std::size_t>(h.factCount));
  AudioClip clip;
  ASSERT_TRUE(loadAudioClip(fileOf(8), clip));
  EXPECT_EQ(clip.sourceFrames, h.factCount);
}

TEST_F(SoundClips, BrokenFilesDoNotLoad) {
  const Blob& good = fileOf(9);
  std::vector<unsigned char> bytes(good.data, good.data + good.size);
  struct Case {
    const char* what;
    std::size_t keep;
    int corruptAt;  // -1: the bytes are kept as they are
  };
  // Clip 9's chunks set these offsets: 12 bytes of RIFF header, 8 + 50 of `fmt ` and 8 + 4 of
  // `fact` end at 82, so keeping 90 - 8 bytes drops the `data` chunk whole. 30 bytes end inside
  // the `fmt ` body, which starts at 20 with the format tag. Bytes 0 and 8 begin the words RIFF
  // and WAVE.
  const Case cases[] = {
      {"empty", 0, -1},           {"header cut short", 30, -1}, {"data chunk missing", 90 - 8, -1},
      {"not RIFF", good.size, 0}, {"not WAVE", good.size, 8},   {"unknown encoding", good.size, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> copy(bytes.begin(), bytes.begin() + c.keep);
    // Flips one bit, which always changes the byte: the format tag 2 becomes 0x42.
    if (c.corruptAt >= 0) copy[c.corruptAt] ^= 0x40;
    AudioClip clip;
    EXPECT_FALSE(loadAudioClip(Blob{copy.data(), copy.size()}, clip));
    // A failed load must leave a clip that the other calls can be given and will refuse.
    EXPECT_EQ(clip.handle, -1);
    EXPECT_EQ(audioClipSamples(clip), nullptr);
    EXPECT_EQ(playAudioClip(clip), -1);
    EXPECT_STRNE(audioError(), "");
  }
}

}  // namespace
}  // namespace brackleton
