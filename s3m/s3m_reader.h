#pragma once
// S3M files read into records. Every offset in the file (the parapointers of instruments,
// sample data and patterns) is checked against its size.
#include <cstddef>
#include <cstdint>

#include "s3m/s3m_module.h"

namespace brackleton::s3m {

// The S3M file in `bytes`. Throws xm::FormatError (a std::runtime_error) with one line naming the
// part that is wrong ("instrument 3: sample data lies past the end of the file") when the file is
// not an S3M or is cut short where the song needs it. A sample whose data the file cuts short keeps
// what there is (Instrument::truncated). Any thread.
Module ReadS3m(const std::uint8_t* bytes, std::size_t size);

}  // namespace brackleton::s3m
