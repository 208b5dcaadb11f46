#include "platform/letterbox.h"

#include <gtest/gtest.h>

namespace brackleton {
namespace {

TEST(Letterbox, KeepsThePicturesShapeCentredOnAnyScreen) {
  const struct {
    int screenWidth, screenHeight;
    OutputRect expected;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},        // the picture's own size
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {2560, 1440, {320, 0, 1920, 1440}},  //
      {1366, 768, {171, 0, 1024, 768}},    // odd bar widths round down on the left
      {1280, 1024, {0, 32, 1280, 960}},    // tall: bars above and below
      {800, 600, {0, 0, 800, 600}},        // same shape, scaled up
  };
  for (const auto& c : cases) {
    const OutputRect r = letterbox(c.screenWidth, c.screenHeight);
    SCOPED_TRACE(testing::Message() << c.screenWidth << " x " << c.screenHeight);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

}  // namespace
}  // namespace brackleton
