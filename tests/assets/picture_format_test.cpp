// Every embedded picture must have the size, PNG layout and transparency its slot needs:
// the loader trusts them, and a wrong one shows up only as a broken screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "embedded_assets.h"

namespace brackleton {
namespace {

enum class Kind {
  Rgb,            // 24-bit colour, no transparency
  OpaquePalette,  // palette, no tRNS chunk at all
  KeyedPalette,   // palette whose entry 0 is white and the only transparent entry
};

// One row of the table below: the embedded picture and what its header must say. The blob is
// pointed to, not owned.
struct PictureSlot {
  const char* name;
  const Blob* blob;
  std::uint32_t width;
  std::uint32_t height;
  Kind kind;
};

// GoogleTest finds this overload by argument-dependent lookup; without it, a failure would dump
// the struct's raw bytes instead of the picture's name.
void PrintTo(const PictureSlot& slot, std::ostream* out) {
  *out << slot.name;
}

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The channels are widened to int because a stream prints a uint8_t as a character, not as a
// number.
void PrintTo(const Rgb& c, std::ostream* out) {
  *out << '(' << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ')';
}

// The chunks this test looks at, read straight from the PNG bytes.
struct PngInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitDepth = 0;
  // Starts at -1 because 0 is itself a valid PNG colour type (greyscale).
  int colourType = -1;
  std::vector<Rgb> palette;
  // Stays empty when the file has no tRNS chunk, which differs from a chunk that is present but
  // holds no entries; the opaque kinds need the first.
  std::optional<std::vector<std::uint8_t>> transparency;
  bool sawEnd = false;
};

// PNG stores its integers most significant byte first: 00 00 02 80 reads as 640. Each byte is
// widened before the shift, since a plain unsigned char would promote to signed int and a high top
// byte would reach the sign bit. The caller must make sure four bytes are there from `at`.
std::uint32_t readBigEndian32(std::span<const unsigned char> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// Walks the chunk list; a malformed file fails the calling test through gtest assertions.
void parsePng(const Blob& blob, PngInfo& info) {
  std::span<const unsigned char> bytes(blob.data, blob.size);
  constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(bytes.size(), kSignature.size());
  ASSERT_TRUE(std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
      << "no PNG signature";
  std::size_t at = kSignature.size();
  bool first = true;
  // Twelve bytes is the smallest chunk: length, type and CRC of four bytes each, around an empty
  // body. The CRC is skipped, not checked.
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = readBigEndian32(bytes, at);
    // The loop condition guarantees at + 12 fits, so the subtraction can't wrap. The check must
    // come before subspan, which is undefined past the end.
    ASSERT_LE(std::size_t{length}, bytes.size() - at - 12) << "chunk runs past the end";
    const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
    const auto body = bytes.subspan(at + 8, length);
    if (first) {
      // A failed ASSERT returns from this function only, so a caller has to look at
      // HasFatalFailure() before it uses `info`.
      ASSERT_EQ(type, "IHDR") << "IHDR must come first";
      first = false;
    }
    if (type == "IHDR") {
      // Thirteen bytes is the fixed IHDR size, and it makes the reads up to body[9] below stay in
      // range.
      ASSERT_EQ(length, 13u);
      info.width = readBigEndian32(body, 0);
      info.height = readBigEndian32(body, 4);
      info.bitDepth = body[8];
      info.colourType = body[9];
    } else if (type == "PLTE") {
      // Whole RGB triples only, or the last body[i + 2] would read past the chunk.
      ASSERT_EQ(length % 3, 0u);
      ASSERT_TRUE(info.palette.empty()) << "two PLTE chunks";
      for (std::size_t i = 0; i < length; i += 3)
        info.palette.push_back({body[i], body[i + 1], body[i + 2]});
    } else if (type == "tRNS") {
      // The PNG order puts PLTE before tRNS. A tRNS in a file without any palette is refused here
      // too.
      ASSERT_FALSE(info.palette.empty()) << "tRNS before PLTE";
      info.transparency.emplace(body.begin(), body.end());
    } else if (type == "IEND") {
      info.sawEnd = true;
      ASSERT_EQ(at + 12 + length, bytes.size()) << "bytes after IEND";
      return;
    }
    // Steps over the header, body and CRC: after the signature and a 13-byte IHDR the next chunk
    // starts at 8 + 12 + 13 = 33.
    at += 12 + length;
  }
  // Reached when fewer than twelve bytes are left and IEND has not been met.
  FAIL() << "no IEND chunk";
}

// Each row of kSlots becomes one test, so a bad picture fails under its own name and the others
// are still checked.
class PictureFormat : public ::testing::TestWithParam<PictureSlot> {};

TEST_P(PictureFormat, MatchesItsSlot) {
  const PictureSlot& slot = GetParam();
  PngInfo png;
  parsePng(*slot.blob, png);
  // The asserts in parsePng end only parsePng; without this return the half-filled `png` would add
  // misleading failures.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(png.sawEnd);
  EXPECT_EQ(png.width, slot.width);
  EXPECT_EQ(png.height, slot.height);

  if (slot.kind == Kind::Rgb) {
    // PNG colour type 2 is truecolour and 3, wanted further down, is indexed.
    EXPECT_EQ(png.colourType, 2) << "wanted 24-bit RGB";
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_FALSE(png.transparency.has_value());
    return;
  }

  // Fatal, unlike the size checks, because the palette checks that follow mean nothing for another
  // colour type.
  ASSERT_EQ(png.colourType, 3) << "wanted a palette picture";
  EXPECT_TRUE(png.bitDepth == 4 || png.bitDepth == 8) << "bit depth " << png.bitDepth;
  ASSERT_FALSE(png.palette.empty());
  // Pixels can't name more entries than their bits allow: 16 at depth 4, 256 at depth 8.
  EXPECT_LE(png.palette.size(), std::size_t{1} << png.bitDepth);

  if (slot.kind == Kind::OpaquePalette) {
    EXPECT_FALSE(png.transparency.has_value()) << "an opaque screen picture has a tRNS chunk";
    return;
  }

  EXPECT_EQ(png.palette[0], (Rgb{255, 255, 255})) << "entry 0 must be white";
  ASSERT_TRUE(png.transparency.has_value()) << "no tRNS chunk";
  const auto& alpha = *png.transparency;
  ASSERT_FALSE(alpha.empty());
  EXPECT_EQ(alpha[0], 0) << "entry 0 must be fully transparent";
  // tRNS may be shorter than the palette; PNG treats the entries it leaves out as opaque, so a
  // single alpha of 0 is enough to pass.
  for (std::size_t i = 1; i < alpha.size(); ++i)
    EXPECT_EQ(alpha[i], 255) << "entry " << i << " is see-through";
  // Exact black is the loader's colour key: in a sprite it would turn into a hole.
  for (std::size_t i = 1; i < png.palette.size(); ++i)
    EXPECT_NE(png.palette[i], (Rgb{0, 0, 0})) << "entry " << i << " is the colour key";
}

constexpr std::uint32_t kDigitW = 23, kDigitH = 34;

// The size and kind expected of each picture. A picture gets checked only through its row here, so
// a new one needs a row, with a name no other row uses.
const PictureSlot kSlots[] = {
    {"title", &asset_pictures_title_png, 200, 200, Kind::Rgb},
    {"credits", &asset_pictures_credits_png, 640, 480, Kind::OpaquePalette},
    {"gameover", &asset_pictures_gameover_png, 200, 200, Kind::OpaquePalette},
    {"background", &asset_pictures_background_png, 640, 480, Kind::OpaquePalette},
    {"enemy0", &asset_pictures_enemy0_png, 50, 50, Kind::KeyedPalette},
    {"enemy1", &asset_pictures_enemy1_png, 50, 50, Kind::KeyedPalette},
    {"enemy2", &asset_pictures_enemy2_png, 50, 50, Kind::KeyedPalette},
    {"enemy3", &asset_pictures_enemy3_png, 50, 50, Kind::KeyedPalette},
    {"player0", &asset_pictures_player0_png, 70, 100, Kind::KeyedPalette},
    {"player1", &asset_pictures_player1_png, 70, 100, Kind::KeyedPalette},
    {"player2", &asset_pictures_player2_png, 70, 100, Kind::KeyedPalette},
    {"player3", &asset_pictures_player3_png, 70, 100, Kind::KeyedPalette},
    {"player4", &asset_pictures_player4_png, 70, 100, Kind::KeyedPalette},
    {"player5", &asset_pictures_player5_png, 70, 100, Kind::KeyedPalette},
    {"throwable0", &asset_pictures_throwable0_png, 19, 12, Kind::KeyedPalette},
    {"throwable1", &asset_pictures_throwable1_png, 12, 19, Kind::KeyedPalette},
    {"throwable2", &asset_pictures_throwable2_png, 12, 19, Kind::KeyedPalette},
    {"throwable3", &asset_pictures_throwable3_png, 12, 19, Kind::KeyedPalette},
    {"throwable4", &asset_pictures_throwable4_png, 12, 19, Kind::KeyedPalette},
    {"digit0", &asset_pictures_digit0_png, kDigitW, kDigitH, Kind::KeyedPalette},
    {"digit1", &asset_pictures_digit1_png, kDigitW, kDigitH, Kind::KeyedPalette},
    {"digit2", &asset_pictures_digit2_png, kDigitW, kDigitH, Kind::KeyedPalette},
    {"digit3", &asset_pictures_digit3_png, kDigitW, kDigitH, Kind::KeyedPalette},
    {"digit4", &asset_pictures_digit4_png, kDigitW, kDigitH, Kind::KeyedPalette},
    {"digit5", &asset_pictures_digit5_png, kDigitW, kDigitH, Kind::KeyedPalette},
    {"digit6", &asset_pictures_digit6_png, kDigitW, kDigitH, Kind::KeyedPalette},
    {"digit7", &asset_pictures_digit7_png, kDigitW, kDigitH, Kind::KeyedPalette},
    {"digit8", &asset_pictures_digit8_png, kDigitW, kDigitH, Kind::KeyedPalette},
    {"digit9", &asset_pictures_digit9_png, kDigitW, kDigitH, Kind::KeyedPalette},
    {"killed", &asset_pictures_killed_png, 111, 42, Kind::KeyedPalette},
    {"missed", &asset_pictures_missed_png, 114, 44, Kind::KeyedPalette},
    {"score", &asset_pictures_score_png, 100, 40, Kind::KeyedPalette},
    {"best", &asset_pictures_best_png, 78, 40, Kind::KeyedPalette},
    {"music", &asset_pictures_music_png, 104, 40, Kind::KeyedPalette},
    {"effects", &asset_pictures_effects_png, 111, 52, Kind::KeyedPalette},
    {"muted", &asset_pictures_muted_png, 100, 42, Kind::KeyedPalette},
    {"press_space", &asset_pictures_press_space_png, 181, 52, Kind::KeyedPalette},
    {"press_space_or_a", &asset_pictures_press_space_or_a_png, 253, 52, Kind::KeyedPalette},
    {"tap_throw", &asset_pictures_tap_throw_png, 156, 56, Kind::KeyedPalette},
    {"get_ready", &asset_pictures_get_ready_png, 142, 56, Kind::KeyedPalette},
    {"icon", &asset_pictures_icon_png, 32, 32, Kind::KeyedPalette},
};

INSTANTIATE_TEST_SUITE_P(AllPictures, PictureFormat, ::testing::ValuesIn(kSlots),
                         [](const ::testing::TestParamInfo<PictureSlot>& info) {
                           // The name becomes the end of the test's name, as in
                           // AllPictures/PictureFormat.MatchesItsSlot/title, so it may hold only
                           // letters, digits and underscores and must be unique.
                           return info.param.name;
                         });

// The window icon is a 16-colour picture.
TEST(IconFormat, FitsSixteenColours) {
  PngInfo png;
  parsePng(asset_pictures_icon_png, png);
  if (HasFatalFailure()) return;
  // Stricter than the icon's row in kSlots, which would also accept depth 8.
  EXPECT_EQ(png.bitDepth, 4);
  EXPECT_LE(png.palette.size(), 16u);
}

}  // namespace
}  // namespace brackleton
