// Our player against libopenmpt and libxmp on the MOD test modules: every behaviour family
// plays by the MOD rules with no difference that neither a named rule nor the peers' own
// disagreement explains.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "modplayer/module_format.h"
#include "tests/support/mod_modules/mod_modules.h"
#include "tools/compare/comparison.h"

namespace brackleton::testing {
// A family by its name in the test's output.
void PrintTo(const GeneratedFile& file, std::ostream* out) {
  *out << file.name;
}
}  // namespace brackleton::testing

namespace brackleton::compare {
namespace {

class ModFamily : public ::testing::TestWithParam<testing::GeneratedFile> {};

TEST_P(ModFamily, AgreesWithLibopenmpt) {
  const testing::GeneratedFile& f = GetParam();
  const Report r = CompareFile(f.name, f.bytes);
  EXPECT_EQ(r.rules, kRulesMod);
  EXPECT_EQ(r.unexplained(), 0) << Describe(r, true);
  EXPECT_GE(r.rows, 7) << f.name;
  EXPECT_GT(r.pitchesCompared, 5) << f.name;
  EXPECT_LT(r.largestStartFrames, 100) << f.name;
}

INSTANTIATE_TEST_SUITE_P(Mod, ModFamily, ::testing::ValuesIn(testing::ModModules()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brackleton::compare
