// The names block: the loader refuses a malformed one with a reason and accepts any well-formed
// one; the replayer plays a named module exactly as the same module without names.
#include "modplayer/names_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/mixer.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"

namespace brackleton {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One instrument of one sample, then an absent one (offset 0), which has no sample names.
modfile::Song NamedSong() {
  modfile::Song song;
  song.title = "T";
  song.instruments = {
      modfile::Instrument{.name = "I", .samples = {modfile::Sample{.name = "S", .data = {1, 2}}}},
      modfile::Instrument{}};
  song.patterns = {{.rowCount = 2, .rows = {{modfile::Entry{.note = 49, .instrument = 1}}}}};
  return song;
}

// The named song's image with its names block replaced by `block`.
Bytes WithBlock(const Bytes& block) {
  Bytes image = modfile::Write(NamedSong());
  image.resize(NamesBlockOffset(image.data()));
  image.insert(image.end(), block.begin(), block.end());
  return image;
}

// "NAME" and the names given (the song's: title, instrument 1, its sample, instrument 2), each
// as its bytes, then `after`.
Bytes Block(const std::vector<std::string>& names, const std::string& after = "") {
  Bytes block = {'N', 'A', 'M', 'E'};
  for (const std::string& name : names) {
    block.push_back(static_cast<std::uint8_t>(name.size()));
    block.insert(block.end(), name.begin(), name.end());
  }
  block.insert(block.end(), after.begin(), after.end());
  return block;
}

TEST(NamesBlock, TheWriterLaysOutTheTitleThenEachInstrumentWithItsSamples) {
  const Bytes image = modfile::Write(NamedSong());
  EXPECT_TRUE(ReadU16(image.data() + header::kFlags) & kHasNames);
  const Bytes block(image.begin() + static_cast<std::ptrdiff_t>(NamesBlockOffset(image.data())),
                    image.end());
  // The absent instrument 2 still has its (empty) name, and no sample names.
  EXPECT_EQ(block, Block({"T", "I", "S", ""}));
  EXPECT_EQ(CheckModule(image.data(), image.size()), nullptr);
}

TEST(NamesBlock, WithoutNamesTheImageHasNoBlockAndNoFlag) {
  modfile::Song song = NamedSong();
  song.title.clear();
  song.instruments[0].name.clear();
  song.instruments[0].samples[0].name.clear();
  song.flags |= kHasNames;  // the writer decides the flag from the names
  const Bytes image = modfile::Write(song);
  EXPECT_FALSE(ReadU16(image.data() + header::kFlags) & kHasNames);
  EXPECT_EQ(NamesBlockOffset(image.data()), image.size());
}

TEST(NamesBlock, CheckModuleRefusesAMalformedBlockWithAReason) {
  struct Case {
    const char* name;
    Bytes block;
    const char* says;
  };
  const auto cut = [](Bytes block, std::size_t bytes) {
    block.resize(block.size() - bytes);
    return block;
  };
  const auto longer = [](Bytes block) {
    block[4] = 200;  // the title's byte count, past the image's end
    return block;
  };
  const char* const outside = "names block lies outside the image";
  const char* const past = "names block runs past the end of the image";
  const char* const text = "names block holds a name that is not UTF-8 text";
  const Case cases[] = {
      {"the flag without a block", {}, outside},
      {"a block shorter than its magic", {'N', 'A', 'M'}, outside},
      {"another magic", {'N', 'A', 'M', 'X', 0, 0, 0, 0}, "does not start with \"NAME\""},
      {"the magic only", {'N', 'A', 'M', 'E'}, past},
      {"a count past the image", longer(Block({"T", "I", "S", ""})), past},
      {"the last sample name cut short", cut(Block({"T", "I", "Sx", ""}), 2), past},
      {"the absent instrument's name missing", Block({"T", "I", "S"}), past},
      {"a lone continuation byte", Block({"\x80", "", "", ""}), text},
      {"an overlong slash", Block({"\xC0\xAF", "", "", ""}), text},
      {"an overlong three-byte form", Block({"", "\xE0\x80\xAF", "", ""}), text},
      {"a surrogate", Block({"", "\xED\xA0\x80", "", ""}), text},
      {"above U+10FFFF", Block({"", "", "\xF4\x90\x80\x80", ""}), text},
      {"a sequence cut by the name's end", Block({"\xE2\x82", "", "", ""}), text},
      {"a sequence running into the next name", Block({"a\xC3", "\xA9", "", ""}), text},
      {"an escape", Block({"a\x1B[2J", "", "", ""}), text},
      {"a NUL byte", Block({std::string("a\0b", 3), "", "", ""}), text},
      {"a delete", Block({"\x7F", "", "", ""}), text},
      {"a C1 control", Block({"", "\xC2\x85", "", ""}), text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes image = WithBlock(c.block);
    const char* reason = CheckModule(image.data(), image.size());
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(std::string(reason).find(c.says), std::string::npos) << reason;
    static ModulePlayer player;
    EXPECT_FALSE(LoadModule(player, image.data(), image.size()).accepted);
  }
}

TEST(NamesBlock, CheckModuleAcceptsEveryWellFormedBlock) {
  const std::string longest(255, 'x');
  const Bytes blocks[] = {
      Block({"", "", "", ""}),
      Block({"caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9D\x84\x9E clef", ""}),
      Block({longest, longest, longest, longest}),
      Block({"T", "I", "S", ""}, "xy"),  // bytes after the block are not looked at
  };
  for (const Bytes& block : blocks) {
    const Bytes image = WithBlock(block);
    EXPECT_EQ(CheckModule(image.data(), image.size()), nullptr) << block.size();
  }
  // Without the flag, whatever follows the sample data is unreferenced bytes, as ever.
  Bytes image = WithBlock({'j', 'u', 'n', 'k'});
  image[header::kFlags] &= static_cast<std::uint8_t>(~kHasNames);
  EXPECT_EQ(CheckModule(image.data(), image.size()), nullptr);
}

// Names are for people: the same song with and without them renders the same frames.
TEST(NamesBlock, TheReplayerPlaysANamedModuleAsTheUnnamedOne) {
  modfile::Song unnamed = NamedSong();
  unnamed.title.clear();
  unnamed.instruments[0].name.clear();
  unnamed.instruments[0].samples[0].name.clear();
  Bytes named = modfile::Write(NamedSong());
  Bytes plain = modfile::Write(unnamed);
  ASSERT_NE(named, plain);
  static ModulePlayer a;
  static ModulePlayer b;
  ASSERT_TRUE(LoadModule(a, named.data(), named.size()).accepted);
  ASSERT_TRUE(LoadModule(b, plain.data(), plain.size()).accepted);
  StartPlayback(a, 0);
  StartPlayback(b, 0);
  static std::int32_t left[2 * 4096];
  static std::int32_t right[2 * 4096];
  RenderFrames(a, 4096, left);
  RenderFrames(b, 4096, right);
  EXPECT_EQ(std::memcmp(left, right, sizeof left), 0);
}

}  // namespace
}  // namespace brackleton
