#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "xm/xm_module.h"

namespace brackleton::xm {

// Why an XM file cannot be read: one line, with where ("instrument 3, sample 2: data run past
// the end of the file").
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads an XM file of version 1.04 from `size` bytes. Every count, length and offset is
// checked against the bytes there are, so a hostile or truncated file throws FormatError and
// never reads outside them; the work and memory it takes grow with the file's size only.
// Sample data are delta-decoded. Any thread.
Module ReadXm(const std::uint8_t* bytes, std::size_t size);

}  // namespace brackleton::xm
