#pragma once
#include <cstddef>

namespace brackleton {

// A file carried inside the executable: its first byte and its length.
struct Blob {
  const unsigned char* data;
  std::size_t size;
};

}  // namespace brackleton
