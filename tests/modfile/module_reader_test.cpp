// The module reader's promise: for any module the loader accepts, the records the module
// writer would write it from. Two modules the loader accepts and the writer once refused.
#include "modfile/module_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/module_format.h"
#include "modplayer/sequencer.h"

namespace brackleton::modfile {
namespace {

Song TwoOrders() {
  Song song;
  song.orders = {0, 1};
  Instrument tone{.samples = {Sample{.data = {0, 60, 0, -60}, .flags = kForwardLoop}}};
  tone.panningEnvelope = {{{4, 0}, {4, 64}, {4, 16}, {4, 48}, {0, 32}}};
  song.instruments = {tone};
  song.patterns = {
      {.rowCount = 2, .rows = {{Entry{.channel = 0, .note = 49, .instrument = 1}}}},
      {.rowCount = 2, .rows = {{}, {Entry{.channel = 1, .note = 52, .instrument = 1}}}}};
  return song;
}

// A panning envelope whose loop starts after its end: the loader plays it (the end jumps on to
// the start), so it reads and writes back byte for byte.
TEST(ModuleReader, AnEnvelopeLoopStartingAfterItsEndReadsAndWritesBack) {
  for (const auto& [start, end] : {std::pair{3, 1}, std::pair{4, 0}, std::pair{1, 0}}) {
    SCOPED_TRACE(std::to_string(start) + " after " + std::to_string(end));
    Song song = TwoOrders();
    song.instruments[0].panningEnvelope.loopStart = static_cast<std::uint8_t>(start);
    song.instruments[0].panningEnvelope.loopEnd = static_cast<std::uint8_t>(end);
    const std::vector<std::uint8_t> image = Write(song);
    static ModulePlayer player;
    std::vector<std::uint8_t> loaded = image;
    ASSERT_TRUE(LoadModule(player, loaded.data(), loaded.size()).accepted);
    Warnings warnings;
    const Song read = ReadModule(image.data(), image.size(), warnings);
    EXPECT_TRUE(warnings.lines().empty());
    EXPECT_EQ(read.instruments[0].panningEnvelope.loopStart, start);
    EXPECT_EQ(Write(read), image);
  }
}

// A restart position past the order list: the records cannot hold the entries past it, so the
// reader takes it as 0 and says so; what it returns the writer writes.
TEST(ModuleReader, ARestartPastTheOrderListIsTakenAsZeroWithAWarning) {
  std::vector<std::uint8_t> image = Write(TwoOrders());
  image[header::kRestartPosition] = 5;  // the entries past the list name pattern 0
  static ModulePlayer player;
  std::vector<std::uint8_t> loaded = image;
  ASSERT_TRUE(LoadModule(player, loaded.data(), loaded.size()).accepted);
  Warnings warnings;
  const Song read = ReadModule(image.data(), image.size(), warnings);
  EXPECT_EQ(read.restartPosition, 0u);
  EXPECT_EQ(warnings.lines(),
            std::vector<std::string>{"the restart position 5 lies past the order list: taken as "
                                     "0, so the song starts again at the end"});
  std::vector<std::uint8_t> written;
  ASSERT_NO_THROW(written = Write(read));
  image[header::kRestartPosition] = 0;
  EXPECT_EQ(written, image) << "everything else as it was";
}

// Names ride in their own block: read back where they were, in every slot, empty ones and an
// absent instrument's included, and written again byte for byte.
TEST(ModuleReader, NamesReadBackAndWriteBack) {
  Song song = TwoOrders();
  song.title = "Night \xE2\x80\x94 ride";
  song.instruments[0].samples.push_back(Sample{.name = "second", .data = {5}});
  song.instruments.push_back(Instrument{.name = "no samples"});
  song.instruments.push_back(Instrument{.samples = {Sample{.data = {1}}, Sample{.data = {2}}}});
  song.instruments[2].samples[1].name = std::string(255, 'z');
  const std::vector<std::uint8_t> image = Write(song);
  Warnings warnings;
  const Song read = ReadModule(image.data(), image.size(), warnings);
  EXPECT_TRUE(warnings.lines().empty());
  EXPECT_EQ(read.title, song.title);
  ASSERT_EQ(read.instruments.size(), 3u);
  for (std::size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(read.instruments[n].name, song.instruments[n].name) << n;
    ASSERT_EQ(read.instruments[n].samples.size(), song.instruments[n].samples.size());
    for (std::size_t s = 0; s < song.instruments[n].samples.size(); ++s)
      EXPECT_EQ(read.instruments[n].samples[s].name, song.instruments[n].samples[s].name);
  }
  EXPECT_EQ(Write(read), image);
}

// An instrument whose offset is 0 has a name but no sample names; the reader keeps the names
// of the instruments after it in their places.
TEST(ModuleReader, NamesAfterAnAbsentInstrumentStayInPlace) {
  Song song = TwoOrders();
  song.instruments.push_back(Instrument{.name = "gone"});
  song.instruments.push_back(
      Instrument{.name = "after", .samples = {Sample{.name = "s", .data = {1}}}});
  std::vector<std::uint8_t> image = Write(song);
  // Instrument 2 has no samples: an offset of 0 means the same to the loader.
  for (int i = 0; i < 4; ++i) image[header::kInstrumentOffsets + 4 + i] = 0;
  Warnings warnings;
  const Song read = ReadModule(image.data(), image.size(), warnings);
  EXPECT_EQ(read.instruments[1].name, "gone");
  EXPECT_EQ(read.instruments[2].name, "after");
  EXPECT_EQ(read.instruments[2].samples[0].name, "s");
}

}  // namespace
}  // namespace brackleton::modfile
