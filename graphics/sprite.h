#pragma once
#include <cstddef>
#include <cstdint>

#include "gameplay/vector3.h"
#include "platform/sprite_batch.h"

namespace brackleton {

// One picture. Many actors share a sprite, so it keeps only what lasts; every draw says where.
struct Sprite {
  TextureId texture = kNoTexture;
  Vector3 size{0.0f, 0.0f, 0.0f};  // the picture's own width and height in pixels

  // Makes the texture from PNG bytes; pixels equal to colourKey become transparent.
  // Start-up only. A picture that cannot be made leaves no texture and size (0, 0, 0).
  void load(const unsigned char* png, std::size_t length, std::uint32_t colourKey);

  // Draws inside a begun batch with the picture's centre at position (screen pixels), scaled by
  // scale in both directions, turned by rotation radians clockwise about its centre, every texel
  // multiplied by colour (0xAARRGGBB). The batch's transform is the same afterwards. Without a
  // texture nothing is drawn.
  void draw(SpriteBatch& batch, const Vector3& position, float scale, float rotation,
            std::uint32_t colour) const;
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
extern Sprite scoreLabel;    // "Score:", beside the game-over picture
extern Sprite bestLabel;     // "Best:", beside the game-over and title pictures
extern Sprite musicLabel;    // "Music:", "Effects:" and "Muted": the sound levels shown
extern Sprite effectsLabel;  // for a moment after a volume key
extern Sprite mutedLabel;
extern Sprite pressSpaceLabel;     // how to start, under the non-playing pictures: "Press Space",
extern Sprite pressSpaceOrALabel;  // "Press Space or A" once a pad is plugged in, "Tap Throw" on
extern Sprite tapThrowLabel;       // a touch screen
extern Sprite getReadyLabel;       // in the field while a new game's figure is still hidden

// The three screen pictures; first, so the title can show while the rest loads.
void loadScreenPictures();
// The other 37 pictures.
void loadOtherPictures();

}  // namespace brackleton
