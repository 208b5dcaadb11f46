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

}  // namespace
}  // namespace brackleton::modfile
