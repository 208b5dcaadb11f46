/*
 * Writes a complete WAV header first, then the samples as they come. The sizes in the header come
 * from the promised frame count and are not revised later, so the caller must write exactly that
 * many frames and then call close to put the file in place.
 */
#include "mxm/wav_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "modplayer/output_rate.h"
#include "mxm/command_errors.h"

namespace brackleton::mxm {
namespace {

constexpr std::uint32_t kRate = kOutputRate;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBytesPerSample = 2;
constexpr std::uint32_t kHeaderBytes = 44;

// Takes the pointer by reference, so each Put call moves the caller's place in the header along.
void Put16(std::uint8_t*& at, std::uint32_t v) {
  *at++ = static_cast<std::uint8_t>(v);
  *at++ = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t*& at, std::uint32_t v) {
  Put16(at, v & 0xFFFF);
  Put16(at, v >> 16);
}
void PutTag(std::uint8_t*& at, const char* tag) {
  std::memcpy(at, tag, 4);
  at += 4;
}

std::uint64_t DataBytes(std::uint32_t frames) {
  // Widened to 64 bits first, since four bytes a frame can pass 32 bits; CheckLength relies on the
  // true size.
  return std::uint64_t{frames} * kChannels * kBytesPerSample;
}

// Refused before the file is made.
const std::string& CheckLength(const std::string& path, std::uint32_t frames) {
  if (DataBytes(frames) > 0xFFFFFFFFu - kHeaderBytes)
    throw CommandError{path + ": too long for a WAV file"};
  // Handing the path back lets the check run inside file_'s initializer, before OutputFile is
  // constructed. The most it passes is 1,073,741,812 frames.
  return path;
}

}  // namespace

WavWriter::WavWriter(const std::string& path, std::uint32_t frames, const std::string& input)
    : file_(CheckLength(path, frames), input) {
  const auto dataBytes = static_cast<std::uint32_t>(DataBytes(frames));
  std::uint8_t header[kHeaderBytes];
  std::uint8_t* at = header;
  PutTag(at, "RIFF");
  // The RIFF size leaves out its own tag and size field: one second of sound is 176,400 + 36 =
  // 176,436.
  Put32(at, dataBytes + kHeaderBytes - 8);
  PutTag(at, "WAVE");
  PutTag(at, "fmt ");
  Put32(at, 16);
  Put16(at, 1);  // PCM
  Put16(at, kChannels);
  Put32(at, kRate);
  // Bytes a second, 176,400; next come bytes a frame, 4, and bits a sample, 16.
  Put32(at, kRate * kChannels * kBytesPerSample);
  Put16(at, kChannels * kBytesPerSample);
  Put16(at, 8 * kBytesPerSample);
  PutTag(at, "data");
  Put32(at, dataBytes);
  file_.write(header, sizeof header);
}

void WavWriter::write(const std::int16_t* samples, std::size_t count) {
  // Little-endian whatever the host: a little-endian host writes its samples as they are,
  // another one through a buffer of fixed size.
  if constexpr (std::endian::native == std::endian::little) {
    // count is in samples, not frames: 4096 stereo frames are 8192 samples, or 16,384 bytes.
    file_.write(samples, sizeof *samples * count);
    return;
  }
  std::uint8_t bytes[8192];
  while (count > 0) {
    // At most 4096 samples a round: 10,000 go out as 4096, 4096 and 1808.
    const std::size_t n = std::min(count, sizeof bytes / 2);
    for (std::size_t i = 0; i < n; ++i) {
      // Unsigned before the split, so the bits are kept: -2 becomes 0xFFFE, written as FE FF.
      const auto v = static_cast<std::uint16_t>(samples[i]);
      bytes[2 * i] = static_cast<std::uint8_t>(v);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    file_.write(bytes, 2 * n);
    samples += n;
    count -= n;
  }
}

}  // namespace brackleton::mxm
