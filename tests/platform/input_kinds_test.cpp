// Whether a pad is plugged in, as the start prompt asks it every frame: SDL's virtual joystick
// stands in for the device.
#include "platform/input_kinds.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "embedded_assets.h"
#include "platform/messages.h"
#include "platform/tool_hooks.h"
#include "platform/window.h"

namespace brackleton {
namespace {

void takeAll() {
  Message message;
  while (takeMessage(&message, 0)) {
  }
}

TEST(InputKinds, APadCountsFromItsArrivalUntilItIsUnplugged) {
  EXPECT_FALSE(gamepadConnected()) << "before the window opens";
  ASSERT_TRUE(openWindow("Brackleton", asset_pictures_icon_png, true));
  EXPECT_FALSE(gamepadConnected());
  ASSERT_TRUE(attachVirtualGamepad());
  takeAll();
  EXPECT_TRUE(gamepadConnected());
  detachVirtualGamepad();
  takeAll();
  EXPECT_FALSE(gamepadConnected());
  EXPECT_FALSE(touchControlsShown()) << "the desktop has no touch controls";
  closeWindow();
  EXPECT_FALSE(gamepadConnected()) << "after the window closes";
}

}  // namespace
}  // namespace brackleton
