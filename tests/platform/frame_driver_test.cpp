// The desktop's frame driver: every frame until one says the game has ended, then the finish,
// once, after the last frame.
#include "platform/frame_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace brackleton {
namespace {

struct Frames {
  int framesLeft;  // frames that return true before the one that ends the game
  std::string calls;
};

bool frame(void* context) {
  auto& run = *static_cast<Frames*>(context);
  run.calls += 'f';
  return run.framesLeft-- > 0;
}

void finish(void* context) {
  static_cast<Frames*>(context)->calls += 'F';
}

TEST(FrameDriver, RunsFramesUntilOneEndsTheGameThenFinishesOnce) {
  for (const auto& [framesLeft, calls] :
       {std::pair{0, std::string("fF")}, std::pair{3, std::string("ffffF")}}) {
    Frames run{framesLeft, ""};
    runFrames(frame, finish, &run);
    EXPECT_EQ(run.calls, calls) << framesLeft;
  }
}

}  // namespace
}  // namespace brackleton
