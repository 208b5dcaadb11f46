#include "platform/frame_pacing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace brackleton {
namespace {

TEST(FramePacing, WaitsOutOnlyWhatIsLeftOfTheRefreshInterval) {
  constexpr std::uint64_t kFrequency = 1000000;  // microsecond ticks
  constexpr std::uint64_t kInterval = kFrequency / 60;
  const struct {
    std::uint64_t elapsed;
    std::uint32_t wait;
  } cases[] = {
      {0, 16},         // a present that did not wait at all
      {2000, 14},      // a 2 ms frame without vsync
      {16000, 0},      // two thirds of a millisecond left: vsync held, do not add to it
      {kInterval, 0},  // waited for the refresh
      {kInterval + 1, 0},
      {50000, 0},  // a slow frame
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paceWaitMilliseconds(c.elapsed, kInterval, kFrequency), c.wait) << c.elapsed;
  }
  EXPECT_EQ(paceWaitMilliseconds(0, kInterval, 0), 0u);
}

}  // namespace
}  // namespace brackleton
