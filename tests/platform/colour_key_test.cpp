/*
 * Checks that pixels equal to the colour key, and pixels with alpha 0, turn into 0x00000000 while
 * others stay as they were. The rule is tried on single pixels through applyColourKey, then
 * through decodePng on RGB, palette and RGBA files built in memory. The last tests cover refusals:
 * bytes that are no whole picture, more pixels than the buffer holds, and a texture load with no
 * renderer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/picture.h"
#include "tests/support/png_fixture.h"

namespace brackleton {
namespace {

// All three are 0xAARRGGBB, and alpha takes part in the match with the key.
struct KeyCase {
  std::uint32_t pixel;
  std::uint32_t key;
  std::uint32_t expected;
};

TEST(ColourKey, OnlyExactKeyAndFullyTransparentPixelsBecomeTransparentBlack) {
  const KeyCase cases[] = {
      {0xFF000000u, 0xFF000000u, 0x00000000u},  // exact opaque black
      {0xFF010000u, 0xFF000000u, 0xFF010000u},  // near-black stays opaque
      {0xFF000100u, 0xFF000000u, 0xFF000100u}, {0xFF000001u, 0xFF000000u, 0xFF000001u},
      {0xFE000000u, 0xFF000000u, 0xFE000000u},  // black, but not opaque: not the key
      {0x00FFFFFFu, 0xFF000000u, 0x00000000u},  // alpha 0 loses its white
      {0x00123456u, 0u, 0x00000000u},          {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu},
      {0xFF000000u, 0u, 0xFF000000u},           // no key
      {0xFF102030u, 0xFF102030u, 0x00000000u},  // any key colour
  };
  for (const KeyCase& c : cases) {
    // applyColourKey works in place, so it gets a copy and the failure message can still show the
    // original pixel.
    std::uint32_t pixel = c.pixel;
    applyColourKey(&pixel, 1, c.key);
    EXPECT_EQ(pixel, c.expected) << std::hex << "pixel 0x" << c.pixel << " key 0x" << c.key;
  }
}

TEST(ColourKey, RgbPictureKeepsNearBlackAndLosesExactBlack) {
  const std::vector<std::uint32_t> rgb = {0x000000, 0x010000, 0x000100, 0x000001,
                                          0xFFFFFF, 0x0A0A0A, 0xA70505, 0x000000};
  const std::vector<unsigned char> file = test::rgbPng(4, 2, rgb);
  std::uint32_t pixels[8] = {};
  int width = 0;
  int height = 0;
  ASSERT_TRUE(decodePng(file.data(), file.size(), 0xFF000000u, pixels, 8, &width, &height));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 2);
  // RGB files carry no alpha, so each pixel is made opaque before the key is compared: 0x0A0A0A
  // becomes 0xFF0A0A0A, and 0x000000 becomes 0xFF000000, which is the key.
  const std::uint32_t expected[8] = {0x00000000u, 0xFF010000u, 0xFF000100u, 0xFF000001u,
                                     0xFFFFFFFFu, 0xFF0A0A0Au, 0xFFA70505u, 0x00000000u};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], expected[i]) << "pixel " << i;
}

TEST(ColourKey, PaletteTransparencyBecomesTransparentBlackNotWhite) {
  // Entry 0 white and transparent, as in the game's small pictures; entry 1 opaque black.
  const std::vector<unsigned char> file =
      test::palettePng(3, 1, {0, 1, 2}, {0xFFFFFF, 0x000000, 0x3C8C3C}, {0});
  std::uint32_t pixels[3] = {};
  int width = 0;
  int height = 0;
  ASSERT_TRUE(decodePng(file.data(), file.size(), 0xFF000000u, pixels, 3, &width, &height));
  // The alpha list {0} covers entry 0 alone and later entries count as opaque. Pixel 0 is
  // therefore cleared for its alpha, pixel 1 for matching the key.
  EXPECT_EQ(pixels[0], 0x00000000u);
  EXPECT_EQ(pixels[1], 0x00000000u);
  EXPECT_EQ(pixels[2], 0xFF3C8C3Cu);
}

TEST(ColourKey, TranslucentBlackIsNotTheKey) {
  const std::vector<unsigned char> file = test::rgbaPng(2, 1, {0x80000000u, 0xFF000000u});
  std::uint32_t pixels[2] = {};
  int width = 0;
  int height = 0;
  ASSERT_TRUE(decodePng(file.data(), file.size(), 0xFF000000u, pixels, 2, &width, &height));
  EXPECT_EQ(pixels[0], 0x80000000u);
  EXPECT_EQ(pixels[1], 0x00000000u);
}

TEST(DecodePng, RefusesWhatIsNoPictureOrDoesNotFit) {
  const unsigned char junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::uint32_t pixels[8] = {};
  // Values no picture can have, so that a size written by a refused decode would show.
  int width = -1;
  int height = -1;
  EXPECT_FALSE(decodePng(junk, sizeof junk, 0xFF000000u, pixels, 8, &width, &height));
  EXPECT_FALSE(decodePng(nullptr, 0, 0xFF000000u, pixels, 8, &width, &height));
  // Nine pixels against a capacity of eight: the limit counts pixels, not bytes.
  const std::vector<unsigned char> file =
      test::rgbPng(3, 3, std::vector<std::uint32_t>(9, 0xFFFFFF));
  EXPECT_FALSE(decodePng(file.data(), file.size(), 0xFF000000u, pixels, 8, &width, &height));
  EXPECT_EQ(width, -1);
  // A cut-off file is refused too.
  EXPECT_FALSE(decodePng(file.data(), file.size() / 2, 0xFF000000u, pixels, 8, &width, &height));
}

TEST(LoadTexture, WithoutARendererGivesNoTextureAndZeroSize) {
  const std::vector<unsigned char> file =
      test::rgbPng(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFF));
  // Starting from 7 proves that loadTexture writes zeros when it fails, whereas a refused
  // decodePng leaves the width alone.
  int width = 7;
  int height = 7;
  EXPECT_EQ(loadTexture(file.data(), file.size(), 0xFF000000u, &width, &height), kNoTexture);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_FALSE(textureSize(kNoTexture, &width, &height));
}

}  // namespace
}  // namespace brackleton
