// The S3M behaviour families against libopenmpt and libxmp: each plays as the peers do, within
// the tolerances, except where a rule of ours or a warning of the import explains it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "modplayer/module_format.h"
#include "tests/support/s3m_modules/s3m_modules.h"
#include "tools/compare/comparison.h"

namespace brackleton::compare {
namespace {

// Families where ours departs on purpose, and the one measure it departs in: a song saved in
// mono plays in mono, as Scream Tracker 3 plays it, where both peers pan its channels.
std::string DeliberateMeasure(const std::string& family) {
  return family == "s3m_pans_mono" ? "balance" : "";
}

TEST(S3mComparison, FamiliesAgreeWithThePeers) {
  const std::vector<testing::GeneratedFile> files = testing::S3mFamilyModules();
  ASSERT_FALSE(files.empty());
  for (const testing::GeneratedFile& f : files) {
    const Report r = CompareFile(f.name, f.bytes, 30);
    EXPECT_EQ(r.rules, kRulesS3m) << f.name;
    EXPECT_GT(r.rows, 8) << f.name;
    EXPECT_GT(r.pitchesCompared, 8) << f.name;
    const std::string deliberate = DeliberateMeasure(f.name);
    const int departures = static_cast<int>(
        std::count_if(r.differences.begin(), r.differences.end(), [&](const Difference& d) {
          return d.oursToAnswer() && d.rule.empty() && d.measure != deliberate;
        }));
    EXPECT_EQ(departures, 0) << Describe(r, true);
    if (!deliberate.empty()) {
      EXPECT_GT(r.unexplained(), 0) << f.name << " plays as the peers";
    }
  }
}

}  // namespace
}  // namespace brackleton::compare
