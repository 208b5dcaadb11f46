/*
 * Holds the game's shared pictures and draws them through a sprite batch. At start-up the two
 * loading functions decode embedded PNG blobs into the global sprites, each getting a texture and
 * its pixel size. After that a draw reads the sprite without changing it, builds a transform from
 * scale, rotation and position, and lends it to the batch for that one picture. Array slots carry
 * meaning, because other code picks pictures by index.
 */
#include "graphics/sprite.h"

#include <cmath>

#include "embedded_assets.h"

namespace brackleton {

Sprite screenPictures[3];
Sprite backgroundPicture;
Sprite enemyPictures[4];
Sprite playerFrames[6];
Sprite throwablePictures[5];
Sprite digitPictures[10];
Sprite killedLabel;
Sprite missedLabel;
Sprite scoreLabel;
Sprite bestLabel;
Sprite musicLabel;
Sprite effectsLabel;
Sprite mutedLabel;
Sprite pressSpaceLabel;
Sprite pressSpaceOrALabel;
Sprite tapThrowLabel;
Sprite getReadyLabel;

void Sprite::load(const unsigned char* png, std::size_t length, std::uint32_t colourKey) {
  // Starting from 0 gives the size a defined value even if loading fails and writes no dimensions.
  int width = 0;
  int height = 0;
  texture = loadTexture(png, length, colourKey, &width, &height);
  size = Vector3{static_cast<float>(width), static_cast<float>(height), 0.0f};
}

Affine affineTransformation(float scaling, float roll, const Vector3& translation) {
  // The turn as a unit quaternion about z, expanded into a matrix the way the quaternion
  // helpers do it, so angles give the same floats.
  const float z = std::sin(roll * 0.5f);
  const float w = std::cos(roll * 0.5f);
  // The half-angle terms give the cosine and sine of roll. For a quarter turn z and w are both
  // about 0.7071, so c is 0 and s is 1.
  const float c = 1.0f - 2.0f * (z * z);
  const float s = 2.0f * (z * w);
  // Scale and turn fill the first four values and the translation stays unscaled, so a sprite
  // drawn at half size still lands exactly on its position.
  return Affine{scaling * c, scaling * s, scaling * -s, scaling * c, translation.x, translation.y};
}

void Sprite::draw(SpriteBatch& batch, const Vector3& position, float scale, float rotation,
                  std::uint32_t colour) const {
  const Affine saved = batch.getTransform();
  // This replaces the batch's transform instead of combining with it, so position is in screen
  // pixels whatever was set before; the saved one is put back below, with or without a texture.
  batch.setTransform(affineTransformation(scale, rotation, position));
  // Half the unscaled size is the picture's centre, the point that scaling and turning leave in
  // place.
  if (texture != kNoTexture) batch.draw(texture, size.x * 0.5f, size.y * 0.5f, colour);
  batch.setTransform(saved);
}

namespace {

// Gives every picture the same colour key, so black that should stay visible must not be exactly
// opaque black in the PNG.
void load(Sprite& sprite, const Blob& png) {
  sprite.load(png.data, png.size, kColourKey);
}

}  // namespace

// The slots must match the index screenShown returns: 0 or 1 on the title, 2 or 1 after a lost
// game, so both modes share the credits in slot 1.
void loadScreenPictures() {
  load(screenPictures[0], asset_pictures_title_png);
  load(screenPictures[1], asset_pictures_credits_png);
  load(screenPictures[2], asset_pictures_gameover_png);
}

void loadOtherPictures() {
  // The order in these tables is the slot order: player frames follow frameToShow's 0..5,
  // throwables follow the kinds from itemKindAt, and each digit sits at its own value.
  static const Blob* const enemies[] = {&asset_pictures_enemy0_png, &asset_pictures_enemy1_png,
                                        &asset_pictures_enemy2_png, &asset_pictures_enemy3_png};
  static const Blob* const players[] = {&asset_pictures_player0_png, &asset_pictures_player1_png,
                                        &asset_pictures_player2_png, &asset_pictures_player3_png,
                                        &asset_pictures_player4_png, &asset_pictures_player5_png};
  static const Blob* const throwables[] = {
      &asset_pictures_throwable0_png, &asset_pictures_throwable1_png,
      &asset_pictures_throwable2_png, &asset_pictures_throwable3_png,
      &asset_pictures_throwable4_png};
  static const Blob* const digits[] = {&asset_pictures_digit0_png, &asset_pictures_digit1_png,
                                       &asset_pictures_digit2_png, &asset_pictures_digit3_png,
                                       &asset_pictures_digit4_png, &asset_pictures_digit5_png,
                                       &asset_pictures_digit6_png, &asset_pictures_digit7_png,
                                       &asset_pictures_digit8_png, &asset_pictures_digit9_png};
  load(backgroundPicture, asset_pictures_background_png);
  // The loop bounds are written out by hand; adding a picture means changing the table, the bound
  // and the sprite array together.
  for (int i = 0; i < 4; ++i) load(enemyPictures[i], *enemies[i]);
  for (int i = 0; i < 6; ++i) load(playerFrames[i], *players[i]);
  for (int i = 0; i < 5; ++i) load(throwablePictures[i], *throwables[i]);
  for (int i = 0; i < 10; ++i) load(digitPictures[i], *digits[i]);
  load(missedLabel, asset_pictures_missed_png);
  load(killedLabel, asset_pictures_killed_png);
  load(scoreLabel, asset_pictures_score_png);
  load(bestLabel, asset_pictures_best_png);
  load(musicLabel, asset_pictures_music_png);
  load(effectsLabel, asset_pictures_effects_png);
  load(mutedLabel, asset_pictures_muted_png);
  load(pressSpaceLabel, asset_pictures_press_space_png);
  load(pressSpaceOrALabel, asset_pictures_press_space_or_a_png);
  load(tapThrowLabel, asset_pictures_tap_throw_png);
  load(getReadyLabel, asset_pictures_get_ready_png);
}

}  // namespace brackleton
