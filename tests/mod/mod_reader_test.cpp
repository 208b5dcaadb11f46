// MOD files read and imported: the tags and the untagged layout, cells, samples, names, the
// commands written as ProTracker plays them, and the errors of files that cannot be read.
#include "mod/mod_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/module_import.h"
#include "mod/mod_import.h"
#include "modfile/module_writer.h"
#include "modplayer/module_format.h"
#include "tests/support/mod_modules/mod_builder.h"
#include "tests/support/mod_modules/mod_modules.h"
#include "xm/conversion.h"

namespace brackleton::mod {
namespace {

using testing::ModBuilder;
using testing::ModCell;
using testing::ModSample;

// Matches a part of a line, so a case gives only the words it depends on and the row or channel
// around them may vary.
bool Warned(const modfile::Warnings& w, const std::string& text) {
  for (const std::string& line : w.lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The note goes in the last channel, so finding it there again shows that the reader took the
// right number of cells to a row. With "M.K." the file is 2172 bytes: a header of 1084, one
// pattern of 1024 and 64 of sample data. Tests below cut and patch it by these offsets.
std::vector<std::uint8_t> OneNote(const std::string& tag, int channels) {
  ModBuilder b(tag, channels);
  b.sample(testing::LoopedSaw(32, 2));
  b.cell(0, 0, channels - 1, {428, 1, 0, 0});
  return b.bytes();
}

// Checks each tag three ways: the count taken from the tag alone, the format detected from the
// whole file, and the module read. Period 428 must come back as note 49 in the last channel; with
// a wrong count the cell would be looked for in the wrong place.
TEST(ModReader, TagsNameTheChannelCount) {
  const struct {
    const char* tag;
    int channels;
  } cases[] = {
      {"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"4CHN", 4},  {"6CHN", 6},  {"8CHN", 8},
      {"CD81", 8}, {"OCTA", 8}, {"OKTA", 8}, {"12CH", 12}, {"32CH", 32}, {"TDZ3", 3},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = OneNote(c.tag, c.channels);
    EXPECT_EQ(TaggedChannels(bytes.data(), bytes.size()), c.channels) << c.tag;
    EXPECT_EQ(import::DetectFormat(bytes.data(), bytes.size()).format, import::Format::kMod)
        << c.tag;
    modfile::Warnings warnings;
    const xm::Module m = ReadMod(bytes.data(), bytes.size(), warnings);
    EXPECT_EQ(m.channels, c.channels) << c.tag;
    EXPECT_EQ(m.patterns[0].at(0, c.channels - 1, c.channels).note, 49) << c.tag;
  }
}

// ProTracker's own 4-channel tags and Soundtracker's untagged layout keep ProTracker's timer
// and limits; every other tag is another tracker's, and so is a file whose sample with data
// has a loop length of 0 (ProTracker writes 1, a sample without data counts for nothing). The
// import says so in the flags.
TEST(ModReader, OnlyProTrackersFilesPlayByItsTimerAndLimits) {
  enum Extra { kNone, kZeroLoopWithData, kZeroLoopEmpty };
  // The zero loop length marks another tracker only in a tagged file that has data in that sample:
  // the same sample under the empty tag leaves the answer false, and so does an empty sample under
  // "M.K.".
  const struct {
    const char* tag;
    int channels;
    Extra extra;
    bool other;
  } cases[] = {
      {"M.K.", 4, kNone, false},
      {"M!K!", 4, kNone, false},
      {"M&K!", 4, kNone, false},
      {"N.T.", 4, kNone, false},
      {"FLT4", 4, kNone, false},
      {"", 4, kNone, false},
      {"", 4, kZeroLoopWithData, false},
      {"M.K.", 4, kZeroLoopEmpty, false},
      {"M.K.", 4, kZeroLoopWithData, true},
      {"FLT4", 4, kZeroLoopWithData, true},
      {"4CHN", 4, kNone, true},
      {"6CHN", 6, kNone, true},
      {"8CHN", 8, kNone, true},
      {"CD81", 8, kNone, true},
      {"OCTA", 8, kNone, true},
      {"12CH", 12, kNone, true},
      {"TDZ3", 3, kNone, true},
  };
  for (const auto& c : cases) {
    ModBuilder b(c.tag, c.channels);
    b.sample(testing::LoopedSaw(32, 2));
    if (c.extra != kNone) {
      // Both extras write a loop length of 0 and differ only in whether the sample has data, so a
      // differing answer can come from nothing else.
      ModSample unlooped = c.extra == kZeroLoopWithData ? testing::Sweep(64) : ModSample{};
      unlooped.loopLength = 0;
      unlooped.zeroLoopLength = true;
      b.sample(unlooped);
    }
    b.cell(0, 0, c.channels - 1, {428, 1, 0, 0});
    const std::vector<std::uint8_t> bytes = b.bytes();
    const std::string what = std::string(c.tag) + " extra " + std::to_string(c.extra);
    EXPECT_EQ(OtherTrackersFile(bytes.data(), bytes.size()), c.other) << what;
    modfile::Warnings warnings;
    const modfile::Song song = ImportMod(bytes.data(), bytes.size(), warnings);
    EXPECT_EQ((song.flags & kOtherTrackersMod) != 0, c.other) << what;
    // The rules stay those of MOD for both kinds of file; kOtherTrackersMod only tells them apart
    // within those rules.
    EXPECT_EQ(RulesOf(song.flags), kRulesMod) << what;
  }
}

// Without a tag there is only the plausibility of the header to go by, so one field out of range
// must be enough to refuse the file. Each case below spoils a single byte of a file that passes.
TEST(ModReader, TheUntaggedLayoutIsFoundLastAndOnlyWhenSane) {
  ModBuilder st("", 4);
  st.sample(testing::LoopedSaw(32, 2));
  st.cell(0, 0, 0, {428, 1, 0, 0});
  const std::vector<std::uint8_t> good = st.bytes();
  EXPECT_TRUE(LooksLikeSoundtracker(good.data(), good.size()));
  EXPECT_EQ(import::DetectFormat(good.data(), good.size()).format, import::Format::kMod);

  // The offsets follow from 15 sample headers of 30 bytes after a 20-byte title: 20 + 15 * 30 =
  // 470 is the song length, and the orders start at 472. In a sample header byte 24 is the fine
  // tune and byte 25 the volume. Order 9 would need ten patterns, 600 + 10 * 1024 = 10840 bytes,
  // and the file has 1688.
  const struct {
    const char* name;
    std::size_t at;
    std::uint8_t value;
  } spoilt[] = {
      {"a control byte in the title", 3, 0x07},
      {"a sample volume above 64", 20 + 25, 65},
      {"a fine tune, which Soundtracker lacks", 20 + 24, 3},
      {"song length 0", 470, 0},
      {"an order past pattern 63", 472, 64},
      {"an order naming a pattern the file has no room for", 473, 9},
  };
  for (const auto& s : spoilt) {
    std::vector<std::uint8_t> bytes = good;
    bytes[s.at] = s.value;
    EXPECT_FALSE(LooksLikeSoundtracker(bytes.data(), bytes.size())) << s.name;
  }
  // A signature comes first, whatever the layout after it.
  std::vector<std::uint8_t> it = good;
  // Only the first four title bytes change, to printable letters, so the rest still has the
  // untagged layout. The answer kOther therefore shows that the signature was looked at before the
  // layout.
  std::copy_n("IMPM", 4, it.begin());
  EXPECT_EQ(import::DetectFormat(it.data(), it.size()).format, import::Format::kOther);
  // Plain text has a printable title, but as a header its volume bytes would be 97, above 64, and
  // its orders 97, past 63.
  const std::vector<std::uint8_t> text(2000, 'a');
  EXPECT_EQ(import::DetectFormat(text.data(), text.size()).format, import::Format::kUnknown);
}

TEST(ModReader, CellsSamplesAndNamesAsTheFileHasThem) {
  ModBuilder b("M.K.", 4);
  b.title("a title \x81");
  // Seventeen fillers make the tuned sample number 18. That is 0x12, more than four bits hold, so
  // the cell's instrument comes back right only if both halves of the number, which a MOD cell
  // stores apart, are joined.
  for (int s = 0; s < 17; ++s) b.sample(testing::LoopedSaw(16, 1));
  ModSample tuned = testing::Sweep(1000);
  tuned.name = "by someone";
  tuned.finetune = -3;
  tuned.volume = 40;
  tuned.loopStart = 200;
  tuned.loopLength = 400;
  b.sample(tuned);
  b.cell(0, 5, 2, {113, 18, 0xE, 0x93});
  b.cell(0, 6, 1, {900, 1, 0x1, 0x00});  // between periods, below C-1
  const std::vector<std::uint8_t> bytes = b.bytes();
  modfile::Warnings warnings;
  const xm::Module m = ReadMod(bytes.data(), bytes.size(), warnings);
  // Periods become the nearest note: 113 is 23 semitones above 428, so 49 + 23 = 72. Period 900
  // lies a little under a semitone below 856, which is note 37, and so gives 36.
  const xm::Cell& c = m.patterns[0].at(5, 2, 4);
  EXPECT_EQ(c.note, 72);
  EXPECT_EQ(c.instrument, 18);
  EXPECT_EQ(c.effect, 0xE);
  EXPECT_EQ(c.parameter, 0x93);
  EXPECT_EQ(m.patterns[0].at(6, 1, 4).note, 36);
  const xm::Sample& s = m.instruments[17].samples[0];
  // A MOD fine tune step is an eighth of a semitone and XM counts 128 to the semitone, so one step
  // is 16 and -3 becomes -48.
  EXPECT_EQ(s.finetune, -3 * 16);
  EXPECT_EQ(s.volume, 40);
  EXPECT_EQ(s.type, xm::kForwardLoopType);
  EXPECT_EQ(s.loopStart, 200u);
  EXPECT_EQ(s.loopLength, 400u);
  EXPECT_EQ(s.data.size(), 1000u);
  EXPECT_EQ(s.data[1], tuned.data[1]);

  const modfile::Song song = ImportMod(bytes.data(), bytes.size(), warnings);
  // Byte 0x81 is a u with diaeresis in the DOS code page 437; the import turns the title into
  // Unicode.
  EXPECT_EQ(song.title, "a title \u00FC");
  EXPECT_EQ(song.instruments[17].name, "by someone");
  EXPECT_EQ(RulesOf(song.flags), kRulesMod);
  EXPECT_TRUE(warnings.empty()) << warnings.lines()[0];
}

// A MOD file counts loop starts and lengths in words of two bytes, and a length of one word means
// no loop. The expected numbers are in sample values, after the reader has sorted out which unit
// the file used.
TEST(ModReader, LoopsOfEachKind) {
  const struct {
    const char* name;
    std::string tag;
    int loopStart, loopLength;  // as the builder writes them
    bool patchStart;            // the start field spoilt to count bytes
    std::uint32_t start, length, size;
  } cases[] = {
      {"words", "M.K.", 200, 400, false, 200, 400, 1000},
      {"one word: no loop", "M.K.", 0, 2, false, 0, 0, 1000},
      {"a start written in bytes", "M.K.", 500, 400, true, 500, 400, 1000},
      // Soundtracker plays the loop alone.
      {"Soundtracker", "", 200, 400, false, 0, 400, 800},
  };
  for (const auto& c : cases) {
    ModBuilder b(c.tag, 4);
    ModSample s = testing::Sweep(1000);
    s.loopStart = c.loopStart;
    s.loopLength = c.loopLength;
    b.sample(s);
    std::vector<std::uint8_t> bytes = b.bytes();
    // Writes 500 itself, high byte first (0x01, 0xF4), where a count of words would be 250. Read
    // as words it would start the loop at 1000, and 1000 + 400 runs past the 1000 values; read as
    // bytes the loop ends at 900 and fits.
    if (c.patchStart) {
      bytes[20 + 26] = static_cast<std::uint8_t>(c.loopStart >> 8);
      bytes[20 + 27] = static_cast<std::uint8_t>(c.loopStart);
    }
    modfile::Warnings warnings;
    const xm::Module m = ReadMod(bytes.data(), bytes.size(), warnings);
    const xm::Sample& got = m.instruments[0].samples[0];
    EXPECT_EQ(got.loopStart, c.start) << c.name;
    EXPECT_EQ(got.loopLength, c.length) << c.name;
    EXPECT_EQ(got.type, c.length != 0 ? xm::kForwardLoopType : 0) << c.name;
    // In the Soundtracker case the 200 values before the loop are dropped: 1000 - 200 = 800 remain
    // and the loop starts at 0.
    EXPECT_EQ(got.data.size(), c.size) << c.name;
  }
}

// An eight-channel pattern is stored as two four-channel ones, the first holding channels 0 to 3
// and the second 4 to 7. The builder is therefore told 4 channels, and its patterns 0 and 1 are
// the halves of one.
TEST(ModReader, StartrekkersEightChannelsLieInTwoHalves) {
  ModBuilder b("FLT8", 4);  // written as 4-channel patterns: the halves
  b.sample(testing::LoopedSaw(32, 2));
  b.cell(0, 3, 1, {428, 1, 0, 0});
  b.cell(1, 3, 2, {214, 1, 0, 0});
  b.orders({0});
  std::vector<std::uint8_t> bytes = b.bytes();
  // The order slots name both halves' first pattern; the second half follows the first.
  ModBuilder two("FLT8", 4);
  two.sample(testing::LoopedSaw(32, 2));
  two.cell(0, 3, 1, {428, 1, 0, 0});
  two.cell(1, 3, 2, {214, 1, 0, 0});
  two.orders({0, 1});
  bytes = two.bytes();
  bytes[950] = 1;  // one order: pattern 0 of eight channels
  modfile::Warnings warnings;
  const xm::Module m = ReadMod(bytes.data(), bytes.size(), warnings);
  ASSERT_EQ(m.channels, 8);
  EXPECT_EQ(m.orders, (std::vector<std::uint8_t>{0}));
  EXPECT_EQ(m.patterns[0].at(3, 1, 8).note, 49);
  // Channel 2 of the second half is channel 4 + 2 = 6 of the whole. Period 214 is half of 428, an
  // octave up: 49 + 12 = 61.
  EXPECT_EQ(m.patterns[0].at(3, 6, 8).note, 61);
}

// ProTracker keeps no memory for these; the import writes what they do.
TEST(ModImport, CommandsWithoutMemoryAreWrittenAsTheyPlay) {
  const int none = modfile::kAbsent;
  // Period 0 stands for a cell without a note. Several commands depend on it: ED3 delays a note
  // and so vanishes without one, but becomes 0x31 with 3 beside one. 500 and 600 lose only their
  // volume slide and stay as 0x03 and 0x04. EC0 cuts at tick 0, which is the same as 0x0C with
  // volume 0.
  const struct {
    int period, effect, parameter;
    int mxmEffect, mxmParameter;
    const char* warning;
  } cases[] = {
      {0, 0x1, 0x00, none, 0, nullptr},
      {0, 0x2, 0x00, none, 0, nullptr},
      {0, 0xA, 0x00, none, 0, nullptr},
      {0, 0x5, 0x00, 0x03, 0, nullptr},
      {0, 0x6, 0x00, 0x04, 0, nullptr},
      {0, 0xE, 0x10, none, 0, nullptr},
      {0, 0xE, 0x20, none, 0, nullptr},
      {0, 0xE, 0xA0, none, 0, nullptr},
      {0, 0xE, 0xB0, none, 0, nullptr},
      {428, 0xE, 0xC0, 0x0C, 0, nullptr},
      {0, 0xE, 0xD3, none, 0, nullptr},
      {428, 0xE, 0xD3, 0x31, 3, nullptr},
      {0, 0xE, 0x01, none, 0, "E0x (the Amiga's filter)"},
      {0, 0xE, 0xF2, none, 0, "EFx (invert loop)"},
      // Kept as they are.
      {0, 0x1, 0x03, 0x01, 3, nullptr},
      {0, 0x4, 0x00, 0x04, 0, nullptr},
      {0, 0x9, 0x00, 0x09, 0, nullptr},
      {0, 0xE, 0x13, 0x25, 3, nullptr},
      {428, 0xE, 0x5F, 0x29, 15, nullptr},
  };
  for (const auto& c : cases) {
    ModBuilder b("M.K.", 4);
    b.sample(testing::LoopedSaw(32, 2));
    // Row 0 starts a note with a plain cell, so the command under test on row 1 meets a channel
    // that is already playing.
    b.cell(0, 0, 0, {428, 1, 0, 0});
    b.cell(0, 1, 0, {c.period, c.period != 0 ? 1 : 0, c.effect, c.parameter});
    const std::vector<std::uint8_t> bytes = b.bytes();
    modfile::Warnings warnings;
    const modfile::Song song = ImportMod(bytes.data(), bytes.size(), warnings);
    const modfile::Row& row = song.patterns[0].rows[1];
    const std::string name = std::to_string(c.effect) + "/" + std::to_string(c.parameter);
    // A command that was dropped from a cell with nothing else in it may leave the row with no
    // entry, so the row is tested before row[0] is read. Both an empty row and an entry without an
    // effect count as none.
    const int effect = row.empty() ? none : row[0].effect;
    EXPECT_EQ(effect, c.mxmEffect) << name;
    if (effect != none) {
      EXPECT_EQ(row[0].parameter, c.mxmParameter) << name;
    }
    // The count is checked as well as the text, so a case without a warning must stay silent and
    // the others must say one thing only.
    EXPECT_EQ(warnings.lines().size(), c.warning != nullptr ? 1u : 0u) << name;
    // The null test has to come first: Warned takes a std::string, which must not be built from a
    // null pointer.
    EXPECT_EQ(c.warning != nullptr && Warned(warnings, c.warning), c.warning != nullptr) << name;
  }
}

// The Amiga's channels go left, right, right, left, and the pattern repeats every four. The ninth
// value belongs to the first channel past the eight in use and stays at the centre, 128.
TEST(ModImport, ChannelsArePannedAsTheAmigaPansThem) {
  const std::array<std::uint8_t, 32> pans = AmigaPans(8);
  const std::vector<std::uint8_t> expected = {64, 191, 191, 64, 64, 191, 191, 64, 128};
  EXPECT_EQ(std::vector<std::uint8_t>(pans.begin(), pans.begin() + 9), expected);
  const std::vector<std::uint8_t> bytes = OneNote("8CHN", 8);
  modfile::Warnings warnings;
  const modfile::Song song = ImportMod(bytes.data(), bytes.size(), warnings);
  EXPECT_EQ(song.pans, pans);
  EXPECT_TRUE(song.flags & kKeepChannelPan);
}

// The XM import's warnings speak of a MOD song's own players, not of XM's.
TEST(ModImport, WarningsInheritedFromTheXmImportSpeakOfOtherPlayers) {
  ModBuilder b("M.K.", 4);
  ModSample saw = testing::LoopedSaw(32, 8);
  saw.finetune = 3;
  b.sample(saw);
  b.cell(0, 0, 0, {856, 1, 0, 0});
  b.cell(0, 0, 1, {428, 1, 0, 0});  // an octave apart at once
  const std::vector<std::uint8_t> bytes = b.bytes();
  modfile::Warnings warnings;
  ImportMod(bytes.data(), bytes.size(), warnings);
  const std::vector<std::string> lines = warnings.lines();
  // An ASSERT, as the checks after it read lines[0] and must not run on an empty list. The count
  // also shows that the sample's fine tune adds no line of its own.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("octaves apart drift in phase"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("where other players hold them"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("XM"), std::string::npos) << lines[0];
}

// Compares the written files, so a difference in any field that is saved shows up, and the
// warnings in their order. Each import gets its own list, or the second would also hold the lines
// of the first.
TEST(ModImport, EveryTestModuleImportsTheSameTwice) {
  for (const testing::GeneratedFile& f : testing::ModModules()) {
    modfile::Warnings first, second;
    const std::vector<std::uint8_t> a =
        modfile::Write(import::ImportModule(f.bytes.data(), f.bytes.size(), first));
    const std::vector<std::uint8_t> b =
        modfile::Write(import::ImportModule(f.bytes.data(), f.bytes.size(), second));
    EXPECT_EQ(a, b) << f.name;
    EXPECT_EQ(first.lines(), second.lines()) << f.name;
  }
}

// What cannot be read, or held, is refused in one line; a file cut short in its sample data
// keeps what is there.
TEST(ModImport, RefusesWhatItCannotReadOrHoldInOneLine) {
  const std::vector<std::uint8_t> good = OneNote("M.K.", 4);
  std::vector<std::uint8_t> wide = OneNote("40CH", 40);
  std::vector<std::uint8_t> lengthZero = good;
  // In a tagged file 31 sample headers follow the title, so the song length is at 20 + 31 * 30 =
  // 950, the orders start at 952 and the tag is at 1080.
  lengthZero[950] = 0;
  std::vector<std::uint8_t> orderPast = good;
  orderPast[952 + 5] = 7;  // pattern 7 past the file's end, in the song's orders too
  // Six orders, slots 0 to 5, make the spoilt slot the last one in use. Pattern 7 would start at
  // 1084 + 7 * 1024 = 8252, far past the 2172 bytes there are.
  orderPast[950] = 6;
  // The two cuts lie on either side of the tag's last byte, 1083. A file of 1100 bytes still has
  // its tag and 16 bytes of pattern 0, so the error names the pattern; one of 1083 bytes has lost
  // the tag and is not recognised.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 1100),
       "pattern 0: runs past the end of the file"},
      {"cut before the tag's patterns",
       std::vector<std::uint8_t>(good.begin(), good.begin() + 1083), "not a module"},
      {"song length 0", lengthZero, "song length 0 is not 1..128"},
      {"an order past the patterns", orderPast, "runs past the end of the file"},
      {"40 channels in use", wide, "a 40-channel MOD: pattern 0, row 0: channel 40 is in use"},
  };
  for (const auto& c : cases) {
    modfile::Warnings warnings;
    try {
      import::ImportModule(c.bytes.data(), c.bytes.size(), warnings);
      // Reached only when the import did not throw. An exception of another type is not caught
      // here and fails the test through gtest.
      ADD_FAILURE() << c.name << ": imported";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << c.name << ": " << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << c.name;
    }
  }
  // The same 40-channel file with channels 33 to 40 empty imports, without them.
  ModBuilder quiet("40CH", 40);
  quiet.sample(testing::LoopedSaw(32, 2));
  // Index 31 is channel 32, the last that a song can hold, so the note must survive while the
  // eight channels after it are left out.
  quiet.cell(0, 0, 31, {428, 1, 0, 0});
  const std::vector<std::uint8_t> bytes = quiet.bytes();
  modfile::Warnings warnings;
  EXPECT_EQ(ImportMod(bytes.data(), bytes.size(), warnings).channelCount, 32u);
  EXPECT_TRUE(Warned(warnings, "channels 33 to 40 are empty"));

  // The sample data come last in the file, so cutting 10 bytes leaves 64 - 10 = 54 values. The
  // reader shortens the sample and warns, where a pattern cut short is refused.
  const std::vector<std::uint8_t> cut(good.begin(), good.end() - 10);
  modfile::Warnings cutWarnings;
  const xm::Module m = ReadMod(cut.data(), cut.size(), cutWarnings);
  EXPECT_EQ(m.instruments[0].samples[0].data.size(), 54u);
  EXPECT_TRUE(Warned(cutWarnings, "sample data run past the end of the file"));
}

}  // namespace
}  // namespace brackleton::mod
