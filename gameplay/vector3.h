#pragma once

namespace brackleton {

// A point or direction on the 640 x 480 screen in pixels, x to the right, y downwards; z is the
// depth, 0 throughout the game.
struct Vector3 {
  float x, y, z;
};

}  // namespace brackleton
