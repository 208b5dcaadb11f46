/*
 * Builds small songs, writes them to module images with modfile::Write, sometimes changes bytes of
 * an image, and checks what LoadModule makes of it. An accepted load fills the player's header
 * with addresses that point into the image, so the image buffer has to stay in place while the
 * player is used. Delta decoding rewrites sample data in that same buffer, while a refused image
 * must come back unchanged and leave the player with a cleared header. Some tests go on to
 * StartPlayback and then RenderFrames or ProcessTick, to see how the loaded or refused state
 * behaves in play. The players are static, so within a test the state of one load is still there
 * when the next begins.
 */
#include "modplayer/loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/commands.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"

namespace brackleton {
namespace {

using modfile::Entry;
using modfile::Instrument;
using modfile::Pattern;
using modfile::Sample;
using modfile::Song;

// Stores the value low byte first, the order ReadU32 takes it back in: 257 becomes 1, 1, 0, 0.
// Nothing checks the range, so at + 3 must lie inside the image.
void Put32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Two instruments (8-bit and 16-bit), two patterns.
Song TwoInstrumentSong(std::uint16_t flags) {
  Song song;
  song.flags = flags;
  song.orders = {0, 1, 1};
  // The 8-bit sample takes five bytes in the image, four values and a trailing 0, and the 16-bit
  // data follow directly. Offsets in the tests below are counted from this layout, so changing the
  // sample lengths moves them.
  song.instruments = {
      Instrument{.samples = {Sample{.data = {10, -20, 30, -40}}}},
      Instrument{.samples = {Sample{.data = {1000, -2000, 3000, 300, 200},
                                    .loopStart = 1,
                                    .flags = kSample16Bit | kForwardLoop}}},
  };
  // Only these two patterns and two instruments exist, so index 2 is the first empty entry in
  // either table.
  song.patterns = {{.rowCount = 4, .rows = {{Entry{.channel = 0, .note = 49, .instrument = 1}}}},
                   {.rowCount = 2}};
  return song;
}

// Checks the player's copy of the header against values the song leaves at the writer's defaults
// (channels, speed, tempo, periods) and against offsets read back from the image.
TEST(LoadModule, CopiesHeaderAndTurnsOffsetsIntoAddresses) {
  std::vector<std::uint8_t> image = modfile::Write(TwoInstrumentSong(kLinearPeriods));
  static ModulePlayer player;
  const LoadResult result = LoadModule(player, image.data(), image.size());
  ASSERT_TRUE(result.accepted) << result.reason;
  EXPECT_EQ(result.reason, nullptr);
  const ModuleHeader& h = player.header;
  EXPECT_EQ(h.channelCount, 8u);
  EXPECT_EQ(h.initialSpeed, 5);
  EXPECT_EQ(h.initialTempo, 125);
  EXPECT_EQ(h.songLength, 3u);
  EXPECT_EQ(h.instrumentCount, 2u);
  EXPECT_EQ(h.orderList[1], 1);
  EXPECT_EQ(h.lowestPeriod, -18432);
  EXPECT_EQ(h.highestPeriod, 24576);
  // The writer lays the first instrument right after the header.
  EXPECT_EQ(h.instruments[0], image.data() + kHeaderSize);
  // The expected address is worked out from the offset that the image holds after the load, so the
  // comparison depends on the loader keeping its addresses in the player and not writing them back
  // over the table.
  for (int n = 0; n < 2; ++n)
    EXPECT_EQ(h.instruments[n],
              image.data() + ReadU32(image.data() + header::kInstrumentOffsets + 4 * n));
  for (int p = 0; p < 2; ++p)
    EXPECT_EQ(h.patterns[p],
              image.data() + ReadU32(image.data() + header::kPatternOffsets + 4 * p));
  EXPECT_EQ(h.patterns[2], nullptr);
  EXPECT_EQ(h.instruments[2], nullptr);
  // Item 0 is the 8-bit sample at the start of the data. Item 1 is the 16-bit sample, which begins
  // after the whole 8-bit block, here five bytes further on.
  EXPECT_EQ(h.sampleData[0], image.data() + h.sampleDataOffset);
  EXPECT_EQ(h.sampleData[1], image.data() + h.sampleDataOffset + h.sampleData8Size);
  EXPECT_EQ(h.sampleData[2], nullptr);
  // The image's own tables stay offsets.
  EXPECT_EQ(ReadU32(image.data() + header::kInstrumentOffsets), kHeaderSize);
  EXPECT_EQ(player.masterVolume, 64);
  EXPECT_EQ(player.playing, 0);
  // Position 64 of the first table is the peak of the sine. A nonzero value here shows the tables
  // were built; the refused modules below are expected to leave it at 0.
  EXPECT_EQ(player.waveTables[64], 64);
}

// Writes the same song with and without delta coding, so the plain image serves as the expected
// result of decoding the other one in place.
TEST(LoadModule, DecodesDeltasOnceAndClearsTheFlagInTheImageOnly) {
  std::vector<std::uint8_t> image = modfile::Write(TwoInstrumentSong(kLinearPeriods | kDeltaCoded));
  const std::vector<std::uint8_t> plain = modfile::Write(TwoInstrumentSong(kLinearPeriods));
  // The std::equal calls below get no end for the plain image, so they may only run if both images
  // have the same length.
  ASSERT_EQ(image.size(), plain.size());
  static ModulePlayer player;
  ASSERT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  // The image loses the flag because its data are now plain; the player's header still shows the
  // flags as they were before decoding. If the image kept the flag, a second load would sum the
  // values again and ruin them.
  EXPECT_EQ(ReadU16(image.data() + header::kFlags), kLinearPeriods);
  EXPECT_EQ(player.header.flags, kLinearPeriods | kDeltaCoded);
  const std::size_t data = player.header.sampleDataOffset;
  // 8-bit: 10, -20, 30, -40 and the trailing 0; 16-bit: five values and the loop copy.
  EXPECT_EQ(static_cast<std::int8_t>(image[data + 1]), -20);
  // Five bytes of 8-bit data come first and a 16-bit value takes two, so 5 + 2 is the second
  // 16-bit value.
  EXPECT_EQ(ReadS16(image.data() + data + 5 + 2), -2000);
  EXPECT_TRUE(std::equal(image.begin() + static_cast<std::ptrdiff_t>(data), image.end(),
                         plain.begin() + static_cast<std::ptrdiff_t>(data)));
  // A second load finds the flag clear and leaves the decoded data alone.
  ASSERT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  EXPECT_TRUE(std::equal(image.begin() + static_cast<std::ptrdiff_t>(data), image.end(),
                         plain.begin() + static_cast<std::ptrdiff_t>(data)));
  // The header copy is taken afresh on each load, so it now shows the flags the first load left in
  // the image.
  EXPECT_EQ(player.header.flags, kLinearPeriods);
}

// Uses neighbouring values at the ends of the 8-bit and 16-bit ranges, whose differences do not
// fit the type and come out right only if both coding and decoding wrap.
TEST(LoadModule, DeltaRunningValuesCarryAcrossSamplesAndWrap) {
  Song song;
  song.flags = kLinearPeriods | kDeltaCoded;
  song.instruments = {
      Instrument{.samples = {Sample{.data = {127, -128}}, Sample{.data = {-1, 100}},
                             Sample{.data = {32767, -32768, 5}, .flags = kSample16Bit}}}};
  song.patterns = {{.rowCount = 1}};
  std::vector<std::uint8_t> image = modfile::Write(song);
  const std::size_t data = ReadU32(image.data() + header::kSampleDataOffset);
  // Stored differences: 127, 127 - 128 wraps to 1 ... the running value crosses samples.
  EXPECT_EQ(image[data + 0], 127);
  // -128 - 127 is -255, which is 1 modulo 256. Decoding adds it back: 127 + 1 is 128, which read
  // as a signed byte is -128.
  EXPECT_EQ(image[data + 1], 1);
  static ModulePlayer player;
  ASSERT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  // The zeros at index 2 and 5 are the trailing values after each sample. They are coded as
  // differences like the rest: 0 - (-128) is 128, and -128 + 128 gives 0 again.
  const std::int8_t expected8[] = {127, -128, 0, -1, 100, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(static_cast<std::int8_t>(image[data + i]), expected8[i]) << i;
  const std::int16_t expected16[] = {32767, -32768, 5, 0};
  // The 16-bit values start after the six 8-bit ones, hence data + 6, and lie two bytes apart.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(ReadS16(image.data() + data + 6 + 2 * i), expected16[i]) << i;
}

TEST(LoadModule, RefusesBadMagicAndStaysSilent) {
  std::vector<std::uint8_t> image = modfile::Write(TwoInstrumentSong(kLinearPeriods));
  const char* magics[] = {"MXM\1", "XM\0\0", "mxm\0"};
  for (const char* magic : magics) {
    // Copies a fixed four bytes because the magics contain zero bytes, where a string copy would
    // stop early.
    std::memcpy(image.data(), magic, 4);
    static ModulePlayer player;
    // A value other than 64 is set before each load, so finding 64 afterwards shows that a refused
    // load resets the player too.
    player.masterVolume = 12;
    const LoadResult result = LoadModule(player, image.data(), image.size());
    EXPECT_FALSE(result.accepted) << magic;
    // Must stop the test on null, since the next line builds a std::string from the pointer.
    ASSERT_NE(result.reason, nullptr);
    EXPECT_NE(std::string(result.reason).find("magic"), std::string::npos);
    EXPECT_EQ(player.masterVolume, 64);
    EXPECT_EQ(player.header.channelCount, 0u);
    EXPECT_EQ(player.waveTables[64], 0) << "no waveform tables for a refused module";
    // Starting the refused song does nothing; rendering gives silence and runs no tick.
    StartPlayback(player, 0);
    EXPECT_EQ(player.playing, 0);
    // Two values a frame make 64 for 32 frames. The 7s show that silence is really written as
    // zeros and the buffer is not just left alone.
    std::vector<std::int32_t> out(64, 7);
    RenderFrames(player, 32, out.data());
    for (std::int32_t v : out) EXPECT_EQ(v, 0);
    EXPECT_EQ(player.tickCounter, 0);
  }
}

// Loads a second module over a player that is still playing, with no stop in between, so
// LoadModule itself has to clear the playback state, the channels and the old addresses.
TEST(LoadModule, SecondModuleClearsTheFirstOnesState) {
  std::vector<std::uint8_t> first = modfile::Write(TwoInstrumentSong(kLinearPeriods));
  static ModulePlayer player;
  ASSERT_TRUE(LoadModule(player, first.data(), first.size()).accepted);
  StartPlayback(player, 0);
  player.masterVolume = 20;
  std::vector<std::int32_t> out(2 * 2000);
  RenderFrames(player, 2000, out.data());
  // Confirms that the first song really reached its note. Otherwise the check for instrument 0
  // after the second load would prove nothing.
  EXPECT_EQ(player.channels[0].instrumentNumber, 1);
  // Has no instruments, so an address left over from the first image would show up in
  // header.instruments[0].
  Song small;
  small.channelCount = 2;
  small.patterns = {{.rowCount = 1}};
  std::vector<std::uint8_t> second = modfile::Write(small);
  ASSERT_TRUE(LoadModule(player, second.data(), second.size()).accepted);
  EXPECT_EQ(player.masterVolume, 64);
  EXPECT_EQ(player.playing, 0);
  EXPECT_EQ(player.channels[0].instrumentNumber, 0);
  EXPECT_EQ(player.tickSampleCounter, 0u);
  EXPECT_EQ(player.header.channelCount, 2u);
  EXPECT_EQ(player.header.instruments[0], nullptr);
}

TEST(LoadModule, AbsentInstrumentBelowTheCountStartsNoNote) {
  Song song;
  song.instruments = {Instrument{.samples = {Sample{.data = {50, 50, 50, 50}}}},
                      Instrument{.samples = {Sample{.data = {50, 50, 50, 50}}}}};
  song.patterns = {{.rowCount = 2, .rows = {{Entry{.channel = 0, .note = 49, .instrument = 2}}}}};
  std::vector<std::uint8_t> image = modfile::Write(song);
  // The table counts from 0, so instrument 2 is the entry at 4 x 1. The offset is zeroed while the
  // instrument count stays 2, which makes this a gap below the count and not an entry above it.
  Put32(image, header::kInstrumentOffsets + 4, 0);  // instrument 2 absent
  static ModulePlayer player;
  ASSERT_TRUE(LoadModule(player, image.data(), image.size()).accepted);
  // A gap below the count gets an address whose sample count reads 0, so code that looks up a
  // counted instrument can read it without a null check. Entries above the count stay null.
  ASSERT_NE(player.header.instruments[1], nullptr);
  EXPECT_EQ(ReadU32(player.header.instruments[1] + instrument::kSampleCount), 0u);
  StartPlayback(player, 0);
  std::vector<std::int32_t> out(2 * 100);
  RenderFrames(player, 100, out.data());
  EXPECT_EQ(player.channels[0].active, 0);
}

// The offsets lie far outside the image, yet the load must accept them, as no order, count or
// sample leads to them. The player gets null for such entries and never an address made from the
// offset.
TEST(LoadModule, EntriesNothingPlaysMayHoldAnyOffset) {
  std::vector<std::uint8_t> image = modfile::Write(TwoInstrumentSong(kLinearPeriods));
  Put32(image, header::kPatternOffsets + 4 * 9, 0xFFFFFFF0u);       // no order names pattern 9
  Put32(image, header::kInstrumentOffsets + 4 * 5, 0x7FFFFFFFu);    // above the instrument count
  Put32(image, header::kSampleDataOffsets + 4 * 100, 0xFFFFFFFFu);  // no sample uses item 100
  static ModulePlayer player;
  const LoadResult result = LoadModule(player, image.data(), image.size());
  ASSERT_TRUE(result.accepted) << result.reason;
  EXPECT_EQ(player.header.patterns[9], nullptr);
  EXPECT_EQ(player.header.instruments[5], nullptr);
  EXPECT_EQ(player.header.sampleData[100], nullptr);
}

// A restart position past the song length names an entry of the 256-entry order table: the
// song continues there when the order list runs out, and keeps returning to it.
TEST(LoadModule, AcceptsARestartPositionPastTheSongUpTo255) {
  Song song;
  song.speed = 1;
  song.restartPosition = 255;
  // Order 255 is the only one that names pattern 1, so hearing that pattern's three rows shows
  // that playback went through the restart entry.
  song.orders = std::vector<std::uint8_t>(256, 0);
  song.orders[255] = 1;
  song.patterns = {{.rowCount = 2}, {.rowCount = 3}};
  std::vector<std::uint8_t> image = modfile::Write(song);
  // With length 1 the list ends after order 0. Order 1 is past the end, so play moves to 255; the
  // order after that is past the end as well, so it comes back to 255.
  Put32(image, header::kSongLength, 1);  // the writer keeps restart positions inside the song
  static ModulePlayer player;
  const LoadResult result = LoadModule(player, image.data(), image.size());
  ASSERT_TRUE(result.accepted) << result.reason;
  StartPlayback(player, 0);
  // One tick a row: pattern 0's two rows, then order 255 (pattern 1, three rows) for ever.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> heard;
  // Nine ticks cover pattern 0 once (2 rows), pattern 1 twice (3 + 3) and the first row of its
  // third pass, so the return to order 255 is seen twice.
  for (int tick = 0; tick < 9; ++tick) {
    ProcessTick(player);
    heard.emplace_back(player.orderPosition, player.row);
  }
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {0, 0}, {0, 1}, {255, 0}, {255, 1}, {255, 2}, {255, 0}, {255, 1}, {255, 2}, {255, 0}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(player.rowCount, 3u);
}

// Each malformed image is refused with a reason, and nothing in it is changed.
// The rules choose the table every command runs from; a value no rules have is refused, so
// a module made for rules to come never plays by the wrong ones.
TEST(LoadModule, TheRulesChooseTheCommandTable) {
  static ModulePlayer player;
  // Runs through every value the rules field can hold, not just the known ones, so both the
  // accepted and the refused side of kHighestRules are covered.
  for (unsigned rules = 0; rules <= kRulesMask >> kRulesShift; ++rules) {
    // The MOD rules play Amiga periods only.
    const std::uint16_t periods = rules == kRulesMod ? 0 : kLinearPeriods;
    std::vector<std::uint8_t> image = modfile::Write(TwoInstrumentSong(periods));
    const std::uint16_t flags =
        WithRules(ReadU16(image.data() + header::kFlags), static_cast<std::uint8_t>(rules));
    // The flags take two bytes, low byte first. Both are stored so that the image holds exactly
    // what WithRules returned.
    image[header::kFlags] = static_cast<std::uint8_t>(flags);
    image[header::kFlags + 1] = static_cast<std::uint8_t>(flags >> 8);
    const LoadResult result = LoadModule(player, image.data(), image.size());
    if (rules > kHighestRules) {
      EXPECT_FALSE(result.accepted) << rules;
      EXPECT_EQ(
          std::string(result.reason ? result.reason : ""),
          "rules " + std::to_string(rules) + " are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)");
      continue;
    }
    ASSERT_TRUE(result.accepted) << result.reason;
    EXPECT_EQ(player.rules, rules);
    // The order of the conditions does not matter, as the rules values differ; CommandTable is
    // what remains for rules 0. A new set of rules needs its own branch here, or it would be
    // compared with that table.
    const CommandTableEntries& table = rules == kRulesXm    ? XmCommandTable
                                       : rules == kRulesMod ? ModCommandTable
                                       : rules == kRulesS3m ? S3mCommandTable
                                                            : CommandTable;
    EXPECT_EQ(player.commandTable, table.data());
    // The rules bits remain in the header's flags, so they are masked out before the period bit is
    // compared.
    EXPECT_EQ(player.header.flags & ~kRulesMask, periods);
  }
}

// Each case spoils a sound image in one respect and expects a refusal. Where another check could
// refuse the same image, the case also gives a part of the reason, so that it cannot pass on the
// wrong check.
TEST(LoadModule, RefusesHostileModulesWithAReason) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    const char* says = "";  // part of the reason, where another check could refuse it too
  };
  // These helpers read offsets out of the image they are given, so a case has to call them before
  // it overwrites the table entry they use.
  const auto pattern0 = [](const std::vector<std::uint8_t>& im) {
    return ReadU32(im.data() + header::kPatternOffsets);
  };
  const auto instrument1 = [](const std::vector<std::uint8_t>& im) {
    return ReadU32(im.data() + header::kInstrumentOffsets);
  };
  const auto sample1 = [&](const std::vector<std::uint8_t>& im) {
    return instrument1(im) + instrument::kSampleHeaders;
  };
  const Case cases[] = {
      {"shorter than the header", [](auto& im) { im.resize(kHeaderSize - 1); }},
      {"channel count 0", [](auto& im) { Put32(im, header::kChannelCount, 0); }},
      {"channel count 33", [](auto& im) { Put32(im, header::kChannelCount, 33); }},
      {"song length 0", [](auto& im) { Put32(im, header::kSongLength, 0); }},
      {"song length 257", [](auto& im) { Put32(im, header::kSongLength, 257); }},
      {"restart position 256", [](auto& im) { Put32(im, header::kRestartPosition, 256); },
       "restart position"},
      {"restart entry names a missing pattern",
       [](auto& im) {
         // Position 200 is a valid index into the 256-entry order table, though past the song
         // length. Its entry is still checked, because the song would continue there, and the song
         // has no pattern 7.
         Put32(im, header::kRestartPosition, 200);
         im[header::kOrderList + 200] = 7;
       },
       "missing pattern"},
      {"instrument count 129", [](auto& im) { Put32(im, header::kInstrumentCount, 129); }},
      {"speed 0", [](auto& im) { im[header::kInitialSpeed] = 0; }},
      {"tempo 0", [](auto& im) { im[header::kInitialTempo] = 0; }},
      {"rules 15", [](auto& im) { im[header::kFlags] |= kRulesMask; },
       "rules 15 are unknown (0 = MXM, 1 = XM, 2 = MOD, 3 = S3M)"},
      {"MOD rules with linear periods",
       [](auto& im) {
         const std::uint16_t flags = WithRules(ReadU16(im.data() + header::kFlags), kRulesMod);
         im[header::kFlags] = static_cast<std::uint8_t>(flags | kLinearPeriods);
         im[header::kFlags + 1] = static_cast<std::uint8_t>(flags >> 8);
       },
       "rules 2 (MOD) play Amiga periods"},
      {"order names a missing pattern", [](auto& im) { im[header::kOrderList + 2] = 7; }},
      {"pattern offset past the image",
       [](auto& im) { Put32(im, header::kPatternOffsets, 0xFFFFFFF0u); }},
      {"pattern of 0 rows", [&](auto& im) { Put32(im, pattern0(im), 0); }},
      {"rows run off the image", [&](auto& im) { Put32(im, pattern0(im), 0x10000000u); }},
      {"instrument offset past the image",
       [](auto& im) { Put32(im, header::kInstrumentOffsets, 0xFFFFFF00u); }},
      {"sample count past the image", [&](auto& im) { Put32(im, instrument1(im), 0x10000000u); }},
      {"sample count overflowing 32 bits",
       [&](auto& im) { Put32(im, instrument1(im), 0x10000001u); }},
      {"auto-vibrato waveform 4",
       [&](auto& im) { im[instrument1(im) + instrument::kAutoVibratoWaveform] = 4; }},
      {"envelope last point 12",
       [&](auto& im) { im[instrument1(im) + instrument::kVolumeEnvelope] = 12; }},
      {"reachable envelope loop start past the last point",
       [&](auto& im) {
         // Both bytes are needed: with the loop end at point 0 the loop can be entered, and only
         // then does a start of 5, past the last point, matter.
         im[instrument1(im) + instrument::kPanningEnvelope + envelope::kLoopEnd] = 0;
         im[instrument1(im) + instrument::kPanningEnvelope + envelope::kLoopStart] = 5;
       }},
      {"sample end past the data",
       [&](auto& im) { Put32(im, sample1(im) + sample::kEnd, 100000); }},
      // The sample's data end the image: without their last byte, the value after the last
      // one played is missing, though the data block still fits.
      {"8-bit data without the value after the last one",
       [](auto& im) {
         // The block size in the header shrinks along with the image, from five bytes to four, so
         // the block itself still fits and only the sample's need for a value after its end is
         // left to fail.
         im.pop_back();
         Put32(im, header::kSampleData8Size, ReadU32(im.data() + header::kSampleData8Size) - 1);
       },
       "sample data lie outside the image"},
      {"sample end of 2^32 - 1",
       [&](auto& im) { Put32(im, sample1(im) + sample::kEnd, 0xFFFFFFFFu); }},
      {"looped sample with an empty loop",
       [&](auto& im) {
         // The sample has four values, so a loop that starts at 4 has nothing left to repeat. The
         // ping-pong case goes further and starts at 9, past the end.
         im[sample1(im) + sample::kFlags] = kForwardLoop;
         Put32(im, sample1(im) + sample::kLoopStart, 4);
       }},
      {"ping-pong loop starting past its end",
       [&](auto& im) {
         im[sample1(im) + sample::kFlags] = kPingPongLoop;
         Put32(im, sample1(im) + sample::kLoopStart, 9);
       }},
      {"reserved backwards bit", [&](auto& im) { im[sample1(im) + sample::kFlags] = kBackwards; }},
      {"sample data index 2048", [&](auto& im) { im[sample1(im) + sample::kDataIndex + 1] = 8; }},
      {"sample data item missing", [&](auto& im) { im[sample1(im) + sample::kDataIndex] = 5; }},
      {"sample data offset past the image",
       [](auto& im) { Put32(im, header::kSampleDataOffsets, 0xFFFFFFFFu); }},
      {"16-bit reading past the image",
       [&](auto& im) { im[sample1(im) + sample::kFlags] = kSample16Bit; }},
      {"data block past the image",
       [](auto& im) { Put32(im, header::kSampleData8Size, 0x7FFFFFFFu); }},
      {"16-bit count past the image",
       [](auto& im) { Put32(im, header::kSampleData16Count, 0x80000000u); }},
      {"delta-coded block over the header",
       [](auto& im) {
         // The flag is part of the fault: decoding writes to the block in place, so a block laid
         // over the header or a pattern would have those bytes changed.
         im[header::kFlags] |= kDeltaCoded;
         Put32(im, header::kSampleDataOffset, 16);
       }},
      {"delta-coded block over a pattern",
       [&](auto& im) {
         im[header::kFlags] |= kDeltaCoded;
         Put32(im, header::kSampleDataOffset, pattern0(im));
       }},
  };
  for (const Case& c : cases) {
    // A fresh song for each case keeps one case's damage out of the next. The cases rely on its
    // shape: three orders, two patterns, and one instrument with a single 8-bit sample of four
    // values.
    Song song;
    song.flags = kLinearPeriods;
    song.orders = {0, 1, 0};
    song.instruments = {Instrument{.samples = {Sample{.data = {1, 2, 3, 4}}}}};
    song.patterns = {{.rowCount = 2, .rows = {{Entry{.channel = 1, .note = 49, .instrument = 1}}}},
                     {.rowCount = 1}};
    std::vector<std::uint8_t> image = modfile::Write(song);
    static ModulePlayer player;
    // Loading the untouched image first shows that a later refusal comes from the spoiled bytes.
    // It also fills the player, so the channel count of 0 at the end must come from the refused
    // load.
    ASSERT_TRUE(LoadModule(player, image.data(), image.size()).accepted)
        << "the sound module, for " << c.name;
    c.spoil(image);
    // Taken after the spoiling and before the load, so the comparison below sees only what
    // LoadModule did. It matters most for the delta-coded cases, where a check made after decoding
    // had begun would leave altered bytes.
    const std::vector<std::uint8_t> before = image;
    const LoadResult result = LoadModule(player, image.data(), image.size());
    EXPECT_FALSE(result.accepted) << c.name;
    EXPECT_NE(result.reason, nullptr) << c.name;
    // A null reason has already been reported by the line above; the guard keeps strlen and
    // std::string from being given a null pointer, so the remaining cases still run.
    if (result.reason != nullptr) {
      EXPECT_GT(std::strlen(result.reason), 8u) << c.name;
      EXPECT_NE(std::string(result.reason).find(c.says), std::string::npos)
          << c.name << ": " << result.reason;
    }
    EXPECT_EQ(image, before) << c.name << ": a refused image is left as it was";
    EXPECT_EQ(player.header.channelCount, 0u) << c.name;
  }
}

}  // namespace
}  // namespace brackleton
