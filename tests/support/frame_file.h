#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace brackleton::test {

// The 640 x 480 picture in the PNG file at `path` as 0xAARRGGBB pixels, rows top down; empty
// when the file cannot be read or holds a picture of another size.
std::vector<std::uint32_t> readFramePng(const std::string& path);

}  // namespace brackleton::test
