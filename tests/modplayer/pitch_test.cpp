#include "modplayer/pitch.h"

#include <gtest/gtest.h>

#include "modplayer/loader.h"

namespace brackleton {
namespace {

TEST(PeriodToFactor, ListedValues) {
  const struct { std::int32_t x; std::uint32_t factor; } cases[] = {
      {0, 6848}, {1, 6846}, {17, 6821}, {-12288, 109568}, {-18432, 438281},
      {3072, 3424}, {3071, 3423}, {12288, 428}, {24576, 27}, {20250, 69}};
  for (const auto& c : cases) EXPECT_EQ(PeriodToFactor(c.x), c.factor) << "x = " << c.x;
}

TEST(WaveTables, ListedEntries) {
  static ModulePlayer player;
  BuildWaveTables(player);
  const std::int8_t* sine = player.waveTables;
  const std::int8_t* ramp = player.waveTables + 256;
  const std::int8_t* square = player.waveTables + 512;
  const std::int8_t* down = player.waveTables + 768;
  EXPECT_EQ(sine[32], 45);
  EXPECT_EQ(sine[64], 64);
  EXPECT_EQ(sine[96], 45);
  EXPECT_EQ(sine[160], -45);
  EXPECT_EQ(sine[192], -64);
  const std::int8_t rampExpected[] = {63, 64, 64, -63, -63, -62};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ramp[126 + i], rampExpected[i]) << 126 + i;
  EXPECT_EQ(ramp[255], 0);
  EXPECT_EQ(square[0], -64);
  EXPECT_EQ(square[1], 64);
  EXPECT_EQ(square[128], 64);
  EXPECT_EQ(square[129], -64);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(down[i], -ramp[i]) << i;
}

}  // namespace
}  // namespace brackleton
