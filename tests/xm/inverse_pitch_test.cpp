// Inverse periods at a raised rate, played by the real replayer: the periods, slides included,
// stay those of the sample at its own rate, and only the step and the sample offset count the
// rate, so every tick plays within 5 cents of the period's pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "modfile/module_writer.h"
#include "modplayer/loader.h"
#include "modplayer/module_format.h"
#include "modplayer/module_player.h"
#include "modplayer/sequencer.h"
#include "xm/xm_import.h"

namespace brackleton::xm {
namespace {

struct Tick {
  std::int32_t period;
  std::uint16_t step;
  std::uint32_t start;
};

// The first channel's period, step and pending start after each tick of `ticks`.
std::vector<Tick> Play(const modfile::Song& song, int ticks) {
  std::vector<std::uint8_t> image = modfile::Write(song);
  auto player = std::make_unique<ModulePlayer>();
  const LoadResult loaded = LoadModule(*player, image.data(), image.size());
  EXPECT_TRUE(loaded.accepted) << (loaded.reason ? loaded.reason : "");
  StartPlayback(*player, 0);
  std::vector<Tick> out;
  for (int t = 0; t < ticks; ++t) {
    ProcessTick(*player);
    const Channel& c = player->channels[0];
    out.push_back({c.workingPeriod, c.step, c.pendingStart});
  }
  return out;
}

// How far the step is from the period's pitch at 2^shift times the rate, in cents.
double Cents(const Tick& t, unsigned shift) {
  const double exact = std::ldexp(1329006.0, static_cast<int>(shift)) / t.period;
  return std::abs(1200 * std::log2(t.step / exact));
}

TEST(InversePitch, ARaisedSampleKeepsItsPeriodsAndPlaysEveryTickInTune) {
  Module m;
  m.channels = 1;
  m.flags = 0;  // Amiga periods
  m.tracker = "FastTracker v2.00";
  // C-2 with an offset, then slides down and up and a vibrato, each moving periods by fixed
  // amounts.
  m.patterns = {{.rowCount = 4,
                 .cells = {{25, 1, 0, 0x09, 0x01},
                           {0, 0, 0, 0x02, 0x08},
                           {0, 0, 0, 0x01, 0x10},
                           {0, 0, 0, 0x04, 0x48}}}};
  m.orders = {0};
  Instrument n;
  std::vector<int> wave(4000);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int>(i % 64) - 32;
  n.samples = {Sample{.data = wave}};
  m.instruments = {n};
  Warnings w;
  const modfile::Song raised = ImportXm(m, w);
  EXPECT_TRUE(w.empty()) << w.lines().front();
  const modfile::Sample& s = raised.instruments[0].samples[0];
  ASSERT_EQ(s.rateShift, 4);
  EXPECT_EQ(s.relativePitch, 0);
  ASSERT_EQ(s.data.size(), 16 * wave.size());
  // The same song with the sample at its own rate.
  modfile::Song own = raised;
  own.instruments[0].samples[0].rateShift = 0;
  own.instruments[0].samples[0].data = wave;
  own.instruments[0].samples[0].flags = 0;

  const int ticks = 4 * 6;
  const std::vector<Tick> high = Play(raised, ticks), low = Play(own, ticks);
  EXPECT_EQ(high[0].start, 256u * 16) << "the offset counts the values imported";
  EXPECT_EQ(low[0].start, 256u);
  double worst = 0, worstOwn = 0;
  for (int t = 0; t < ticks; ++t) {
    ASSERT_EQ(high[t].period, low[t].period) << "tick " << t;
    worst = std::max(worst, Cents(high[t], 4));
    worstOwn = std::max(worstOwn, Cents(low[t], 0));
  }
  std::set<std::int32_t> periods;
  for (const Tick& t : high) periods.insert(t.period);
  EXPECT_GE(periods.size(), 10u) << "the slides and the vibrato move the period";
  EXPECT_LE(worst, 5);
  EXPECT_GT(worstOwn, 5) << "at its own rate the sample plays out of tune";
}

}  // namespace
}  // namespace brackleton::xm

namespace brackleton::xm {
namespace {

// The rate shift is read under XM's rules only, and refused above 4 there; the MXM rules play
// the byte as they always have, as nothing.
TEST(InversePitch, TheRateShiftCountsUnderXmRulesOnly) {
  modfile::Song song;
  song.channelCount = 1;
  song.orders = {0};
  modfile::Pattern p{.rowCount = 1,
                     .rows = {{modfile::Entry{.channel = 0, .note = 25, .instrument = 1}}}};
  song.patterns = {p};
  modfile::Instrument n;
  n.samples = {modfile::Sample{.data = std::vector<int>(1000, 5)}};
  song.instruments = {n};
  const auto stepOf = [](modfile::Song s, std::uint8_t rules, std::uint8_t shift, bool& accepted) {
    s.flags = WithRules(s.flags, rules);
    std::vector<std::uint8_t> image = modfile::Write(s);
    // The byte written directly: the song's reader keeps it only under the XM rules.
    image[ReadU32(image.data() + header::kInstrumentOffsets) + instrument::kSampleHeaders +
          sample::kRateShift] = shift;
    auto player = std::make_unique<ModulePlayer>();
    accepted = LoadModule(*player, image.data(), image.size()).accepted;
    if (!accepted) return 0;
    StartPlayback(*player, 0);
    ProcessTick(*player);
    return static_cast<int>(player->channels[0].step);
  };
  bool accepted = false;
  const int mxm = stepOf(song, kRulesMxm, 0, accepted);
  EXPECT_EQ(stepOf(song, kRulesMxm, 3, accepted), mxm);
  const int xm = stepOf(song, kRulesXm, 0, accepted);
  EXPECT_NEAR(stepOf(song, kRulesXm, 3, accepted), 8 * xm, 4);
  EXPECT_EQ(stepOf(song, kRulesXm, 4, accepted), stepOf(song, kRulesXm, 4, accepted));
  EXPECT_TRUE(accepted);
  stepOf(song, kRulesXm, 5, accepted);
  EXPECT_FALSE(accepted);
  stepOf(song, kRulesMxm, 5, accepted);
  EXPECT_TRUE(accepted);
}

}  // namespace
}  // namespace brackleton::xm
