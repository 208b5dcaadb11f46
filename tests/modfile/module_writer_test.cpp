/*
 * Checks the module writer from three sides: the exact bytes it lays down, the songs it turns
 * down, and the trip through the reader and back. One small song serves all three, so the offsets,
 * counts and decoded values expected in the tests follow from its samples and patterns. The layout
 * test measures the image first and then loads it, to show that the player's loader agrees with
 * the writer. The refusal test damages one thing at a time in a fresh copy of the song, and the
 * last test varies only the header flags.
 */
#include "modfile/module_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "modfile/module_reader.h"
#include "modplayer/loader.h"
#include "modplayer/module_format.h"

namespace brackleton::modfile {
namespace {

// Two instruments (an 8-bit forward loop with a sustained envelope, a 16-bit ping-pong loop
// and an 8-bit one-shot), three patterns, an order list that repeats one.
Song Example() {
  Song song;
  song.orders = {0, 1, 1, 2};
  // With four orders, 0 to 3 are valid positions; the refusal test uses 4, the first one past
  // them.
  song.restartPosition = 1;
  Instrument lead{
      .samples = {Sample{.data = {5, 10, 15, 20}, .loopStart = 1, .flags = kForwardLoop}}};
  // The 1 after the three points is the sustain point, which the layout test finds again in the
  // instrument record.
  lead.volumeEnvelope = {{{4, 64}, {8, 40}, {0, 0}}, 1};
  lead.fadeout = 512;
  Instrument bass{
      .samples = {
          Sample{
              .data = {1000, -1000, 2000}, .loopStart = 0, .flags = kSample16Bit | kPingPongLoop},
          Sample{.data = {-7, 7}, .volume = 30, .pan = 200, .relativePitch = -300}}};
  for (int n = 48; n < 96; ++n) bass.noteToSample[n] = 1;
  song.instruments = {lead, bass};
  // A pattern may list fewer rows than its row count: the first gives one of its 2 rows and the
  // second none of its 64. The writer fills in the rest as empty rows.
  song.patterns = {
      {.rowCount = 2,
       .rows = {{Entry{.channel = 0, .note = 49, .instrument = 1},
                 Entry{.channel = 3, .volume = 0x40, .effect = 0x0F, .parameter = 6}}}},
      {.rowCount = 64},
      {.rowCount = 1, .rows = {{Entry{.channel = 7, .note = kKeyOffNote}}}}};
  return song;
}

TEST(ModuleWriter, WritesWhatTheLoaderAcceptsInTheGamesLayout) {
  const Song song = Example();
  std::vector<std::uint8_t> image = Write(song);
  const std::uint8_t* im = image.data();
  // Header, instrument records with their sample headers, patterns back to back, data.
  const std::uint32_t first = kHeaderSize;
  // An instrument record takes 256 bytes and each sample header 16, so the first instrument, with
  // one sample, takes 272 and the second, with two, takes 288.
  const std::uint32_t second = first + 256 + 16;
  EXPECT_EQ(ReadU32(im + header::kInstrumentOffsets), first);
  EXPECT_EQ(ReadU32(im + header::kInstrumentOffsets + 4), second);
  const std::uint32_t pattern0 = second + 256 + 2 * 16;
  EXPECT_EQ(ReadU32(im + header::kPatternOffsets), pattern0);
  // Pattern 0: row count, then channel 0 note and instrument, channel 3 volume and effect, end; an
  // empty row.
  const std::vector<std::uint8_t> rows0 = {0x20, 49, 1, 0xC3, 0x40, 0x0F, 6, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(im + pattern0 + 4, im + pattern0 + 4 + rows0.size()), rows0);
  const std::uint32_t pattern1 = pattern0 + 4 + static_cast<std::uint32_t>(rows0.size());
  EXPECT_EQ(ReadU32(im + header::kPatternOffsets + 4), pattern1);
  // Each of the 64 empty rows is a single 0 byte, after the 4 bytes of the row count.
  const std::uint32_t pattern2 = pattern1 + 4 + 64;
  EXPECT_EQ(ReadU32(im + header::kPatternOffsets + 8), pattern2);
  EXPECT_EQ(ReadU32(im + header::kSampleDataOffset), pattern2 + 4 + 4);  // 0x27 97 0, then 0
  // Each sample is stored with one value more than it has: 4 + 1 and 2 + 1 here, and 3 + 1 for the
  // 16-bit one, which is counted in values, not bytes.
  EXPECT_EQ(ReadU32(im + header::kSampleData8Size), 5u + 3u);
  EXPECT_EQ(ReadU32(im + header::kSampleData16Count), 4u);
  EXPECT_EQ(ReadU16(im + header::kFlags), kLinearPeriods | kDeltaCoded);
  EXPECT_EQ(ReadU32(im + header::kPatternCount), 3u);
  // The envelope's last point comes from its points; no envelope is the neutral point.
  EXPECT_EQ(im[first + instrument::kVolumeEnvelope + envelope::kLastPoint], 2);
  EXPECT_EQ(im[first + instrument::kVolumeEnvelope + envelope::kSustainPoint], 1);
  EXPECT_EQ(im[second + instrument::kPanningEnvelope + envelope::kLastPoint], 0);
  // Two bytes into the first point lies its value; 32 is the neutral panning.
  EXPECT_EQ(ReadU16(im + second + instrument::kPanningEnvelope + envelope::kPoints + 2), 32);
  EXPECT_EQ(ReadS16(im + second + instrument::kSampleHeaders + 16 + sample::kRelativePitch), -300);
  EXPECT_EQ(im[second + instrument::kNoteToSample + 48], 1);

  // The byte checks above come first because the loader is handed this image itself, not a copy,
  // and the samples are read decoded from here on.
  static ModulePlayer player;
  const LoadResult result = LoadModule(player, image.data(), image.size());
  ASSERT_TRUE(result.accepted) << result.reason;
  // Decoded: each sample's values, then the loop start's value or 0 after a one-shot end.
  const auto* data8 = reinterpret_cast<const std::int8_t*>(player.header.sampleData[0]);
  // Samples are numbered through the whole song, so 0 is the first instrument's, and 1 and 2 are
  // the second's. The fifth value repeats the one at loop start 1, which is 10.
  EXPECT_EQ(std::vector<int>(data8, data8 + 5), (std::vector<int>{5, 10, 15, 20, 10}));
  const auto* oneShot = reinterpret_cast<const std::int8_t*>(player.header.sampleData[2]);
  EXPECT_EQ(std::vector<int>(oneShot, oneShot + 3), (std::vector<int>{-7, 7, 0}));
  const std::uint8_t* data16 = player.header.sampleData[1];
  EXPECT_EQ(ReadS16(data16 + 2), -1000);
  // Byte 6 is the fourth 16-bit value, one past the sample's three: the loop starts at 0, so it
  // repeats 1000.
  EXPECT_EQ(ReadS16(data16 + 6), 1000);
}

TEST(ModuleWriter, RefusesWhatTheFormatCannotHoldWithWhereAndWhy) {
  struct Case {
    std::function<void(Song&)> spoil;
    std::string says;
  };
  // The messages count instruments from 1 but orders, patterns, rows and samples from 0, so a
  // change to instruments[0] must be reported as instrument 1. Many cases sit just past a limit,
  // such as 257 orders, 13 envelope points or the value 128 in an 8-bit sample.
  const Case cases[] = {
      {[](Song& s) { s.channelCount = 33; }, "song: channel count"},
      {[](Song& s) { s.speed = 0; }, "speed is 0"},
      {[](Song& s) { s.flags = WithRules(s.flags, kHighestRules + 1); },
       "song: rules " + std::to_string(kHighestRules + 1) + " are unknown"},
      {[](Song& s) { s.orders.assign(257, 0); }, "order list"},
      {[](Song& s) { s.restartPosition = 4; }, "restart position"},
      {[](Song& s) { s.orders[3] = 3; }, "order 3: names pattern 3"},
      {[](Song& s) { s.instruments.resize(129); }, "more than 128 instruments"},
      {[](Song& s) { s.patterns[2].rowCount = 0; }, "pattern 2: has no rows"},
      {[](Song& s) { s.patterns[2].rows.resize(2); }, "more rows than its row count"},
      {[](Song& s) { s.patterns[0].rows[0][1].channel = 8; }, "pattern 0, row 0: channel 8"},
      {[](Song& s) { s.patterns[0].rows[0][1].channel = 0; }, "ascending channel order"},
      {[](Song& s) { s.patterns[2].rows[0][0].note = 98; }, "note is not 0..97"},
      {[](Song& s) { s.patterns[0].rows[0][1].parameter = 256; }, "effect or parameter"},
      {[](Song& s) {
         s.instruments[0].volumeEnvelope.points.resize(13, {1, 0});
       },
       "instrument 1, volume envelope: has more than 12"},
      {[](Song& s) { s.instruments[0].volumeEnvelope.sustainPoint = 3; }, "sustain point"},
      {[](Song& s) {
         // This envelope has only its one neutral point, so point 1 does not exist. A start after
         // the end is not itself the reason for the refusal.
         s.instruments[1].panningEnvelope.loopEnd = 0;
         s.instruments[1].panningEnvelope.loopStart = 1;
       },
       "panning envelope: loop start is not one of its points"},
      {[](Song& s) { s.instruments[0].autoVibratoWaveform = 4; }, "auto-vibrato waveform"},
      {[](Song& s) { s.instruments[0].samples[0].loopStart = 4; },
       "instrument 1, sample 0: loop starts at or past its end"},
      {[](Song& s) { s.instruments[0].samples[0].flags = kForwardLoop | kPingPongLoop; },
       "both loop kinds"},
      {[](Song& s) { s.instruments[0].samples[0].flags = kBackwards; }, "flags other than"},
      {[](Song& s) { s.instruments[1].samples[1].data[0] = 128; },
       "instrument 2, sample 1: value 128"},
      {[](Song& s) { s.instruments[1].samples[0].data[0] = -32769; }, "value -32769"},
      {[](Song& s) { s.instruments[0].samples.resize(2049, Sample{.data = {0}}); },
       "more than 2,048 samples"},
      {[](Song& s) { s.title = std::string(256, 'x'); }, "song title: name is longer than 255"},
      {[](Song& s) { s.instruments[1].name = "a\nb"; }, "instrument 2: name is not UTF-8"},
      {[](Song& s) { s.instruments[1].samples[1].name = "\xE9t\xE9"; },
       "instrument 2, sample 1: name is not UTF-8"},
  };
  for (const Case& c : cases) {
    // A fresh song for each case keeps one case's damage out of the next.
    Song song = Example();
    c.spoil(song);
    try {
      Write(song);
      // Reached only if the writer took the spoiled song; the failure is recorded and the
      // remaining cases still run.
      ADD_FAILURE() << "written: " << c.says;
    } catch (const WriteError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// The rules sit in the header flags beside the others: written, loaded and read back as given.
TEST(ModuleWriter, TheRulesTravelThroughTheImageAndBack) {
  for (const std::uint8_t rules : {kRulesMxm, kRulesXm, kRulesMod}) {
    Song song = Example();
    // The MOD rules play Amiga periods only.
    const std::uint16_t periods = rules == kRulesMod ? 0 : kLinearPeriods;
    song.flags = WithRules(periods | kKeepChannelPan, rules);
    std::vector<std::uint8_t> image = Write(song);
    // Looking at the image directly catches a writer and reader that misplace the rules in the
    // same way, which the round trip alone would let through.
    EXPECT_EQ(RulesOf(ReadU16(image.data() + header::kFlags)), rules);
    Warnings warnings;
    const Song back = ReadModule(image.data(), image.size(), warnings);
    EXPECT_EQ(back.flags, song.flags) << "rules " << int{rules};
    EXPECT_EQ(Write(back), image) << "rules " << int{rules};
  }
}

}  // namespace
}  // namespace brackleton::modfile
