#pragma once

namespace brackleton {

// A rectangle of the output, in pixels.
struct OutputRect {
  int x;
  int y;
  int width;
  int height;
};

// Where the 640 x 480 picture goes in a window or on a full screen of the given size: as large as
// fits with its shape kept, centred, black bars on the other sides. Any thread; no SDL.
OutputRect letterbox(int outputWidth, int outputHeight);

}  // namespace brackleton
