/*
 * Checks the full-screen pictures: the title and game-over overlay with its fades, the scores
 * shown above it, and the background. Tables give a game state and a timer, and each row is drawn
 * into an emptied batch and compared with the commands recorded. The overlay and the scores are
 * expected to follow the same timer, so the scores' rows reuse moments whose brightness the
 * overlay's table gives or implies.
 */
#include "graphics/screens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/graphics/graphics_fixture.h"
#include "tests/support/stand_in_pictures.h"

namespace brackleton {
namespace {

using Screens = test::GraphicsTest;

struct OverlayCase {
  GameState state;
  std::int32_t timer;
  int picture;  // -1: nothing drawn
  float scale;
  std::uint32_t level;
};

// The cycle is 16384 ms: the state's own picture for the first 8192, picture 1 for the rest.
// Within each half the level is the ms since its start or until its end, whichever is less,
// divided by 4 and held at 255. So 9000 is 808 into the second half, level 202, and 7176 is 1016
// before the end of the first, level 254. A timer of -7192 counts as 9192: picture 1, 1000 ms in,
// level 250.
TEST_F(Screens, OverlayAlternatesAndFadesOnItsCycle) {
  const OverlayCase cases[] = {
      {GameState::Title, 0, 0, 2.0f, 0},
      {GameState::Title, 4, 0, 2.0f, 1},
      {GameState::Title, 1020, 0, 2.0f, 255},
      {GameState::Title, 1024, 0, 2.0f, 255},
      {GameState::Title, 4096, 0, 2.0f, 255},
      {GameState::Title, 7172, 0, 2.0f, 255},
      {GameState::Title, 7176, 0, 2.0f, 254},
      {GameState::Title, 8191, 0, 2.0f, 0},
      {GameState::Title, 8192, 1, 1.0f, 0},
      {GameState::Title, 9000, 1, 1.0f, 202},
      {GameState::Title, 16384, 0, 2.0f, 0},
      {GameState::GameOver, 100, 2, 2.0f, 25},
      {GameState::GameOver, 12000, 1, 1.0f, 255},
      {GameState::GameOver, 17000, 2, 2.0f, 154},
      {GameState::Playing, 4096, -1, 0.0f, 0},
      // Past the signed range the picture still comes from the three.
      {GameState::Title, std::numeric_limits<std::int32_t>::min(), 0, 2.0f, 0},
      {GameState::GameOver, -8192 + 1000, 1, 1.0f, 250},
  };
  for (const OverlayCase& c : cases) {
    batch.clear();
    batch.begin(false);
    drawScreenOverlay(batch, c.state, c.timer);
    batch.end();
    if (c.picture < 0) {
      EXPECT_EQ(batch.drawCount, 0);
      continue;
    }
    ASSERT_EQ(batch.drawCount, 1) << c.timer;
    const DrawCommand& d = batch.draws[0];
    EXPECT_EQ(d.texture, 100 + c.picture) << c.timer;
    EXPECT_FLOAT_EQ(d.transform.m11, c.scale) << c.timer;
    EXPECT_FLOAT_EQ(d.transform.m41, 320.0f);
    EXPECT_FLOAT_EQ(d.transform.m42, 240.0f);
    // The multiplication copies the level into all four bytes, alpha included: 25 gives
    // 0x19191919.
    EXPECT_EQ(d.colour, c.level * 0x01010101u) << c.timer;
    // The batch was begun with false, and the overlay must not turn blending on itself.
    EXPECT_FALSE(d.blend);
  }
}

// One picture of the scores: its texture, centre and colour.
struct ScoreDraw {
  TextureId texture;
  float x;
  std::uint32_t colour;
};

// An empty draws list means that the scores record nothing in that state at that time.
struct ScoresCase {
  const char* name;
  GameState state;
  std::int32_t timer, finalScore, bestScore;
  std::vector<ScoreDraw> draws;
};

TEST_F(Screens, ScoresStandAboveTheirPictureAndFadeWithIt) {
  using namespace test;
  standInPictures();
  const std::uint32_t full = 0xFFFFFFFFu;
  const std::uint32_t dim = 0xFF191919u;  // level 25, as the game-over picture at 100 ms
  // Digits stand 19.2 apart, 24 at scale 0.8, and a number's leftmost digit stays put: the 3 of 37
  // and a single 0 are both at 214.2, while 112 runs from 447.2 to 485.6. On the title a best of 0
  // is left out altogether, but a final score of 0 is drawn.
  const ScoresCase cases[] = {
      {"game over, bright",
       GameState::GameOver,
       4096,
       37,
       112,
       {{kScoreTexture, 160.0f, full},
        {kDigitTexture + 7, 233.4f, full},  // digits are drawn from the right
        {kDigitTexture + 3, 214.2f, full},
        {kBestTexture, 400.0f, full},
        {kDigitTexture + 2, 485.6f, full},
        {kDigitTexture + 1, 466.4f, full},
        {kDigitTexture + 1, 447.2f, full}}},
      {"game over, nothing scored, fading in",
       GameState::GameOver,
       100,
       0,
       5,
       {{kScoreTexture, 160.0f, dim},
        {kDigitTexture, 214.2f, dim},
        {kBestTexture, 400.0f, dim},
        {kDigitTexture + 5, 447.2f, dim}}},
      {"game over, over the credits", GameState::GameOver, 12000, 37, 112, {}},
      {"title with a best",
       GameState::Title,
       1024,
       0,
       9,
       {{kBestTexture, 400.0f, full}, {kDigitTexture + 9, 447.2f, full}}},
      {"title before any best", GameState::Title, 1024, 0, 0, {}},
      {"title, over the credits", GameState::Title, 9000, 0, 9, {}},
      {"playing", GameState::Playing, 0, 37, 112, {}},
  };
  for (const ScoresCase& c : cases) {
    batch.clear();
    batch.begin(true);
    drawScores(batch, c.state, c.timer, c.finalScore, c.bestScore);
    batch.end();
    ASSERT_EQ(batch.drawCount, static_cast<int>(c.draws.size())) << c.name;
    for (int i = 0; i < batch.drawCount; ++i) {
      const DrawCommand& d = batch.draws[i];
      EXPECT_EQ(d.texture, c.draws[i].texture) << c.name << ", draw " << i;
      EXPECT_NEAR(d.transform.m41, c.draws[i].x, 1e-3f) << c.name << ", draw " << i;
      EXPECT_FLOAT_EQ(d.transform.m42, 20.0f) << c.name;
      EXPECT_FLOAT_EQ(d.transform.m11, 0.8f) << c.name;
      // Unlike the overlay, the scores fade in their colour bytes only and keep alpha at 255.
      EXPECT_EQ(d.colour, c.draws[i].colour) << c.name << ", draw " << i;
      EXPECT_TRUE(d.blend);
    }
  }
}

TEST_F(Screens, BackgroundFillsTheScreenUntinted) {
  batch.begin(true);
  drawBackground(batch);
  batch.end();
  ASSERT_EQ(batch.drawCount, 1);
  const DrawCommand& d = batch.draws[0];
  EXPECT_EQ(d.texture, 200);
  EXPECT_EQ(d.colour, 0xFFFFFFFFu);
  float x = 0.0f;
  float y = 0.0f;
  test::place(d, 0.0f, 0.0f, &x, &y);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  // Both opposite corners are checked, since one alone would not tell a wrong scale from a wrong
  // position.
  test::place(d, 640.0f, 480.0f, &x, &y);
  EXPECT_FLOAT_EQ(x, 640.0f);
  EXPECT_FLOAT_EQ(y, 480.0f);
}

}  // namespace
}  // namespace brackleton
