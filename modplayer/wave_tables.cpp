/*
 * Fills the player's waveTables with four signed waveforms of 256 steps, laid end to end and all
 * within -64..64. The sine is unfolded from its stored quarter by symmetry, so its loops must run
 * in this order.
 */
#include "modplayer/loader.h"

namespace brackleton {
namespace {

// The first quarter of 64 x sin(2 pi i / 256), rounded.
constexpr std::int8_t kQuarterSine[64] = {
    0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 16, 17, 19, 20, 22, 23, 24, 26, 27, 29, 30, 32,
    33, 34, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56,
    56, 57, 58, 59, 59, 60, 60, 61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64};

}  // namespace

void BuildWaveTables(ModulePlayer& player) {
  std::int8_t* sine = player.waveTables;
  std::int8_t* rampUp = player.waveTables + 256;
  std::int8_t* square = player.waveTables + 512;
  std::int8_t* rampDown = player.waveTables + 768;
  for (int i = 0; i < 64; ++i) sine[i] = kQuarterSine[i];
  sine[64] = 64;
  // Mirrors the rising quarter around the peak at 64: entry 65 copies 63, entry 127 copies 1.
  for (int i = 65; i < 128; ++i) sine[i] = sine[128 - i];
  for (int i = 128; i < 256; ++i) sine[i] = static_cast<std::int8_t>(-sine[i - 128]);
  for (int i = 0; i < 256; ++i) {
    // Steps past 128 count as negative: 129 becomes -127 and gives -63, while 128 gives the peak
    // 64.
    const int j = i <= 128 ? i : i - 256;
    // ceil(j / 2) for either sign
    rampUp[i] = static_cast<std::int8_t>(j >= 0 ? (j + 1) / 2 : j / 2);
    square[i] = static_cast<std::int8_t>(i >= 1 && i <= 128 ? 64 : -64);
    rampDown[i] = static_cast<std::int8_t>(-rampUp[i]);
  }
}

}  // namespace brackleton
