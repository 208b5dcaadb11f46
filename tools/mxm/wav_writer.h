#pragma once
// Writes 16-bit stereo PCM WAV files at 44,100 Hz, frame count known up front.
#include <cstdint>
#include <cstdio>
#include <string>

namespace brackleton::mxm {

class WavWriter {
 public:
  // Creates `path` and writes the header for `frames` frames. Throws CommandError.
  WavWriter(const std::string& path, std::uint32_t frames);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Appends interleaved left/right samples. Throws CommandError on a write error.
  void write(const std::int16_t* samples, std::size_t count);
  // Flushes and closes; throws CommandError if the data did not reach the file.
  void close();

 private:
  std::string path_;
  std::FILE* file_;
};

}  // namespace brackleton::mxm
