#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/sprite_batch.h"

namespace brackleton {

struct Vector3 {
  float x, y, z;
};

// One picture and the placement of its next draw. Many actors share a sprite, so whoever draws
// it writes position, scale, rotation and colour just before; only texture and size last.
struct Sprite {
  TextureId texture = kNoTexture;
  Vector3 size{0.0f, 0.0f, 0.0f};      // the picture's own width and height in pixels
  Vector3 position{0.0f, 0.0f, 0.0f};  // where the picture's centre goes, screen pixels
  Vector3 scale{1.0f, 1.0f, 1.0f};     // x scales both directions; y and z are unused
  std::uint32_t colour = 0;            // 0xAARRGGBB, multiplies every texel
  float rotation = 0.0f;               // radians, clockwise on screen

  // Makes the texture from PNG bytes; pixels equal to colourKey become transparent.
  // Start-up only. A picture that cannot be made leaves no texture and size (0, 0, 0).
  void load(const unsigned char* png, std::size_t length, std::uint32_t colourKey);

  // Draws inside a begun batch; the batch's transform is the same afterwards.
  void draw(SpriteBatch& batch);
};

// Scales by scaling, turns by roll radians about the origin, then moves by translation.
Affine affineTransformation(float scaling, float roll, const Vector3& translation);

// Every picture's opaque black is transparent.
inline constexpr std::uint32_t kColourKey = 0xFF000000u;

// The game's pictures, loaded once at start-up.
extern Sprite screenPictures[3];  // 0 title, 1 credits, 2 game over
extern Sprite backgroundPicture;
extern Sprite enemyPictures[4];
extern Sprite playerFrames[6];
extern Sprite throwablePictures[5];
extern Sprite digitPictures[10];  // digit d in slot d
extern Sprite killedLabel;
extern Sprite missedLabel;

// The three screen pictures; first, so the title can show while the rest loads.
void loadScreenPictures();
// The other 28 pictures.
void loadOtherPictures();

}  // namespace brackleton
