#pragma once
#include <gtest/gtest.h>

#include "graphics/sprite.h"

namespace brackleton::test {

// Stands in textures for the digit and screen pictures, so drawing records without a renderer:
// digit d has texture 10 + d, screen picture i has 100 + i, the background 200.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int d = 0; d < 10; ++d) {
      digitPictures[d] = Sprite{};
      digitPictures[d].texture = static_cast<TextureId>(10 + d);
      digitPictures[d].size = Vector3{23.0f, 34.0f, 0.0f};
    }
    const float sizes[3][2] = {{200.0f, 200.0f}, {640.0f, 480.0f}, {200.0f, 200.0f}};
    for (int i = 0; i < 3; ++i) {
      screenPictures[i] = Sprite{};
      screenPictures[i].texture = static_cast<TextureId>(100 + i);
      screenPictures[i].size = Vector3{sizes[i][0], sizes[i][1], 0.0f};
    }
    backgroundPicture = Sprite{};
    backgroundPicture.texture = 200;
    backgroundPicture.size = Vector3{640.0f, 480.0f, 0.0f};
    batch.clear();
    batch.setTransform(kIdentity);
  }

  static inline SpriteBatch batch;
};

// Where the draw puts the texture pixel (u, v).
inline void place(const DrawCommand& d, float u, float v, float* x, float* y) {
  const float lx = u - d.centreX;
  const float ly = v - d.centreY;
  *x = lx * d.transform.m11 + ly * d.transform.m21 + d.transform.m41;
  *y = lx * d.transform.m12 + ly * d.transform.m22 + d.transform.m42;
}

}  // namespace brackleton::test
