/*
 * Fits the picture to the full width first, and to the full height only when that comes out too
 * tall.
 */
#include "platform/letterbox.h"

#include "platform/window.h"

namespace brackleton {

OutputRect letterbox(int outputWidth, int outputHeight) {
  int width = outputWidth;
  int height = outputWidth * kScreenHeight / kScreenWidth;
  // At 1920 x 1080 the width would need 1440 rows, so the picture becomes 1440 x 1080 at x 240.
  if (height > outputHeight) {
    height = outputHeight;
    width = outputHeight * kScreenWidth / kScreenHeight;
  }
  return OutputRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

}  // namespace brackleton
