// Draws through the real renderer with no display (offscreen video, OpenGL through Mesa) and
// reads the picture back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "embedded_assets.h"
#include "platform/picture.h"
#include "platform/renderer.h"
#include "platform/sprite_batch.h"
#include "platform/tool_hooks.h"
#include "platform/window.h"
#include "tests/support/png_fixture.h"

namespace brackleton {
namespace {

SpriteBatch batch;

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(openWindow("Brackleton test", asset_pictures_icon_png, true));
    ASSERT_TRUE(createRenderer());
  }
  void TearDown() override { closeWindow(); }

  static inline const std::uint32_t* frame = nullptr;

  static TextureId load(const std::vector<unsigned char>& png) {
    int width = 0;
    int height = 0;
    return loadTexture(png.data(), png.size(), 0xFF000000u, &width, &height);
  }

  // A picture of w x h pixels in two halves, left and right (0xRRGGBB each).
  static std::vector<unsigned char> halves(int w, int h, std::uint32_t left, std::uint32_t right) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) pixels.push_back(x < w / 2 ? left : right);
    }
    return test::rgbPng(w, h, pixels);
  }

  // Shows the frame and reads it back for at().
  static void finish() {
    endFrame();
    frame = readLastFrame();
  }

  static std::uint32_t at(int x, int y) {
    return frame == nullptr ? 0xDEADBEEFu : frame[y * kScreenWidth + x] & 0xFFFFFFu;
  }

  // Draws texture with its centre at (320, 240) under transform m, in the current batch.
  static void drawCentred(TextureId texture, std::uint32_t colour, Affine m = kIdentity) {
    int w = 0;
    int h = 0;
    ASSERT_TRUE(textureSize(texture, &w, &h));
    m.m41 += 320.0f;
    m.m42 += 240.0f;
    batch.setTransform(m);
    batch.draw(texture, static_cast<float>(w) / 2, static_cast<float>(h) / 2, colour);
  }
};

TEST_F(Render, ExactBlackIsSeeThroughAndNearBlackCoversWhenBlending) {
  const TextureId white = load(halves(64, 64, 0xFFFFFF, 0xFFFFFF));
  const TextureId keyed = load(halves(64, 64, 0x000000, 0x080808));
  ASSERT_NE(white, kNoTexture);
  ASSERT_NE(keyed, kNoTexture);
  beginFrame();
  batch.clear();
  batch.begin(true);
  drawCentred(white, 0xFFFFFFFFu);
  drawCentred(keyed, 0xFFFFFFFFu);
  batch.end();
  finish();
  EXPECT_EQ(at(320 - 16, 240), 0xFFFFFFu);  // the white shows through exact black
  EXPECT_EQ(at(320 + 16, 240), 0x080808u);  // near-black hides it
  EXPECT_EQ(at(100, 100), 0x000000u);       // the cleared frame
}

TEST_F(Render, WithoutBlendingSeeThroughTexelsDrawBlack) {
  const TextureId white = load(halves(64, 64, 0xFFFFFF, 0xFFFFFF));
  const TextureId keyed = load(halves(64, 64, 0x000000, 0x4080C0));
  beginFrame();
  batch.clear();
  batch.begin(true);
  drawCentred(white, 0xFFFFFFFFu);
  batch.end();
  batch.begin(false);
  drawCentred(keyed, 0xFFFFFFFFu);
  batch.end();
  finish();
  EXPECT_EQ(at(320 - 16, 240), 0x000000u);
  EXPECT_EQ(at(320 + 16, 240), 0x4080C0u);
}

TEST_F(Render, ColourMultipliesEveryTexel) {
  const TextureId picture = load(halves(64, 64, 0xFFFFFF, 0x80FF40));
  beginFrame();
  batch.clear();
  batch.begin(false);
  drawCentred(picture, 0xFF808040u);
  batch.end();
  finish();
  const std::uint32_t left = at(320 - 16, 240);
  const std::uint32_t right = at(320 + 16, 240);
  // 8-bit products may round either way.
  EXPECT_NEAR(static_cast<int>(left >> 16), 0x80, 1);
  EXPECT_NEAR(static_cast<int>(left >> 8 & 0xFF), 0x80, 1);
  EXPECT_NEAR(static_cast<int>(left & 0xFF), 0x40, 1);
  EXPECT_NEAR(static_cast<int>(right >> 16), 0x40, 1);
  EXPECT_NEAR(static_cast<int>(right >> 8 & 0xFF), 0x80, 1);
  EXPECT_NEAR(static_cast<int>(right & 0xFF), 0x10, 1);
}

TEST_F(Render, TransformPlacesScalesAndTurnsClockwise) {
  const TextureId picture = load(halves(64, 32, 0xFF0000, 0x00FF00));
  beginFrame();
  batch.clear();
  batch.begin(false);
  // A quarter turn: x goes to y, so the right half (green) ends up below the centre.
  drawCentred(picture, 0xFFFFFFFFu, Affine{0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f});
  batch.end();
  finish();
  EXPECT_EQ(at(320, 240 + 16), 0x00FF00u);
  EXPECT_EQ(at(320, 240 - 16), 0xFF0000u);
  EXPECT_EQ(at(320 + 24, 240), 0x000000u);  // it is 32 wide now, not 64

  beginFrame();
  batch.clear();
  batch.begin(false);
  drawCentred(picture, 0xFFFFFFFFu, Affine{2.0f, 0.0f, 0.0f, 2.0f, -100.0f, 0.0f});
  batch.end();
  finish();
  EXPECT_EQ(at(220 - 60, 240), 0xFF0000u);  // twice as wide, centred at (220, 240)
  EXPECT_EQ(at(220 + 60, 240), 0x00FF00u);
  EXPECT_EQ(at(220, 240 + 40), 0x000000u);
}

TEST_F(Render, SavedPictureKeepsSizeAndColours) {
  const TextureId picture = load(halves(64, 64, 0x204060, 0xA0C0E0));
  beginFrame();
  batch.clear();
  batch.begin(false);
  drawCentred(picture, 0xFFFFFFFFu);
  batch.end();
  finish();
  ASSERT_NE(frame, nullptr);
  const char* path = "render_test_saved.png";
  ASSERT_TRUE(savePng(path, frame, kScreenWidth, kScreenHeight));
  std::FILE* file = std::fopen(path, "rb");
  ASSERT_NE(file, nullptr);
  std::vector<unsigned char> bytes(1 << 20);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  std::remove(path);
  static std::uint32_t pixels[kScreenWidth * kScreenHeight];
  int width = 0;
  int height = 0;
  ASSERT_TRUE(decodePng(bytes.data(), bytes.size(), 0u, pixels, kScreenWidth * kScreenHeight,
                        &width, &height));
  EXPECT_EQ(width, kScreenWidth);
  EXPECT_EQ(height, kScreenHeight);
  EXPECT_EQ(pixels[240 * kScreenWidth + 320 - 16], 0xFF204060u);
  EXPECT_EQ(pixels[240 * kScreenWidth + 320 + 16], 0xFFA0C0E0u);
  EXPECT_EQ(pixels[0], 0xFF000000u);
}

}  // namespace
}  // namespace brackleton
