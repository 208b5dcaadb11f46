/*
 * Fills the game's global sprites with made-up texture numbers and fixed sizes, so drawing code
 * can run and be checked by the numbers it records. Each picture gets a number of its own, a base
 * plus an index for the sets, and standInPictures must run before anything draws with these
 * sprites.
 */
#pragma once
#include "graphics/sprite.h"

namespace brackleton::test {

// Stand-in textures of the real sizes for every picture, so drawing records without a renderer.
enum StandInTexture : TextureId {
  // The gaps leave room for each set's indices: digits use 10 to 19, enemies 20 to 23, player
  // frames 30 to 35.
  kDigitTexture = 10,      // + digit
  kEnemyTexture = 20,      // + kind
  kPlayerTexture = 30,     // + frame
  kThrowableTexture = 40,  // + kind
  kScreenTexture = 100,    // + screen picture
  kBackgroundTexture = 200,
  kKilledTexture = 300,
  kMissedTexture = 301,
  kScoreTexture = 302,
  kBestTexture = 303,
  kMusicTexture = 304,
  kEffectsTexture = 305,
  kMutedTexture = 306,
  kPressSpaceTexture = 307,
  kPressSpaceOrATexture = 308,
  kTapThrowTexture = 309,
  kGetReadyTexture = 310,
};

// Overwrites the texture and size of shared sprites and does not put the old values back; other
// fields stay as they were.
inline void standInPictures() {
  auto set = [](Sprite& s, int texture, float w, float h) {
    s.texture = static_cast<TextureId>(texture);
    s.size = Vector3{w, h, 0.0f};
  };
  for (int d = 0; d < 10; ++d) set(digitPictures[d], kDigitTexture + d, 23.0f, 34.0f);
  for (int k = 0; k < 4; ++k) set(enemyPictures[k], kEnemyTexture + k, 50.0f, 50.0f);
  for (int f = 0; f < 6; ++f) set(playerFrames[f], kPlayerTexture + f, 70.0f, 100.0f);
  set(throwablePictures[0], kThrowableTexture, 19.0f, 12.0f);
  // These four stand upright, 12 by 19, while the first lies flat at 19 by 12.
  for (int k = 1; k < 5; ++k) set(throwablePictures[k], kThrowableTexture + k, 12.0f, 19.0f);
  set(screenPictures[0], kScreenTexture, 200.0f, 200.0f);
  set(screenPictures[1], kScreenTexture + 1, 640.0f, 480.0f);
  set(screenPictures[2], kScreenTexture + 2, 200.0f, 200.0f);
  set(backgroundPicture, kBackgroundTexture, 640.0f, 480.0f);
  set(killedLabel, kKilledTexture, 111.0f, 42.0f);
  set(missedLabel, kMissedTexture, 114.0f, 44.0f);
  set(scoreLabel, kScoreTexture, 100.0f, 40.0f);
  set(bestLabel, kBestTexture, 78.0f, 40.0f);
  set(musicLabel, kMusicTexture, 104.0f, 40.0f);
  set(effectsLabel, kEffectsTexture, 111.0f, 52.0f);
  set(mutedLabel, kMutedTexture, 100.0f, 42.0f);
  set(pressSpaceLabel, kPressSpaceTexture, 181.0f, 52.0f);
  set(pressSpaceOrALabel, kPressSpaceOrATexture, 253.0f, 52.0f);
  set(tapThrowLabel, kTapThrowTexture, 156.0f, 56.0f);
  set(getReadyLabel, kGetReadyTexture, 142.0f, 56.0f);
}

}  // namespace brackleton::test
