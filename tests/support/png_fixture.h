#pragma once
#include <cstdint>
#include <vector>

namespace brackleton::test {

// A PNG file built in memory, for pictures a test needs byte by byte.
// rgb: 8-bit RGB, pixels 0xRRGGBB. rgba: 8-bit RGBA, pixels 0xAARRGGBB.
std::vector<unsigned char> rgbPng(int width, int height, const std::vector<std::uint32_t>& pixels);
std::vector<unsigned char> rgbaPng(int width, int height, const std::vector<std::uint32_t>& pixels);
// 8-bit palette; palette entries 0xRRGGBB; transparency gives the alpha of the first entries.
std::vector<unsigned char> palettePng(int width, int height,
                                      const std::vector<std::uint8_t>& indices,
                                      const std::vector<std::uint32_t>& palette,
                                      const std::vector<std::uint8_t>& transparency);

}  // namespace brackleton::test
