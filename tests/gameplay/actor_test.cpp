#include "gameplay/actor.h"

#include <gtest/gtest.h>

namespace brackleton {
namespace {

TEST(Actor, Placeholder) {
  Actor a;
  a.reset(nullptr, 0);
  EXPECT_EQ(a.hitPoints, 1);
}

}  // namespace
}  // namespace brackleton
