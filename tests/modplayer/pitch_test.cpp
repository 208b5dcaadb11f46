/*
 * Pins the pitch arithmetic of the replayer to listed numbers: a note and relative pitch give a
 * period, the period gives a playback step, and a separate clamp keeps periods within a module's
 * limits. Two period systems run through it, linear and inverse, each under two rounding rules
 * chosen by the flags. The listed values catch a changed constant or rounding, while the sweeps
 * check properties over whole ranges, with limits derived independently of the step code. The
 * modulation wave tables are checked here too.
 */
#include "modplayer/pitch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "modplayer/loader.h"
#include "modplayer/module_format.h"

namespace brackleton {
namespace {

// A larger period means a lower pitch, and 3072 units make an octave: 0 gives 6848, 3072 gives
// half of it, and 12288, four octaves, gives 6848 / 16 = 428. Neighbours such as 0 and 1, or 3071
// and 3072, catch errors in the steps between octaves.
TEST(PeriodToFactor, ListedValues) {
  const struct {
    std::int32_t x;
    std::uint32_t factor;
  } cases[] = {{0, 6848},    {1, 6846},    {17, 6821},   {-12288, 109568}, {-18432, 438281},
               {3072, 3424}, {3071, 3423}, {12288, 428}, {24576, 27},      {20250, 69}};
  for (const auto& c : cases) EXPECT_EQ(PeriodToFactor(c.x), c.factor) << "x = " << c.x;
}

TEST(WaveTables, ListedEntries) {
  static ModulePlayer player;
  BuildWaveTables(player);
  // The four tables lie end to end, 256 signed entries each, so the offsets here depend on their
  // order.
  const std::int8_t* sine = player.waveTables;
  const std::int8_t* ramp = player.waveTables + 256;
  const std::int8_t* square = player.waveTables + 512;
  const std::int8_t* down = player.waveTables + 768;
  EXPECT_EQ(sine[32], 45);
  EXPECT_EQ(sine[64], 64);
  EXPECT_EQ(sine[96], 45);
  EXPECT_EQ(sine[160], -45);
  EXPECT_EQ(sine[192], -64);
  // The ramp jumps from 64 to -63 between entries 128 and 129, the same place where the square
  // changes sign.
  const std::int8_t rampExpected[] = {63, 64, 64, -63, -63, -62};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ramp[126 + i], rampExpected[i]) << 126 + i;
  EXPECT_EQ(ramp[255], 0);
  EXPECT_EQ(square[0], -64);
  EXPECT_EQ(square[1], 64);
  EXPECT_EQ(square[128], 64);
  EXPECT_EQ(square[129], -64);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(down[i], -ramp[i]) << i;
}

// Every call resets and returns the same static player, so a reference from an earlier call sees
// the new flags and limits. Finish with one configuration, or store its results, before asking for
// the next.
ModulePlayer& PlayerWith(std::uint16_t flags, std::int32_t lowest = -18432,
                         std::int32_t highest = 24576) {
  static ModulePlayer player;
  player = ModulePlayer{};
  player.header.flags = flags;
  player.header.lowestPeriod = lowest;
  player.header.highestPeriod = highest;
  return player;
}

// Under rules 0 the step is factor * 14 / 494, truncated, with bit 0 cleared. Period 256 comes to
// about 183.2, so 183 and then 182.
TEST(PeriodToStep, ListedLinearValues) {
  const ModulePlayer& linear = PlayerWith(kLinearPeriods);
  const struct {
    std::int32_t period;
    std::uint16_t step;
  } cases[] = {{0, 194},    {256, 182},      {-256, 204}, {-3072, 388},
               {12288, 12}, {-18432, 12420}, {24576, 0}};
  for (const auto& c : cases) EXPECT_EQ(PeriodToStep(linear, c.period), c.step) << c.period;
  // From here on the quotient stays below 2, so clearing bit 0 leaves nothing: factor 69 at period
  // 20250 gives 1.96, then 1, then 0.
  for (std::int32_t period = 20225; period <= 32767; ++period)
    ASSERT_EQ(PeriodToStep(linear, period), 0) << period;
}

TEST(PeriodToStep, ListedInverseValues) {
  const ModulePlayer& inverse = PlayerWith(0);
  // 6,815 gives 1,329,006 / 6,815 = 195, and bit 0 is cleared: 194.
  const struct {
    std::int32_t period;
    // Periods from 100 up divide 1,329,006; from 0 to 99 the period itself becomes the step with
    // bit 0 cleared, hence the leap from 98 to 13290. Negative periods give 0.
    std::uint16_t step;
  } cases[] = {{6848, 194}, {0, 0},       {1, 0},      {2, 2},  {50, 50},  {51, 50},
               {99, 98},    {100, 13290}, {6815, 194}, {-1, 0}, {-6848, 0}};
  for (const auto& c : cases) EXPECT_EQ(PeriodToStep(inverse, c.period), c.step) << c.period;
}

TEST(PeriodToStep, StepsAreNeverOdd) {
  for (std::uint16_t flags : {std::uint16_t{0}, kLinearPeriods}) {
    const ModulePlayer& player = PlayerWith(flags);
    // The stride is odd, so the sweep meets both even and odd periods.
    for (std::int32_t period = -32768; period <= 32767; period += 7)
      ASSERT_EQ(PeriodToStep(player, period) & 1, 0) << period;
  }
}

// Under the XM rules a step is the nearest 1/1024 sample to the period's exact step (odd ones
// too), where rules 0 truncate to whole 1/512 samples; steps past the top hold there.
TEST(PeriodToStep, TheXmRulesTakeTheNearestStepOnTheGrid) {
  const ModulePlayer& linear = PlayerWith(WithRules(kLinearPeriods, kRulesXm));
  int odd = 0;
  for (std::int32_t period = -18432; period <= 20224; ++period) {
    // The reference is computed in floating point from the same integer factor, so the half-unit
    // tolerance below tests the step's rounding alone, not the factor's.
    const double exact = PeriodToFactor(period) * 14.0 / 494;
    const std::uint16_t step = PeriodToStep(linear, period);
    ASSERT_LE(std::abs(step - exact), 0.5) << period;
    odd += step & 1;
  }
  // Guards against a step that still has bit 0 cleared, which could not represent the odd half of
  // the grid.
  EXPECT_GT(odd, 1000);
  EXPECT_EQ(PeriodToStep(linear, -32768), 0xFFFF) << "the top holds, where rules 0 wrap";
  // One player at a time: PlayerWith hands out the same one.
  const ModulePlayer& inverse = PlayerWith(WithRules(0, kRulesXm));
  // The sweep starts at 100 because smaller periods are not divided; 51 below stays 51, keeping
  // the odd bit that rules 0 clear.
  for (std::int32_t period = 100; period <= 32767; ++period)
    ASSERT_LE(std::abs(PeriodToStep(inverse, period) - 1329006.0 / period), 0.5) << period;
  // 6,815 gives 195.01: 195, where rules 0 give 194.
  EXPECT_EQ(PeriodToStep(inverse, 6815), 195);
  EXPECT_EQ(PeriodToStep(inverse, 51), 51);
  // The unclamped step is near 315,464, too large for 16 bits; taking off 4 * 65,536 leaves
  // 53,320, which is 0xD048.
  EXPECT_EQ(PeriodToStep(PlayerWith(kLinearPeriods), -32768), 0xD048);
}

// Linear periods are 12288 - 256 * (note - 1) - pitch, so note 96 gives 12288 - 24320 = -12032.
// Inverse periods double for each octave down: 6848 at note 49, 13696 at note 37.
TEST(NotePeriod, BothSystems) {
  const ModulePlayer& linear = PlayerWith(kLinearPeriods);
  EXPECT_EQ(NotePeriod(linear, 49, 0), 0);
  EXPECT_EQ(NotePeriod(linear, 1, 0), 12288);
  EXPECT_EQ(NotePeriod(linear, 96, 0), -12032);
  EXPECT_EQ(NotePeriod(linear, 49, 3 * 256 + 16), -784);
  const ModulePlayer& inverse = PlayerWith(0);
  EXPECT_EQ(NotePeriod(inverse, 49, 0), 6848);
  EXPECT_EQ(NotePeriod(inverse, 37, 0), 13696);
  EXPECT_EQ(NotePeriod(inverse, 61, 0), 3424);
}

TEST(NotePeriod, BothSystemsGiveTheSameStepsUpToNote76) {
  const ModulePlayer& linear = PlayerWith(kLinearPeriods);
  // The linear steps are stored first because the next PlayerWith call turns the shared player
  // into the inverse one.
  std::vector<std::uint16_t> linearSteps;
  for (unsigned note = 1; note <= 96; ++note)
    linearSteps.push_back(PeriodToStep(linear, NotePeriod(linear, note, 0)));
  const ModulePlayer& inverse = PlayerWith(0);
  int differing = 0;
  for (unsigned note = 1; note <= 96; ++note) {
    const std::uint16_t step = PeriodToStep(inverse, NotePeriod(inverse, note, 0));
    const int difference = linearSteps[note - 1] - step;
    if (note <= 76) {
      EXPECT_EQ(difference, 0) << note;
    } else if (difference != 0) {
      ++differing;
      // Both steps are even, so any difference is at least 2. High notes have short inverse
      // periods, where rounding to a whole number matters more: note 77 has about 1,359, and
      // 1,329,006 / 1,359 = 977.9 is cut to 976, against 978 in the linear system.
      EXPECT_GE(std::abs(difference), 2) << note;
      EXPECT_LE(std::abs(difference), 6) << note;
    }
  }
  EXPECT_EQ(differing, 14);
  // Index 76 holds note 77, the first note at which the systems part.
  EXPECT_EQ(linearSteps[76], 978);
  EXPECT_EQ(PeriodToStep(inverse, NotePeriod(inverse, 77, 0)), 976);
}

// Code with no player (the XM import) names the period system and the rounding; the player takes
// the system from flag bit 0 alone and the rounding from the rules field.
TEST(NotePeriod, ThePeriodSystemAloneGivesThePlayersPitches) {
  const struct {
    std::uint16_t flags;
    PeriodSystem system;
  } cases[] = {{kLinearPeriods, PeriodSystem::kLinear},
               {0, PeriodSystem::kInverse},
               {WithRules(kLinearPeriods | kDeltaCoded, kRulesXm), PeriodSystem::kLinear},
               {WithRules(kKeepChannelPan | kDeltaCoded, kRulesXm), PeriodSystem::kInverse}};
  for (const auto& c : cases) {
    EXPECT_EQ(PeriodSystemOf(c.flags), c.system) << c.flags;
    const ModulePlayer& player = PlayerWith(c.flags);
    for (unsigned note = 1; note <= 96; ++note) {
      for (const std::int16_t pitch : {std::int16_t{0}, std::int16_t{-1000}, std::int16_t{3088}})
        ASSERT_EQ(NotePeriod(player, note, pitch), NotePeriod(c.system, note, pitch)) << note;
    }
    // The upper end covers the longest inverse period of the notes above: note 1 with pitch -1000
    // comes to roughly 137,300.
    for (std::int32_t period = -32768; period <= 140000; period += 13)
      ASSERT_EQ(PeriodToStep(player, period),
                PeriodToStep(c.system, StepRoundingOf(c.flags), period))
          << period;
  }
  constexpr auto kWhole = StepRounding::kWholeHalfSamples;
  EXPECT_EQ(PeriodToStep(PeriodSystem::kLinear, kWhole, NotePeriod(PeriodSystem::kLinear, 77, 0)),
            978);
  EXPECT_EQ(PeriodToStep(PeriodSystem::kInverse, kWhole, NotePeriod(PeriodSystem::kInverse, 77, 0)),
            976);
}

TEST(ClampPeriod, LimitsToTheModulesRange) {
  const ModulePlayer& player = PlayerWith(kLinearPeriods);
  const struct {
    std::int32_t in, out;
  } cases[] = {{-20000, -18432}, {30000, 24576},   {-18432, -18432}, {24576, 24576},
               {0, 0},           {-18431, -18431}, {24575, 24575}};
  for (const auto& c : cases) EXPECT_EQ(ClampPeriod(player, c.in), c.out) << c.in;
  // A minimum above the maximum gives the maximum.
  const ModulePlayer& crossed = PlayerWith(kLinearPeriods, 500, 100);
  // The upper limit wins, as if applied last: -1000 is raised to 500, then cut to 100.
  for (std::int32_t p : {-1000, 300, 1000}) EXPECT_EQ(ClampPeriod(crossed, p), 100) << p;
}

}  // namespace
}  // namespace brackleton
