#pragma once
// Writes 16-bit stereo PCM WAV files at 44,100 Hz, frame count known up front.
#include <cstdint>
#include <cstdio>
#include <string>

namespace brackleton::mxm {

class WavWriter {
 public:
  // Writes the header for `frames` frames. A regular file or a new path is written as a
  // temporary file beside it, which close() renames into place, so a failed write leaves the
  // target as it was; a device or a pipe (/dev/null, a FIFO) is written directly. Throws
  // CommandError.
  WavWriter(const std::string& path, std::uint32_t frames);
  // A writer that was not closed removes its temporary file.
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Appends interleaved left/right samples. Throws CommandError on a write error.
  void write(const std::int16_t* samples, std::size_t count);
  // Flushes, closes and puts the file in place; throws CommandError if the data did not reach
  // the file.
  void close();

 private:
  void createTemporary(const std::string& file, unsigned mode);
  void discard();  // closes, and removes the temporary if there is one

  std::string path_;       // as given
  std::string target_;     // the file the temporary replaces; empty when writing directly
  std::string temporary_;  // empty when writing directly
  std::FILE* file_ = nullptr;
};

}  // namespace brackleton::mxm
