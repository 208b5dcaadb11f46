/*
 * Appends draw commands to one fixed array for the whole frame and, at each end, hands
 * renderDrawList just the slice that starts at batchStart.
 */
#include "platform/sprite_batch.h"

#include "platform/renderer.h"

namespace brackleton {

void SpriteBatch::clear() {
  drawCount = 0;
  droppedCount = 0;
  batchStart = 0;
}

void SpriteBatch::begin(bool alphaBlend) {
  begun = true;
  blend = alphaBlend;
  batchStart = drawCount;
}

void SpriteBatch::draw(TextureId texture, float centreX, float centreY, std::uint32_t colour) {
  if (!begun) return;
  // A full list only counts the draw, so the array is never overrun.
  if (drawCount == kDrawListCapacity) {
    ++droppedCount;
    return;
  }
  draws[drawCount++] = DrawCommand{texture, transform, centreX, centreY, colour, blend};
}

void SpriteBatch::end() {
  if (!begun) return;
  begun = false;
  renderDrawList(draws + batchStart, drawCount - batchStart);
  batchStart = drawCount;
}

}  // namespace brackleton
