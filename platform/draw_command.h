#pragma once
// The draw record the sprite batch fills and the renderer draws; its own header, so neither of
// the two includes the other.
#include <cstdint>

#include "platform/picture.h"

namespace brackleton {

// A 2D affine transform for row vectors: (x, y) goes to
// (x * m11 + y * m21 + m41, x * m12 + y * m22 + m42).
struct Affine {
  float m11, m12;
  float m21, m22;
  float m41, m42;
};

inline constexpr Affine kIdentity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// One picture to draw: the texture's pixel (u, v) goes to (u - centreX, v - centreY) transformed.
struct DrawCommand {
  TextureId texture;
  Affine transform;
  float centreX;
  float centreY;
  std::uint32_t colour;  // 0xAARRGGBB, multiplies every texel
  bool blend;            // alpha blending; without it alpha is ignored
};

}  // namespace brackleton
