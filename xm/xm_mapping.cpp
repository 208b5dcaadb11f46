#include "xm/xm_mapping.h"

namespace brackleton::xm {
namespace {

// Tables: 0 sine, 1 ramp up, 2 square, 3 ramp down.
constexpr std::uint8_t kFromXm[4] = {0, 2, 3, 1};
constexpr std::uint8_t kToXm[4] = {0, 3, 1, 2};

}  // namespace

std::string CommandName(unsigned effect) {
  if (effect < 10) return std::string(1, static_cast<char>('0' + effect));
  if (effect < 36) return std::string(1, static_cast<char>('A' + effect - 10));
  // Appended piece by piece: GCC 12 warns falsely about a literal joined to a temporary.
  std::string name = "#";
  name += std::to_string(effect);
  return name;
}

std::uint8_t WaveformFromXm(std::uint8_t vibratoType) {
  return kFromXm[vibratoType & 3];
}
std::uint8_t WaveformToXm(std::uint8_t waveform) {
  return kToXm[waveform & 3];
}

std::uint8_t PanSlideFromXm(std::uint8_t parameter) {
  const unsigned right = parameter >> 4, left = parameter & 0x0F;
  return static_cast<std::uint8_t>(right != 0 ? right : left << 4);
}

std::uint8_t PanSlideToXm(std::uint8_t parameter) {
  const unsigned left = parameter >> 4, right = parameter & 0x0F;
  return static_cast<std::uint8_t>(left != 0 ? left : right << 4);
}

}  // namespace brackleton::xm
