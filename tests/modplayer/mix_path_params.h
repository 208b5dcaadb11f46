#pragma once
// Tests that run once on each mix path: a fixture that reports a path the processor lacks as
// skipped, and readable names for the paths in test names and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "modplayer/mix_path.h"

namespace brackleton {

inline void PrintTo(MixPath path, std::ostream* out) {
  *out << MixPathName(path);
}

class OnEachMixPath : public ::testing::TestWithParam<MixPath> {
 protected:
  void SetUp() override {
    if (!MixPathAvailable(GetParam()))
      GTEST_SKIP() << MixPathName(GetParam()) << " is not offered by this processor";
  }
};

// "scalar", "SSE41", "AVX2": test names allow no dots.
inline std::string MixPathTestName(const ::testing::TestParamInfo<MixPath>& info) {
  std::string name = MixPathName(info.param);
  name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
  return name;
}

}  // namespace brackleton
