#pragma once
// A bounded view of a module file for the readers of the formats mxm import takes: every
// read is checked against the file's size by its caller, through has() or need().
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "xm/xm_reader.h"

namespace brackleton::xm {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  std::size_t size() const { return size_; }
  bool has(std::size_t at, std::size_t count) const { return at <= size_ && count <= size_ - at; }
  // Throws FormatError naming `where` when the bytes run past the end.
  void need(std::size_t at, std::size_t count, const std::string& where) const {
    if (!has(at, count)) throw FormatError(where + ": runs past the end of the file (truncated?)");
  }
  std::uint8_t u8(std::size_t at) const { return bytes_[at]; }
  std::uint16_t u16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  std::uint32_t u32(std::size_t at) const {
    return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
  }
  // Up to the first zero byte, trailing spaces removed.
  std::string text(std::size_t at, std::size_t count) const {
    std::string s(reinterpret_cast<const char*>(bytes_ + at), count);
    s.resize(std::strlen(s.c_str()));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  const std::uint8_t* at(std::size_t offset) const { return bytes_ + offset; }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
};

}  // namespace brackleton::xm
