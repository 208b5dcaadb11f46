// mxm play's two lines fitted to any width: never past the last column but one, a meter for
// every channel while there is a column each, the most important fields first.
#include "mxm/play_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace brackleton::mxm {
namespace {

TEST(PlayScreen, LinesFitEveryWidth) {
  std::uint8_t levels[32];
  for (int c = 0; c < 32; ++c) levels[c] = static_cast<std::uint8_t>(4 * c);
  const struct {
    std::uint32_t channels;
    int width;
    std::size_t meters;  // columns of the meter line
  } cases[] = {
      {4, 80, 4 * 9 + 1},  // wide meters stop at eight columns of bar
      {8, 80, 8 * 9 + 1},
      {9, 80, 9 * 8 + 1},
      {32, 80, 32 * 2 + 1},
      {32, 66, 32 * 2 + 1},  // two columns a meter and the closing bar still fit in 65
      {32, 65, 32},          // then one character a channel
      {32, 20, 19},          // and no more than the width allows
      {1, 2, 1},
      {32, 1, 1},
  };
  for (const auto& c : cases) {
    PlayView view;
    view.frames = 44100 * 61;
    view.passFrames = 44100 * 200;
    view.orders = 120;
    view.order = 101;
    view.pattern = 200;
    view.row = 63;
    view.speed = 31;
    view.tempo = 255;
    view.channels = c.channels;
    view.muted = 0xAAAAAAAA;
    view.paused = true;
    view.levels = levels;
    const std::string status = StatusLine(view, c.width);
    const std::string meters = MeterLine(view, c.width);
    const auto room = static_cast<std::size_t>(std::max(c.width - 1, 1));
    EXPECT_LE(status.size(), room) << c.channels << " channels, width " << c.width;
    EXPECT_EQ(meters.size(), c.meters) << c.channels << " channels, width " << c.width;
    EXPECT_EQ(status.rfind(std::string("PAUSED 1:01 -2:19").substr(0, room), 0), 0u) << status;
  }
}

TEST(PlayScreen, MutesReadAsRanges) {
  const struct {
    std::uint32_t muted;
    const char* shows;
  } cases[] = {
      {0b1, " muted 1"},
      {0b1011, " muted 1-2 4"},
      {0xFFFFFFFE, " muted 2-32"},
      {0x80000001, " muted 1 32"},
  };
  for (const auto& c : cases) {
    PlayView view;
    view.channels = 32;
    view.muted = c.muted;
    const std::string status = StatusLine(view, 200);
    EXPECT_EQ(status.substr(status.size() - std::string(c.shows).size()), c.shows) << status;
  }
}

// The title comes last, so a narrow terminal loses it first, and is cut between characters:
// a width counts a character as one column, whatever its bytes.
TEST(PlayScreen, TheTitleComesLastAndIsCutBetweenCharacters) {
  PlayView view;
  view.channels = 4;
  view.title = "Caf\xC3\xA9 \xE2\x80\x94 night";
  const std::string wide = StatusLine(view, 200);
  ASSERT_GE(wide.size(), view.title.size() + 2);
  EXPECT_EQ(wide.substr(wide.size() - view.title.size() - 2), "  " + view.title);
  view.title.clear();
  const std::string untitled = StatusLine(view, 200);
  view.title = "Caf\xC3\xA9 \xE2\x80\x94 night";
  // Cut to the untitled line, then "  Caf", "  Café" (the é whole or not at all), and so on.
  const int columns = static_cast<int>(untitled.size());
  const struct {
    int extra;  // columns past the untitled line
    const char* tail;
  } cases[] = {{2, "  "}, {5, "  Caf"}, {6, "  Caf\xC3\xA9"}, {8, "  Caf\xC3\xA9 \xE2\x80\x94"}};
  for (const auto& c : cases) {
    const std::string cut = StatusLine(view, columns + c.extra + 1);
    EXPECT_EQ(cut, untitled + c.tail) << c.extra;
  }
}

}  // namespace
}  // namespace brackleton::mxm
