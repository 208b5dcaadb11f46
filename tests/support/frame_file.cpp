/*
 * Loads a PNG into pixels for comparison, giving an empty vector unless it decodes to exactly the
 * screen's size.
 */
#include "tests/support/frame_file.h"

#include <fstream>
#include <iterator>

#include "platform/picture.h"
#include "platform/window.h"

namespace brackleton::test {

std::vector<std::uint32_t> readFramePng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Sized for one full screen before decoding, since the decoder writes into this memory and is
  // told its capacity.
  std::vector<std::uint32_t> pixels(kScreenWidth * kScreenHeight);
  int width = 0;
  int height = 0;
  if (!decodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0u,
                 pixels.data(), pixels.size(), &width, &height) ||
      width != kScreenWidth || height != kScreenHeight) {
    return {};
  }
  return pixels;
}

}  // namespace brackleton::test
