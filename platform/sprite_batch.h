#pragma once
#include <cstdint>

#include "platform/draw_command.h"
#include "platform/picture.h"

namespace brackleton {

inline constexpr int kDrawListCapacity = 2048;

// Records the frame's pictures in the order of the draw calls. Each batch between begin and end
// shares one blend setting; end renders the batch. The whole frame's list stays readable until
// clear, which the frame calls when it clears the screen. Main thread only.
struct SpriteBatch {
  DrawCommand draws[kDrawListCapacity];
  int drawCount = 0;
  int droppedCount = 0;  // draws beyond the capacity, neither recorded nor rendered
  int batchStart = 0;
  bool begun = false;
  bool blend = false;
  Affine transform = kIdentity;

  void clear();
  void begin(bool alphaBlend);
  Affine getTransform() const { return transform; }
  void setTransform(const Affine& value) { transform = value; }
  // Records the texture under the current transform; ignored outside begin/end.
  void draw(TextureId texture, float centreX, float centreY, std::uint32_t colour);
  void end();
};

}  // namespace brackleton
