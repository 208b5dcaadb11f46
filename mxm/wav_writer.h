#pragma once
// Writes 16-bit stereo PCM WAV files at 44,100 Hz, frame count known up front.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mxm/output_file.h"

namespace brackleton::mxm {

class WavWriter {
 public:
  // Writes the header for `frames` frames into an OutputFile (whole or nothing), made from
  // input. Throws CommandError.
  WavWriter(const std::string& path, std::uint32_t frames, const std::string& input);

  // Appends interleaved left/right samples. Throws CommandError on a write error.
  void write(const std::int16_t* samples, std::size_t count);
  // Puts the finished file in place; throws CommandError if the data did not reach the file.
  void close() { file_.commit(); }

 private:
  OutputFile file_;
};

}  // namespace brackleton::mxm
