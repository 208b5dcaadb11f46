/*
 * Reads a WAV file into memory, walks its RIFF chunks and turns each sound frame into one integer.
 * The walk only notes where the data lies and what the format says; decoding waits until both are
 * known and the format is accepted, so the two chunks may come in either order. Failures return
 * before `values` is cleared, leaving the caller's contents as they were.
 */
#include "song_compiler/wav_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace brackleton::song_compiler {
namespace {

// Counts the whole file, headers included, not the sound alone.
constexpr std::size_t kLargestFile = 16u << 20;

// Little-endian. The step through uint8_t stops a signed char from spreading its sign into the
// higher bytes. The caller must know that four bytes exist at `at`.
std::uint32_t U32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    static_cast<std::uint8_t>(b[at + 1]) << 8);
}

}  // namespace

bool ReadWavValues(const std::string& path, bool wide, std::vector<int>& values, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = path + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  // Asking for one byte over the limit makes an oversized file show itself by its count; a shorter
  // file ends the read early and gcount() gives its true length.
  bytes.resize(kLargestFile + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > kLargestFile) {
    why = path + ": larger than 16 MiB";
    return false;
  }
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    why = path + ": not a RIFF WAVE file";
    return false;
  }
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::size_t data = 0, dataSize = 0;
  bool haveFormat = false, haveData = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = U32(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::size_t available = bytes.size() - body;
    if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16 && size <= available) {
      format = U16(bytes, body);
      channels = U16(bytes, body + 2);
      bits = U16(bytes, body + 14);
      haveFormat = true;
    } else if (bytes.compare(at, 4, "data") == 0) {
      data = body;
      // A data chunk that claims more than the file holds is cut to what is there, so a truncated
      // file still yields its sound.
      dataSize = std::min<std::size_t>(size, available);
      haveData = true;
    }
    if (size > available) break;
    // RIFF pads odd chunks to an even length: a size of 5 advances 6 bytes past the header.
    at = body + size + (size & 1);
  }
  if (!haveFormat || !haveData) {
    why = path + ": no format or no data chunk";
    return false;
  }
  if (format != 1 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2)) {
    why = path + ": only 8-bit or 16-bit PCM, mono or stereo, is read";
    return false;
  }
  const std::size_t frameBytes = static_cast<std::size_t>(bits / 8) * channels;
  values.clear();
  // An incomplete last frame is dropped.
  for (std::size_t f = 0; f + frameBytes <= dataSize; f += frameBytes) {
    double sum = 0;
    for (std::size_t c = 0; c < channels; ++c) {
      const std::size_t at = data + f + c * (bits / 8);
      // 8-bit WAV is unsigned; work in 16-bit units.
      sum += bits == 8 ? (static_cast<std::uint8_t>(bytes[at]) - 128) * 256.0
                       : static_cast<double>(static_cast<std::int16_t>(U16(bytes, at)));
    }
    const double mono = sum / channels;
    // Narrowing can round up out of range: 32767 / 256 is 127.996, which rounds to 128 and is
    // clamped to 127.
    values.push_back(wide ? static_cast<int>(std::lround(mono))
                          : static_cast<int>(std::clamp(std::lround(mono / 256), -128L, 127L)));
  }
  return true;
}

}  // namespace brackleton::song_compiler
